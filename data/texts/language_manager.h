// data/texts/language_manager.h
// TLanguageManager: the process-wide language switch behind every text table
// (localized_texts.h), our stand-in for the localisation dispatcher.
//
// SetLanguage(Name, Folder) reads Folder/Name.sil (translation_file.h) and
// reloads every registered table from it, then runs every observer so that
// forms can set their captions again (UpdateStrings). Every table is reloaded
// before the first observer runs. The built-in English texts are used, and
// "English" is the language in use, when Name is "English" or empty, when the
// file is missing or cannot be read, and when Name is not a plain file name
// (it comes from the settings file: a name with a path separator or ".." must
// not reach other folders). Keys a translation lacks keep their English text.
//
// Observers are callbacks held by a TLanguageObserverLink; dropping the link
// removes the callback (also from inside a notification).
// Threads: SetLanguage, AddObserver and the links belong to the user-interface
//  thread; tables may be made, dropped and read on any thread.
#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "data/texts/translation_file.h"

namespace zelvane {

class TLocalizedTexts;
class TLanguageManager;

inline const QString kEnglishLanguage = QStringLiteral("English");

class TLanguageObserverLink {
 public:
  TLanguageObserverLink() = default;
  TLanguageObserverLink(TLanguageObserverLink&& other) noexcept : m_id(std::exchange(other.m_id, 0)) {}
  TLanguageObserverLink& operator=(TLanguageObserverLink&& other) noexcept;
  ~TLanguageObserverLink() { Reset(); }
  void Reset() noexcept;

 private:
  friend class TLanguageManager;
  explicit TLanguageObserverLink(std::uint64_t id) : m_id(id) {}
  std::uint64_t m_id = 0;
};

class TLanguageManager {
 public:
  static TLanguageManager& Instance();

  const QString& Language() const { return m_language; }

  // Returns the language in use afterwards (the caller stores it as "Language").
  QString SetLanguage(const QString& name, const QString& folder);
  // The same with the translation files beside the executable.
  QString SetLanguage(const QString& name);

  // "English" and the name of every "*.sil" file in the folder, sorted.
  static QStringList AvailableLanguages(const QString& folder);
  // The language chosen on a first start by the user's locale.
  static QString DefaultLanguageFor(const QLocale& locale);
  static QString ExecutableFolder();

  [[nodiscard]] TLanguageObserverLink AddObserver(std::function<void()> onLanguageChanged);

  // The built-in English texts of every table, as a translation file to start from.
  QByteArray EnglishTemplate();

  void Register(TLocalizedTexts& table);
  void Unregister(TLocalizedTexts& table) noexcept;

 private:
  friend class TLanguageObserverLink;
  TLanguageManager() = default;
  void RemoveObserver(std::uint64_t id) noexcept;

  QString m_language = kEnglishLanguage;
  // Tables may be made and dropped on any thread; m_mutex guards these two.
  std::mutex m_mutex;
  std::optional<TTranslation> m_translation;  // none while English
  std::vector<TLocalizedTexts*> m_tables;     // in registration order
  std::map<std::uint64_t, std::function<void()>> m_observers;
  std::uint64_t m_nextObserverId = 1;
};

}  // namespace zelvane
