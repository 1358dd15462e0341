/*
 * Checks that texts looked up by number or by unit name follow the process-wide language. The test
 * writes a small translation file into a temporary folder, switches the language manager to it,
 * compares looked-up texts, then switches back to English.
 */
#include "data/texts/data_texts.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "data/texts/language_manager.h"
#include "tests/data/texts/language_fixture.h"

namespace zelvane {
namespace {

class DataTextsTest : public LanguageRestoringTest {};

TEST_F(DataTextsTest, SharedRoutinesFollowALanguageSwitch) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QFile file(folder.filePath(QStringLiteral("Deutsch.sil")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // IDS_3 is left out on purpose, so that looking up text 3 must fall back to English.
  file.write("[siLang_DM]\nIDS_2=Minute\nIDS_8=Heute\n");
  file.close();

  TLanguageManager& languages = TLanguageManager::Instance();
  languages.SetLanguage(QStringLiteral("Deutsch"), folder.path());
  EXPECT_EQ(DurationUnitNames().Minute, QStringLiteral("Minute"));
  EXPECT_EQ(DataModuleText(8), QStringLiteral("Heute"));
  EXPECT_EQ(DataModuleText(3), QStringLiteral("hour"));  // missing: English
  EXPECT_EQ(BuiltInDataModuleText(8), QStringLiteral("Today"));

  languages.SetLanguage(QStringLiteral("English"), folder.path());
  EXPECT_EQ(DataModuleText(8), QStringLiteral("Today"));
}

}  // namespace
}  // namespace zelvane
