// data/texts/localized_texts.h
// TLocalizedTexts: the text table of one form or module, our stand-in for a
// localisation component. It holds the built-in English texts, keyed by "IDS_"
// and a number or by a name ("strErrExclusive"), and the texts of the language
// in use; a key the translation lacks keeps its English text.
//
// Contract
//  * A table registers itself with the process-wide TLanguageManager
//    (language_manager.h) when made and unregisters when destroyed; it takes
//    the current language's texts at once, so a form made after a language
//    switch is translated too. Its name is the section of the translation file.
//  * Text() of a key the table does not hold is empty: only built-in keys
//    exist, a translation cannot add any.
//  * Not copyable or movable (the manager keeps its address).
// Threads: Text() may be called from any thread while the user-interface
//  thread switches the language; each read sees either the old or the new text.
#pragma once

#include <QString>
#include <initializer_list>
#include <map>
#include <mutex>
#include <utility>

#include "data/texts/translation_file.h"

namespace zelvane {

class TLocalizedTexts {
 public:
  using TEntry = std::pair<const char*, const char*>;  // key, English text (UTF-8)

  TLocalizedTexts(QString name, std::initializer_list<TEntry> english);
  // The same, with further English texts keyed by "IDS_" number (texts a
  // lower layer keeps built in but this table translates); a key in both
  // keeps the list's text.
  TLocalizedTexts(QString name, std::initializer_list<TEntry> english, const std::map<int, const char*>& moreIds);
  ~TLocalizedTexts();
  TLocalizedTexts(const TLocalizedTexts&) = delete;
  TLocalizedTexts& operator=(const TLocalizedTexts&) = delete;

  const QString& Name() const { return m_name; }
  QString Text(int ids) const;  // the text of "IDS_<ids>"
  QString Text(const QString& key) const;
  QString English(const QString& key) const;
  bool Contains(const QString& key) const { return m_english.contains(key); }
  const TTranslationTable& EnglishTexts() const { return m_english; }

  // Takes the texts of a language; null or missing keys give English.
  void Reload(const TTranslationTable* translated);

  static QString IdsKey(int ids) { return QStringLiteral("IDS_") + QString::number(ids); }

 private:
  const QString m_name;
  const TTranslationTable m_english;
  mutable std::mutex m_mutex;
  TTranslationTable m_current;  // guarded by m_mutex
};

}  // namespace zelvane
