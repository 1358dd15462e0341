/*
 * Moves settings between a TRegistryCenter and ini files in temporary folders, and checks both
 * ends: the typed values in the store and the text in the file. A load takes what it can convert
 * and leaves the rest of the store alone. A save writes a copy beside the file and puts it in
 * place, keeping lines that belong to others. The later tests cover the window position, the
 * collection that holds the settings, and the startup steps that choose which file to read. A file
 * is usually read again through a separate TIniFile or a second store, so that values still in
 * memory cannot hide a failed save.
 */
#include "data/settings/registry_center.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <ostream>

#include "data/settings/ini_file.h"
#include "data/settings/settings_startup.h"
#include "platform/file_faults.h"
#include "platform/win_error.h"
#include "tests/data/scoped_time_zone.h"

namespace zelvane {
namespace {

// Stands in for the main window. Its bounds differ from those in the test files, so a check can
// tell whether a placement came from the file or stayed with the window.
class FakeWindow : public TPlacementOwner {
 public:
  TWindowPlacement placement{false, 10, 20, 800, 600};
  TWindowPlacement Placement() const override { return placement; }
  void SetPlacement(const TWindowPlacement& p) override { placement = p; }
};

// Opening with WriteOnly empties an existing file first, and the destructor closes it, so the
// bytes can be read once this returns. A failed ASSERT here ends the helper, not the test that
// called it.
void WriteFile(const QString& name, const QByteArray& bytes) {
  QFile file(name);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

TEST(RegistryCenterTest, HoldsTheProgramSettings) {
  TRegistryCenter rc;
  ASSERT_EQ(rc.Values().Count(), kProgramSettingCount);
  EXPECT_EQ(rc.Values().GetItem(0).Name, "LeftWidth");
  // Positions are pinned as well as names, here the first item and the one at index 205.
  EXPECT_EQ(rc.Values().GetItem(205).Name, "BackupOnShutdown");
  EXPECT_EQ(rc.Key(), "\\SOFTWARE\\Morrowtide Software\\Zelvane");
}

struct DefaultCase {
  const char* name;
  const char* section;
  TValueKind kind;
  QVariant value;
};

void PrintTo(const DefaultCase& c, std::ostream* os) {
  *os << c.name;
}

class SettingDefaultTest : public ::testing::TestWithParam<DefaultCase> {};

TEST_P(SettingDefaultTest, DefaultSectionAndKind) {
  const DefaultCase& c = GetParam();
  TRegistryCenter rc;
  const TKeyValue* item = rc.Values().FindByName(c.name);
  ASSERT_NE(item, nullptr) << c.name;
  EXPECT_EQ(item->SubKey(), c.section);
  EXPECT_EQ(item->Kind(), c.kind);
  // A fresh store must hold the default both as the current value and as the value to fall back
  // on.
  EXPECT_EQ(item->Value, c.value);
  EXPECT_EQ(item->DefaultValue(), c.value);
}

// A date-time setting has the kind Real, because it is kept as a day number; its default, 30
// December 1899, is day 0. The lambda turns the setting's name into the test's name, which must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, SettingDefaultTest,
    ::testing::Values(DefaultCase{"LeftWidth", "\\Unsorted", TValueKind::Integer, 384},
                      DefaultCase{"SecSortCol", "\\Unsorted", TValueKind::Integer, -1},
                      DefaultCase{"XPStyle", "\\General", TValueKind::Boolean, true},
                      DefaultCase{"SortNotesReverse", "\\QuickNotes", TValueKind::Boolean, true},
                      DefaultCase{"NotesFontFace", "\\QuickNotes", TValueKind::Text, QString("Tahoma")},
                      DefaultCase{"WorkColor", "\\ScheduledTasks", TValueKind::Integer, 14266544},
                      DefaultCase{"QuickShowShortcut", "\\Tarnwick", TValueKind::Integer, 24641},
                      DefaultCase{"LastAutoCheck", "\\Unsorted", TValueKind::Real, 0.0},
                      DefaultCase{"Projects", "\\Unsorted", TValueKind::Text, QString("Private;Work")},
                      DefaultCase{"PriColPos", "\\Unsorted", TValueKind::Text, QString("1")},
                      DefaultCase{"Style", "\\UserInteface", TValueKind::Text, QString("Vista")},
                      DefaultCase{"LastAlarm", "\\Unsorted", TValueKind::Real,
                                  QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC)},
                      DefaultCase{"TimeResolution", "\\Scheduled", TValueKind::Integer, 30},
                      DefaultCase{"Password", "\\Security", TValueKind::Text, QString()},
                      DefaultCase{"BackupOnShutdown", "\\Unsorted", TValueKind::Boolean, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RegistryCenterTest, MissingKeyGivesDefaultAndZeroGivesFalse) {
  QTemporaryDir dir;
  const QString name = dir.filePath("Zelvane.ini");
  WriteFile(name, "[\\QuickNotes]\nUseForTaskNotes=0\n");
  TRegistryCenter rc;
  ASSERT_TRUE(rc.LoadFromIniFile(name));
  // The section exists but the key does not, so the default of true stands.
  EXPECT_EQ(rc.Values().GetValue("SortNotesReverse"), QVariant(true));
  EXPECT_EQ(rc.Values().GetValue("UseForTaskNotes"), QVariant(false));
  // The stored 0 must win over the default of true and not be taken for a missing value.
  WriteFile(name, "[\\QuickNotes]\nSortNotesReverse=0\n");
  ASSERT_TRUE(rc.LoadFromIniFile(name));
  EXPECT_EQ(rc.Values().GetValue("SortNotesReverse"), QVariant(false));
}

TEST(RegistryCenterTest, UnreadableEntriesKeepTheCurrentValue) {
  QTemporaryDir dir;
  const QString name = dir.filePath("Zelvane.ini");
  // Four of these texts do not convert: a word for a number, an exponent without digits, a word
  // for a boolean and a number too large for an int. $20 is valid hex for 32.
  WriteFile(name,
            "[\\Unsorted]\nLeftWidth=wide\nRowCol=$20\nLastAutoCheck=4.5e\nLastAlarm=45366.5\nSortDesc=yes\n"
            "[\\General]\nSchTasksOlderThan=99999999999\n");
  TRegistryCenter rc;
  // 500 is not the default of 384, so the check shows that the current value is kept rather than
  // reset.
  rc.Values().SetValue("LeftWidth", 500);
  ASSERT_TRUE(rc.LoadFromIniFile(name));
  EXPECT_EQ(rc.Values().GetValue("LeftWidth"), QVariant(500));
  EXPECT_EQ(rc.Values().GetValue("RowCol"), QVariant(32));
  EXPECT_EQ(rc.Values().GetValue("LastAutoCheck"), QVariant(0.0));
  // Day numbers count from 30 December 1899, so 45366 is 15 March 2024 and the half is noon.
  EXPECT_EQ(rc.Values().GetDateTime("LastAlarm"), QDateTime(QDate(2024, 3, 15), QTime(12, 0), Qt::UTC));
  EXPECT_EQ(rc.Values().GetValue("SortDesc"), QVariant(false));
  EXPECT_EQ(rc.Values().GetValue("SchTasksOlderThan"), QVariant(30));
}

TEST(RegistryCenterTest, RoundTripKeepsOtherSectionsAndLeavesNoCopy) {
  QTemporaryDir dir;
  const QString name = dir.filePath("Zelvane.ini");
  // Holds both a section the store does not know and an unknown key inside one of its own
  // sections. Both must survive the save.
  WriteFile(name, "[Toolbar Layout]\nDock=Top\n[\\Scheduled]\nTimeResolution=30\nForeignKey=kept\n");
  FakeWindow window;
  TRegistryCenter rc;
  rc.SetPlacementOwner(&window);
  rc.Values().SetValue("TimeResolution", 15);
  rc.Values().SetValue("LastDB", QString::fromUtf8("/home/ž/Default.zlv"));
  rc.Values().SetValue("LastAutoCheck", 45000.25);
  rc.Values().SetValue("ManualSorting", true);
  rc.Values().SetValue("LastAlarm", QDateTime(QDate(2024, 3, 15), QTime(12, 0), Qt::UTC));
  ASSERT_TRUE(rc.SaveToIniFile(name));

  // The copy that the save goes through has to be gone afterwards, leaving one file in the folder.
  EXPECT_FALSE(QFile::exists(dir.filePath("Zelvane.~ini")));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"Zelvane.ini"});
  TIniFile ini;
  ASSERT_TRUE(ini.LoadFromFile(name));
  EXPECT_EQ(ini.ReadValue("\\Scheduled", "TimeResolution"), "15");
  EXPECT_EQ(ini.ReadValue("\\Scheduled", "ForeignKey"), "kept");
  EXPECT_EQ(ini.ReadValue("Toolbar Layout", "Dock"), "Top");
  // The width comes from the registered window, which the save asks for its placement.
  EXPECT_EQ(ini.ReadValue("WindowPos", "Width"), "800");
  EXPECT_EQ(ini.ReadValue("\\Unsorted", "ManualSorting"), "1");
  EXPECT_EQ(ini.ReadValue("\\Unsorted", "LastAlarm"), "45366.5");
  // Settings that were never changed are written as well, not just the five set above.
  EXPECT_EQ(ini.Keys("\\Unsorted").size() + ini.Keys("\\General").size() > 100, true);

