/*
 * Loads a translation file, pushes its texts into the registered tables and then calls the
 * observers. Tables join and leave through Register and Unregister under m_mutex; one that joins
 * after a switch gets the loaded translation straight away. Observers are kept by ascending id,
 * and each link removes its own callback when it is reset or destroyed.
 */
#include "data/texts/language_manager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "data/texts/localized_texts.h"

namespace zelvane {
namespace {

const QString kTranslationSuffix = QStringLiteral(".sil");

bool IsPlainFileName(const QString& name) {
  return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(u'\\') &&
         !name.contains(QChar(0));
}

}  // namespace

TLanguageObserverLink& TLanguageObserverLink::operator=(TLanguageObserverLink&& other) noexcept {
  if (this != &other) {
    Reset();
    // The source link is left with id 0, which means no observer, so its destructor removes
    // nothing.
    m_id = std::exchange(other.m_id, 0);
  }
  return *this;
}

void TLanguageObserverLink::Reset() noexcept {
  if (m_id != 0) TLanguageManager::Instance().RemoveObserver(std::exchange(m_id, 0));
}

TLanguageManager& TLanguageManager::Instance() {
  static TLanguageManager manager;
  return manager;
}

QString TLanguageManager::ExecutableFolder() {
  if (QCoreApplication::instance() != nullptr) return QCoreApplication::applicationDirPath();
  // Without an application object, Linux's /proc link gives the path, and section drops the last
  // part: "/opt/app/bin" becomes "/opt/app".
  return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2);
}

QString TLanguageManager::SetLanguage(const QString& name) {
  return SetLanguage(name, ExecutableFolder());
}

QString TLanguageManager::SetLanguage(const QString& name, const QString& folder) {
  std::optional<TTranslation> translation;
  if (IsPlainFileName(name) && name.compare(kEnglishLanguage, Qt::CaseInsensitive) != 0) {
    translation = ReadTranslationFile(QDir(folder).filePath(name + kTranslationSuffix));
  }
  // The name is kept only if its file was read: "German" without a readable German.sil returns
  // "English".
  m_language = translation ? name : kEnglishLanguage;
  // Held over the whole loop, so a table being destroyed on another thread waits in Unregister
  // until its reload is done.
  std::unique_lock lock(m_mutex);
  m_translation = std::move(translation);
  for (TLocalizedTexts* table : m_tables) {
    const TTranslationTable* entries = nullptr;
    if (m_translation) {
      if (const auto found = m_translation->find(table->Name()); found != m_translation->end()) {
        entries = &found->second;
      }
    }
    // A null pointer, for English or a missing section, puts the table back to English, so no text
    // of the previous language remains.
    table->Reload(entries);
  }
  // Released before the callbacks run: one that makes a text table calls Register, which locks
  // this same non-recursive mutex.
  lock.unlock();
  // An observer may drop its own or another link while we run: walk by id.
  std::uint64_t next = 0;
  for (;;) {
    const auto found = m_observers.lower_bound(next);
    if (found == m_observers.end()) break;
    // With observers 1, 2 and 3, if 1 removes 2, the search from 2 finds 3. One added during the
    // walk has a higher id and is called too.
    next = found->first + 1;
    // A copy, because a callback that drops its own link erases the stored function while it is
    // running.
    const std::function<void()> callback = found->second;
    callback();
  }
  return m_language;
}

QStringList TLanguageManager::AvailableLanguages(const QString& folder) {
  QStringList languages{kEnglishLanguage};
  const QFileInfoList files =
      QDir(folder).entryInfoList(QStringList{QStringLiteral("*") + kTranslationSuffix}, QDir::Files);
  for (const QFileInfo& file : files) {
    const QString name = file.completeBaseName();
    // English is already in the list, so an English.sil does not add it twice.
    if (!name.isEmpty() && !languages.contains(name)) languages << name;
  }
  languages.sort(Qt::CaseInsensitive);
  return languages;
}

// Goes by language and not by country, so an Austrian locale gives "German". The result is only a
// name; whether a file for it exists shows in SetLanguage.
QString TLanguageManager::DefaultLanguageFor(const QLocale& locale) {
  switch (locale.language()) {
    case QLocale::German:
      return QStringLiteral("German");
    case QLocale::Spanish:
      return QStringLiteral("Spanish");
    case QLocale::French:
      return QStringLiteral("French");
    case QLocale::Italian:
      return QStringLiteral("Italian");
    case QLocale::Dutch:
      return QStringLiteral("Dutch");
    case QLocale::Portuguese:
      return QStringLiteral("Portuguese");
    case QLocale::Serbian:
      return QStringLiteral("Serbian");
    default:
      return kEnglishLanguage;
  }
}

TLanguageObserverLink TLanguageManager::AddObserver(std::function<void()> onLanguageChanged) {
  const std::uint64_t id = m_nextObserverId++;
  m_observers.emplace(id, std::move(onLanguageChanged));
  return TLanguageObserverLink(id);
}

void TLanguageManager::RemoveObserver(std::uint64_t id) noexcept {
  m_observers.erase(id);
}

QByteArray TLanguageManager::EnglishTemplate() {
  std::lock_guard lock(m_mutex);
  TTranslation english;
  // Covers the tables registered at this moment; of two with the same name, the later one's texts
  // are written.
  for (const TLocalizedTexts* table : m_tables) english[table->Name()] = table->EnglishTexts();
  return WriteTranslation(english);
}

void TLanguageManager::Register(TLocalizedTexts& table) {
  std::lock_guard lock(m_mutex);
  // Adding and reloading under one lock means a switch on another thread comes wholly before or
  // after, and the table cannot miss it.
  m_tables.push_back(&table);
  if (!m_translation) return;
  const auto found = m_translation->find(table.Name());
  table.Reload(found == m_translation->end() ? nullptr : &found->second);
}

void TLanguageManager::Unregister(TLocalizedTexts& table) noexcept {
  std::lock_guard lock(m_mutex);
  m_tables.erase(std::remove(m_tables.begin(), m_tables.end(), &table), m_tables.end());
}

}  // namespace zelvane
