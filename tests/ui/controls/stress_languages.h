// tests/ui/controls/stress_languages.h
// Translations that stress a window's layout: "Short" gives every text of
// the named tables one letter (keeping an accelerator); "Long" lengthens
// every text as far as translations lengthen English, by the usual expansion
// guideline (texts up to 10 characters 3 times, up to 20 twice, up to 30
// 1.8 times, up to 50 1.6 times, up to 70 1.4 times, longer ones 1.3 times),
// with wide letters. TStressLanguage writes both into a temporary folder,
// switches to one of them, and switches back to English when it ends.
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <vector>

#include "data/texts/language_manager.h"
#include "data/texts/localized_texts.h"
#include "data/texts/translation_file.h"

namespace zelvane::test {

inline const QString kShortLanguage = QStringLiteral("Short");
inline const QString kLongLanguage = QStringLiteral("Long");

inline QString ShortText(const QString& english) {
  if (english.isEmpty()) return english;
  return english.contains(u'&') ? QStringLiteral("&W") : QStringLiteral("W");
}

inline QString LongText(const QString& english) {
  const qsizetype n = english.size();
  const double factor = n <= 10 ? 3.0 : n <= 20 ? 2.0 : n <= 30 ? 1.8 : n <= 50 ? 1.6 : n <= 70 ? 1.4 : 1.3;
  const qsizetype wanted = static_cast<qsizetype>(n * factor + 0.5);
  QString plain = english;
  plain.remove(u'&');
  if (plain.trimmed().isEmpty()) plain = QStringLiteral("Wide");
  QString text = english;
  while (text.size() < wanted) text += QStringLiteral(" W") + plain;
  return text.left(std::max(wanted, n));
}

class TStressLanguage {
 public:
  TStressLanguage(const QString& language, std::initializer_list<const TLocalizedTexts*> tables) {
    EXPECT_TRUE(m_folder.isValid());
    TTranslation shortTexts;
    TTranslation longTexts;
    for (const TLocalizedTexts* table : tables) {
      for (const auto& [key, english] : table->EnglishTexts()) {
        shortTexts[table->Name()][key] = ShortText(english);
        longTexts[table->Name()][key] = LongText(english);
      }
    }
    Write(kShortLanguage, shortTexts);
    Write(kLongLanguage, longTexts);
    EXPECT_EQ(TLanguageManager::Instance().SetLanguage(language, m_folder.path()), language);
  }
  ~TStressLanguage() { TLanguageManager::Instance().SetLanguage(kEnglishLanguage, m_folder.path()); }
  TStressLanguage(const TStressLanguage&) = delete;
  TStressLanguage& operator=(const TStressLanguage&) = delete;

 private:
  void Write(const QString& language, const TTranslation& translation) {
    QFile file(m_folder.filePath(language + QStringLiteral(".sil")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(WriteTranslation(translation));
  }

  QTemporaryDir m_folder;
};

}  // namespace zelvane::test