  TRegistryCenter reread;
  ASSERT_TRUE(reread.LoadFromIniFile(name));
  // Going through the items by index compares all the settings, so one that is saved but not read
  // back shows up here.
  for (int i = 0; i < rc.Values().Count(); ++i) {
    const TKeyValue& item = rc.Values().GetItem(i);
    if (item.Name == "XPStyle") continue;  // two settings share the name
    EXPECT_EQ(reread.Values().GetItem(i).Value, item.Value) << item.Name.toStdString();
  }
}

// Another program's section in Windows-1252 beside our UTF-8 values: ours read
// right, and a save leaves the other section's bytes as they were.
TEST(RegistryCenterTest, ForeignWindows1252SectionNeitherGarblesOursNorChanges) {
  QTemporaryDir dir;
  const QString name = dir.filePath("Zelvane.ini");
  // FC, E4, 84 and 93 do not form valid UTF-8 here, so these lines can only be kept by carrying
  // their bytes along unchanged.
  const QByteArray foreign =
      "[Kalender-Export]\r\nZiel=C:\\Eigene Dateien\\Termine f\xFCr M\xFCller.ics\r\n"
      "; zuletzt ge\xE4ndert \x84heute\x93\r\n\r\n";
  WriteFile(name, "[\\Contacts]\nUserField1=\xC3\x9C" "bersicht\n" + foreign +
                      "[\\QuickNotes]\nNotesFontFace=Lucida Grande \xE2\x80\x93 \xC3\xA9t\xC3\xA9\n");
  TRegistryCenter rc;
  ASSERT_TRUE(rc.LoadFromIniFile(name));
  EXPECT_EQ(rc.Values().GetValue("UserField1"), QVariant(QString::fromUtf8("Übersicht")));
  EXPECT_EQ(rc.Values().GetValue("NotesFontFace"), QVariant(QString::fromUtf8("Lucida Grande – été")));

  rc.Values().SetValue("UserField2", QString::fromUtf8("Straße"));
  ASSERT_TRUE(rc.SaveToIniFile(name));
  QFile file(name);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray saved = file.readAll();
  // The whole block is searched for as one piece, so a changed line end, a moved line or a
  // converted letter would fail it.
  EXPECT_TRUE(saved.contains(foreign)) << saved.toStdString();
  EXPECT_TRUE(saved.contains("UserField1=\xC3\x9C" "bersicht\n"));
  EXPECT_TRUE(saved.contains("UserField2=Stra\xC3\x9F" "e\n"));

  TRegistryCenter reread;
  ASSERT_TRUE(reread.LoadFromIniFile(name));
  EXPECT_EQ(reread.Values().GetValue("UserField1"), QVariant(QString::fromUtf8("Übersicht")));
  EXPECT_EQ(reread.Values().GetValue("UserField2"), QVariant(QString::fromUtf8("Straße")));
  EXPECT_EQ(reread.Values().GetValue("NotesFontFace"), QVariant(QString::fromUtf8("Lucida Grande – été")));
  TIniFile ini;
  ASSERT_TRUE(ini.LoadFromFile(name));
  EXPECT_EQ(ini.ReadValue("Kalender-Export", "Ziel"),
            QString::fromUtf8("C:\\Eigene Dateien\\Termine für Müller.ics"));
}

// A date-time setting is a day number without a zone: a local time in the
// hour the clocks skip is saved and read back as it was set.
TEST(RegistryCenterTest, DateTimeSettingInTheSkippedHourSurvives) {
  // Set before any local time is built, and put back when the test leaves its scope. In Berlin the
  // clocks went from 2:00 to 3:00 that night, so 2:30 did not exist.
  const ScopedTimeZone zone("Europe/Berlin");
  QTemporaryDir dir;
  const QString name = dir.filePath("Zelvane.ini");
  TRegistryCenter rc;
  rc.Values().SetValue("LastAlarm", QDateTime(QDate(2024, 3, 31), QTime(2, 30)));
  ASSERT_TRUE(rc.SaveToIniFile(name));
  TIniFile ini;
  ASSERT_TRUE(ini.LoadFromFile(name));
  // 2:30 is 2.5 / 24 = 0.1041666667 of a day, added to day 45382. Going through a real moment in
  // time would shift it by the skipped hour.
  EXPECT_EQ(ini.ReadValue("\\Unsorted", "LastAlarm"), "45382.1041666667");
  TRegistryCenter reread;
  ASSERT_TRUE(reread.LoadFromIniFile(name));
  const QDateTime back = reread.Values().GetDateTime("LastAlarm");
  EXPECT_TRUE(back.isValid());
  // The value comes back labelled UTC, where no hour is skipped. The rounded fraction is off by
  // about 3 microseconds, which vanishes at the millisecond that QDateTime keeps.
  EXPECT_EQ(back, QDateTime(QDate(2024, 3, 31), QTime(2, 30), Qt::UTC));
}

TEST(RegistryCenterTest, SaveOverAStaleCopyAndUnconvertibleValues) {
  QTemporaryDir dir;
  const QString name = dir.filePath("Zelvane.ini");
  // A copy left by an interrupted save must neither block the next one nor end up in its result.
  WriteFile(dir.filePath("Zelvane.~ini"), "stale");
  TRegistryCenter rc;
  // "fifteen" does not convert to an integer, so the default of 30 is written in its place. The
  // text "7" does convert and is saved as 7.
  rc.Values().SetValue("TimeResolution", QString("fifteen"));
  rc.Values().SetValue("CriticalDue", QString("7"));
  ASSERT_TRUE(rc.SaveToIniFile(name));
  EXPECT_FALSE(QFile::exists(dir.filePath("Zelvane.~ini")));
  TIniFile ini;
  ASSERT_TRUE(ini.LoadFromFile(name));
  EXPECT_EQ(ini.ReadValue("\\Scheduled", "TimeResolution"), "30");
  EXPECT_EQ(ini.ReadValue("\\Tasks", "CriticalDue"), "7");
  EXPECT_FALSE(ini.SectionExists("WindowPos"));  // no owner window
}

TEST(RegistryCenterTest, FailedSyncOfTheCopyKeepsTheFileAndLeavesNoCopy) {
  QTemporaryDir dir;
  const QString name = dir.filePath("Zelvane.ini");
  const QByteArray before = "[\\Scheduled]\nTimeResolution=10\n";
  WriteFile(name, before);
  TRegistryCenter rc;
  rc.Values().SetValue("TimeResolution", 15);
  // The fault is aimed at the copy and not at the settings file, because the copy is what gets
  // flushed before the replacement.
  const std::string copy = QFile::encodeName(dir.filePath("Zelvane.~ini")).toStdString();
  platform::FileFaults::FailNext(copy, platform::TFileOp::Flush, platform::kErrorGenFailure);
  const bool saved = rc.SaveToIniFile(name);
  // No fixture clears the faults in this test, so it happens right after the save and before any
  // check.
  platform::FileFaults::Reset();
  EXPECT_FALSE(saved);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"Zelvane.ini"});
  QFile file(name);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Since the copy may not have reached the disk, the old file has to stay byte for byte as it
  // was.
  EXPECT_EQ(file.readAll(), before);
  file.close();

  // The failed save did not cost the store its value: with the fault gone, the same object saves
  // 15.
  ASSERT_TRUE(rc.SaveToIniFile(name));
  TIniFile ini;
  ASSERT_TRUE(ini.LoadFromFile(name));
  EXPECT_EQ(ini.ReadValue("\\Scheduled", "TimeResolution"), "15");
}

