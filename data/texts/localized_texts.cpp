/*
 * Keeps two maps per table: the English texts, fixed at construction, and the current texts, which
 * Reload replaces. Constructors fill both with English and register last, when the members that
 * Reload uses are ready. Lookups of current texts take the table's mutex.
 */
#include "data/texts/localized_texts.h"

#include "data/texts/language_manager.h"

namespace zelvane {
namespace {

TTranslationTable MakeTable(std::initializer_list<TLocalizedTexts::TEntry> entries) {
  TTranslationTable table;
  for (const auto& [key, text] : entries) table[QString::fromUtf8(key)] = QString::fromUtf8(text);
  return table;
}

}  // namespace

TLocalizedTexts::TLocalizedTexts(QString name, std::initializer_list<TEntry> english)
    : m_name(std::move(name)), m_english(MakeTable(english)), m_current(m_english) {
  TLanguageManager::Instance().Register(*this);
}

TLocalizedTexts::TLocalizedTexts(QString name, std::initializer_list<TEntry> english,
                                 const std::map<int, const char*>& moreIds)
    : m_name(std::move(name)), m_english([&] {
        TTranslationTable table = MakeTable(english);
        // try_emplace leaves an existing key alone, which is how the list's text wins over
        // moreIds.
        for (const auto& [ids, text] : moreIds) table.try_emplace(IdsKey(ids), QString::fromUtf8(text));
        return table;
      }()),
      m_current(m_english) {
  TLanguageManager::Instance().Register(*this);
}

TLocalizedTexts::~TLocalizedTexts() {
  TLanguageManager::Instance().Unregister(*this);
}

QString TLocalizedTexts::Text(int ids) const {
  return Text(IdsKey(ids));
}

QString TLocalizedTexts::Text(const QString& key) const {
  std::lock_guard lock(m_mutex);
  const auto found = m_current.find(key);
  return found == m_current.end() ? QString() : found->second;
}

// Needs no lock, since m_english is const.
QString TLocalizedTexts::English(const QString& key) const {
  const auto found = m_english.find(key);
  return found == m_english.end() ? QString() : found->second;
}

void TLocalizedTexts::Reload(const TTranslationTable* translated) {
  // Starts from English again, not from the current texts, so that switching from one language to
  // another leaves no mixture.
  TTranslationTable current = m_english;
  if (translated != nullptr) {
    for (auto& [key, text] : current) {
      // A key present with an empty text counts as translated and gives an empty string.
      if (const auto found = translated->find(key); found != translated->end()) text = found->second;
    }
  }
  // Locked only for the move, so readers do not wait while the new map is built.
  std::lock_guard lock(m_mutex);
  m_current = std::move(current);
}

}  // namespace zelvane
