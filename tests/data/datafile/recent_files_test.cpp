// The recent data files: newest first, at most nine, kept in section "MRU"
// as "MRU1".."MRU9"; and the ".v2" names an old-format file is moved to.
#include "data/datafile/recent_files.h"

#include <gtest/gtest.h>

#include <QSet>

#include "data/datafile/legacy_conversion.h"
#include "data/settings/ini_file.h"
#include "tests/data/qstring_printer.h"

namespace zelvane {
namespace {

// Tests the recent files list in memory, its round trip through an ini file, and the choice of a
// free backup name. The helper builds numbered paths, so a position in the list can be told from
// the number in the path. No data file is opened: the list works on path text, and the backup name
// asks a callback whether a name is taken.
QString F(int n) { return QStringLiteral("/d/f%1.zlv").arg(n); }

TEST(RecentFilesTest, NewestFirstAtMostNineWithoutRepeats) {
  TRecentFiles list;
  // Eleven additions push out the two oldest, f1 and f2, leaving f11 first and f3 last.
  for (int n = 1; n <= 11; ++n) list.Add(F(n));
  ASSERT_EQ(list.Items().size(), 9);
  EXPECT_EQ(list.Items().front(), F(11));
  EXPECT_EQ(list.Items().back(), F(3));
  list.Add(QStringLiteral("/d/./f5.zlv"));  // the same file, another spelling
  EXPECT_EQ(list.Items().size(), 9);
  EXPECT_EQ(list.Items().front(), QStringLiteral("/d/./f5.zlv"));
  // Removal also goes by the file and not by its spelling: the entry now reads "/d/./f5.zlv", yet
  // the plain path removes it.
  list.Remove(F(5));
  EXPECT_EQ(list.Items().size(), 8);
  // Index 0 is shown as 1 with a mnemonic, and the ampersand in the path is doubled so that a menu
  // shows it as a character.
  EXPECT_EQ(TRecentFiles::Caption(0, QStringLiteral("/d/a&b.zlv")), QStringLiteral("&1 /d/a&&b.zlv"));
}

TEST(RecentFilesTest, SavedInSectionMruAndAShorterListLeavesNoOldEntry) {
  TRecentFiles list;
  for (int n = 1; n <= 3; ++n) list.Add(F(n));
  TIniFile ini;
  // An entry left from a longer list: saving three files must remove it, which the default "gone"
  // shows when the key is read back.
  ini.WriteString(QStringLiteral("MRU"), QStringLiteral("MRU7"), QStringLiteral("/old.zlv"));
  list.SaveToIni(ini);
  EXPECT_EQ(ini.ReadString(QStringLiteral("MRU"), QStringLiteral("MRU1"), {}), F(3));
  EXPECT_EQ(ini.ReadString(QStringLiteral("MRU"), QStringLiteral("MRU3"), {}), F(1));
  EXPECT_EQ(ini.ReadString(QStringLiteral("MRU"), QStringLiteral("MRU7"), QStringLiteral("gone")),
            QStringLiteral("gone"));
  TRecentFiles read;
  read.LoadFromIni(ini);
  EXPECT_EQ(read.Items(), list.Items());
}

TEST(LegacyBackupNameTest, V2ThenCounterWithThreeDigits) {
  QSet<QString> taken;
  auto exists = [&](const QString& name) { return taken.contains(name); };
  EXPECT_EQ(LegacyBackupName(QStringLiteral("/d/a.zlv"), exists), QStringLiteral("/d/a.zlv.v2"));
  taken << QStringLiteral("/d/a.zlv.v2");
  EXPECT_EQ(LegacyBackupName(QStringLiteral("/d/a.zlv"), exists), QStringLiteral("/d/a.zlv.v2-001"));
  // With the plain name, 001 and 002 all taken, the counter goes on to the first free number, 003.
  taken << QStringLiteral("/d/a.zlv.v2-001") << QStringLiteral("/d/a.zlv.v2-002");
  EXPECT_EQ(LegacyBackupName(QStringLiteral("/d/a.zlv"), exists), QStringLiteral("/d/a.zlv.v2-003"));
}

}  // namespace
}  // namespace zelvane