TEST(RegistryCenterTest, XPStyleReadsTheGeneralSection) {
  QTemporaryDir dir;
  const QString name = dir.filePath("Zelvane.ini");
  // The two sections disagree, and the second half of the test swaps them, so a value taken from
  // the wrong section fails either way.
  WriteFile(name, "[\\UserInterface]\nXPStyle=0\n[\\General]\nXPStyle=1\n");
  TRegistryCenter rc;
  ASSERT_TRUE(rc.LoadFromIniFile(name));
  EXPECT_EQ(rc.Values().GetValue("XPStyle"), QVariant(true));
  WriteFile(name, "[\\UserInterface]\nXPStyle=1\n[\\General]\nXPStyle=0\n");
  ASSERT_TRUE(rc.LoadFromIniFile(name));
  EXPECT_EQ(rc.Values().GetValue("XPStyle"), QVariant(false));
}

TEST(RegistryCenterTest, UnknownNamesAreHarmless) {
  TRegistryCenter rc;
  QVariant value = 5;
  // On an unknown name the output argument is left alone, so a caller may fill it with a fallback
  // beforehand.
  EXPECT_FALSE(rc.Values().GetValue("NoSuchSetting", value));
  EXPECT_EQ(value, QVariant(5));
  EXPECT_FALSE(rc.Values().SetValue("NoSuchSetting", 1));
  EXPECT_FALSE(rc.ValueExists("NoSuchSetting"));
  // The second argument is what GetInt returns for a name that does not exist.
  EXPECT_EQ(rc.Values().GetInt("NoSuchSetting", 9), 9);
  EXPECT_FALSE(rc.ValueExists("xpstyle"));  // names are case-sensitive
}

TEST(RegistryCenterTest, WindowPosWithoutWidthKeepsBoundsAndWritesThem) {
  QTemporaryDir dir;
  const QString name = dir.filePath("Zelvane.ini");
  // Width is the key that decides. Without it the other bounds are ignored too, so Left stays 10
  // instead of becoming 1.
  WriteFile(name, "[WindowPos]\nMaximized=0\nLeft=1\nTop=2\nHeight=300\n");
  FakeWindow window;
  TRegistryCenter rc;
  rc.SetPlacementOwner(&window);
  ASSERT_TRUE(rc.LoadWindowPosFromIniFile(name));
  EXPECT_EQ(window.placement.Left, 10);
  EXPECT_EQ(window.placement.Width, 800);
  TIniFile ini;
  ASSERT_TRUE(ini.LoadFromFile(name));
  EXPECT_EQ(ini.ReadValue("WindowPos", "Width"), "800");
  // Loading also writes here: the window's own bounds replace the incomplete ones, and Left=1
  // becomes 10 in the file.
  EXPECT_EQ(ini.ReadValue("WindowPos", "Left"), "10");

  WriteFile(name, "[WindowPos]\nMaximized=1\nLeft=1\nTop=2\nWidth=3\nHeight=4\n");
  ASSERT_TRUE(rc.LoadWindowPosFromIniFile(name));
  EXPECT_TRUE(window.placement.Maximized);
  // With Width present the bounds are taken as they stand, even one as small as 3.
  EXPECT_EQ(window.placement.Width, 3);
  ASSERT_TRUE(rc.SaveWindowPosToIniFile(name));
  ASSERT_TRUE(ini.LoadFromFile(name));
  EXPECT_EQ(ini.ReadValue("WindowPos", "Maximized"), "1");
}

TEST(KeyValueTest, CollectionItems) {
  TKeyValues values;
  // The reference is used after two more calls of Add, so adding an item must not move the ones
  // already there.
  TKeyValue& first = values.Add();
  EXPECT_EQ(first.Name, "KeyValue1");
  EXPECT_EQ(first.DisplayName(), "KeyValue1");
  EXPECT_EQ(first.Kind(), TValueKind::Text);
  first.Name = "KeyValue2";
  // New names take the lowest number not in use. Renaming the first item freed KeyValue1, and
  // after that 1 and 2 are taken, which leaves KeyValue3.
  EXPECT_EQ(values.Add().Name, "KeyValue1");
  EXPECT_EQ(values.Add().Name, "KeyValue3");
  // A section is stored with a leading backslash and without a trailing one, however it was given.
  first.SetSubKey("General\\");
  EXPECT_EQ(first.SubKey(), "\\General");
  EXPECT_EQ(first.DisplayName(), "\\General\\KeyValue2");
  first.SetDefaultValue(QVariant());
  EXPECT_EQ(first.DefaultValue(), QVariant(QString()));
  // A list is no type a setting can have, so the call changes nothing and the empty text from
  // before remains.
  first.SetDefaultValue(QStringList{"a"});
  EXPECT_EQ(first.DefaultValue(), QVariant(QString()));
  first.SetDefaultValue(7);
  EXPECT_EQ(first.Value, QVariant(7));  // type changed: current takes it
  first.Value = 9;
  // The type stays the same this time, so a new default leaves the current 9 alone.
  first.SetDefaultValue(8);
  EXPECT_EQ(first.Value, QVariant(9));
  TKeyValue copy;
  // Assign copies the name but not the section, so the copy has to be given its own.
  copy.Assign(first);
  EXPECT_EQ(copy.Name, "KeyValue2");
  EXPECT_TRUE(copy.SubKey().isEmpty());
}

TEST(SettingsStartupTest, MovesTheFileBesideTheExecutableOnce) {
  QTemporaryDir dir;
  QDir(dir.path()).mkdir("exe");
  QDir(dir.path()).mkdir("config");
  const QString exeFolder = dir.filePath("exe");
  const QString settings = dir.filePath("config/Zelvane.ini");
  // Stands for a settings file kept beside the program, while the configuration folder is still
  // empty.
  WriteFile(exeFolder + "/Zelvane.ini", "[\\Scheduled]\nTimeResolution=10\nWorkColor=8454143\n");
  TRegistryCenter rc;
  LoadSettingsAtStartup(rc, settings, exeFolder);
  EXPECT_EQ(rc.Values().GetInt("TimeResolution"), 10);
  // The old file goes once its settings are in the new place, so the next start does not find it
  // again.
  EXPECT_FALSE(QFile::exists(exeFolder + "/Zelvane.ini"));
  ASSERT_TRUE(QFile::exists(settings));

  WriteFile(settings,
            "[\\ScheduledTasks]\nWorkColor=8454143\nNonworkColor=39835\n[\\Scheduled]\nTimeResolution=5\n");
  TRegistryCenter next;
  LoadSettingsAtStartup(next, settings, exeFolder);
  EXPECT_EQ(next.Values().GetInt("TimeResolution"), 5);
  // Startup does not keep these two stored colours: 8454143 gives way to 14266544, the default of
  // WorkColor, and 39835 to 12615808. TimeResolution=5 from the same file is taken as it is.
  EXPECT_EQ(next.Values().GetInt("WorkColor"), 14266544);
  EXPECT_EQ(next.Values().GetInt("NonworkColor"), 12615808);
  // Takes the file name instead of a store, so it can be asked before any store is loaded.
  EXPECT_TRUE(ReadEarlySetting(settings, "\\General", "ShowSplashScreen", true));
  EXPECT_FALSE(ReadEarlySetting(settings, "\\General", "AllowOneInstanceOnly", false));
}

TEST(SettingsStartupTest, OneInstanceOnlyIsReadBeforeTheStoreAndADamagedFileSaysYes) {
  QTemporaryDir dir;
  const QString settings = dir.filePath("Zelvane.ini");
  EXPECT_FALSE(ReadAllowOneInstanceOnly(settings)) << "no file: the default";
  WriteFile(settings, "[\\General]\nAllowOneInstanceOnly=1\n");
  EXPECT_TRUE(ReadAllowOneInstanceOnly(settings));
  WriteFile(settings, "[\\General]\nAllowOneInstanceOnly=0\n");
  EXPECT_FALSE(ReadAllowOneInstanceOnly(settings));
  // A file that cannot be read hands a second start over rather than let it
  // run beside the first.
  const QString unreadable = dir.filePath("folder.ini");
  // A folder under the file's name exists but cannot be opened as a file, and unlike file
  // permissions that holds for a privileged user too.
  QDir(dir.path()).mkdir("folder.ini");
  EXPECT_TRUE(ReadAllowOneInstanceOnly(unreadable));
}

TEST(SettingsStartupTest, KeepsTheOldFileWhenTheSettingsFileCannotBeWritten) {
  QTemporaryDir dir;
  const QString exeFolder = dir.path();
  WriteFile(exeFolder + "/Zelvane.ini", "[\\Scheduled]\nTimeResolution=10\n");
  TRegistryCenter rc;
  // The target folder does not exist, so the settings cannot be written there. The old file is
  // still read, and it has to stay because it holds the one saved copy of them.
  LoadSettingsAtStartup(rc, dir.filePath("no/such/folder/Zelvane.ini"), exeFolder);
  EXPECT_EQ(rc.Values().GetInt("TimeResolution"), 10);
  EXPECT_TRUE(QFile::exists(exeFolder + "/Zelvane.ini"));
}

}  // namespace
}  // namespace zelvane
