// The window kept on the screens, the status bar's file size, the version
// line and record, the tips' cursor, the error report's address check and
// file, the stored shortcut codes and the toolbar layout's file form.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <vector>

#include "data/settings/ini_file.h"
#include "data/window/error_report.h"
#include "data/window/program_version.h"
#include "data/window/shortcut_codes.h"
#include "data/window/status_texts.h"
#include "data/window/tips.h"
#include "data/window/toolbar_layout.h"
#include "data/window/window_on_screen.h"
#include "tests/data/qstring_printer.h"

namespace zelvane {
namespace {

// Overlap alone does not keep a window in place: at x -200 with width 500 it still reaches 300
// pixels into the screen, yet it moves to -200 + 1024 = 824. A corner at (-40, -20) is tolerated.
// Each axis moves by whole screen sizes until it is back in range: 3000 - 2 * 1024 = 952 across,
// -800 + 2 * 768 = 736 down. Without screens the position is returned unchanged.
TEST(WindowOnScreenTest, OnlyAWindowOnNoScreenIsMovedByWholeScreens) {
  const QRect one(0, 0, 1024, 768);
  const QRect second(1024, 0, 1280, 1024);  // a second monitor to the right
  struct TCase {
    const char* Name;
    QRect Window;
    std::vector<QRect> Screens;
    QPoint Expected;
  } cases[] = {
      {"on the screen", {100, 100, 500, 400}, {one}, {100, 100}},
      {"left -200 on 1024", {-200, 100, 500, 400}, {one}, {824, 100}},
      {"title bar slack", {-40, -20, 500, 400}, {one}, {-40, -20}},
      {"above the screen", {100, -800, 500, 400}, {one}, {100, 736}},
      {"below the screen", {100, 1600, 500, 400}, {one}, {100, 64}},
      {"right of the screen", {3000, 100, 500, 400}, {one}, {952, 100}},
      {"on the second monitor stays", {1500, 200, 500, 400}, {one, second}, {1500, 200}},
      {"second monitor gone", {1500, 200, 500, 400}, {one}, {476, 200}},
      {"no screens", {-5000, -5000, 10, 10}, {}, {-5000, -5000}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(KeepWindowOnScreens(c.Window, c.Screens), c.Expected);
  }
}

// The comparison is strict, so 1024 stays in bytes and 1025 becomes 1.0 KB. 5,000,000 is divided
// twice, to 4882.8 and then 4.77, shown as 4.8 MB. GB is the last unit, which is why five times
// 1024 GB reads 5120.0 GB.
TEST(StatusTextsTest, TheFileSizeIsDividedWhileAbove1024AtMostThreeTimes) {
  EXPECT_EQ(FileSizeText(0), QStringLiteral("0 B"));
  EXPECT_EQ(FileSizeText(1023), QStringLiteral("1023 B"));
  EXPECT_EQ(FileSizeText(1024), QStringLiteral("1024 B"));
  EXPECT_EQ(FileSizeText(1025), QStringLiteral("1.0 KB"));
  EXPECT_EQ(FileSizeText(5'000'000), QStringLiteral("4.8 MB"));
  EXPECT_EQ(FileSizeText(5LL * 1024 * 1024 * 1024), QStringLiteral("5.0 GB"));
  EXPECT_EQ(FileSizeText(5LL * 1024 * 1024 * 1024 * 1024), QStringLiteral("5120.0 GB"));
}

// The first four numbers are major, minor, release and build. Release and build are dropped
// independently: 3.1 with build 7 loses only the release, and a zero minor number is still shown,
// as in 3.0.
TEST(ProgramVersionTest, TheVersionLineLeavesOutZeroReleaseAndBuild) {
  const QString build = QStringLiteral("(build %d)");
  EXPECT_EQ(VersionLine(QStringLiteral("version"), {3, 0, 5, 120, false}, build),
            QStringLiteral("version 3.0.5 (build 120)"));
  EXPECT_EQ(VersionLine(QStringLiteral("version"), {3, 0, 0, 0, false}, build), QStringLiteral("version 3.0"));
  EXPECT_EQ(VersionLine(QStringLiteral("version"), {3, 1, 0, 7, false}, build),
            QStringLiteral("version 3.1 (build 7)"));
}

// /proc/self/exe is Linux's link to the running program, so the test reads its own executable and
// compares the result with the compiled-in values.
TEST(ProgramVersionTest, TheRecordIsReadFromTheFileItself) {
  // The test executable links the data layer: it carries the record.
  const TFileVersion version = ReadFileVersion(QStringLiteral("/proc/self/exe"));
  EXPECT_EQ(version, CompiledVersion());
  QTemporaryDir folder;
  const QString text = folder.filePath(QStringLiteral("plain.txt"));
  QFile file(text);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("no program at all");
  file.close();
  // A file without a version record and a file that does not exist must give the same error text,
  // with the name as the caller passed it.
  for (const QString& name : {text, folder.filePath(QStringLiteral("missing"))}) {
    try {
      ReadFileVersion(name);
      ADD_FAILURE() << "no error for " << name.toStdString();
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(std::string(error.what()), "Can't get file version information for " + name.toStdString());
    }
  }
}

// The constructor takes the number of tips and the stored start index. An index outside 0 to count
// - 1 falls back to 0 instead of being wrapped: 7 of 3 tips gives 0, not 1. The index for the next
// start is one past the current tip, and 0 after the last.
TEST(TipsTest, TheCursorWrapsAndStartsOverBeyondAShorterFile) {
  TTipCursor cursor(3, 2);
  EXPECT_EQ(cursor.Index(), 2);
  EXPECT_EQ(cursor.NextStartIndex(), 0);  // three tips, index 2: next start is the first
  TTipCursor first(3, 0);
  first.Previous();
  EXPECT_EQ(first.Index(), 2);  // before the first: the last
  first.Next();
  EXPECT_EQ(first.Index(), 0);
  EXPECT_EQ(first.NextStartIndex(), 1);
  TTipCursor beyond(3, 7);  // "NextTipIndex" of a longer file
  EXPECT_EQ(beyond.Index(), 0);
  TTipCursor negative(3, -1);
  EXPECT_EQ(negative.Index(), 0);
}

TEST(TipsTest, TipsAreLinesOfTheFileAndAMissingFileGivesNone) {
  QTemporaryDir folder;
  const QString name = folder.filePath(QStringLiteral("tips.txt"));
  // Has to run before the file is created below; a missing file gives no value at all, which
  // callers can tell from an empty list.
  EXPECT_FALSE(LoadTips(name).has_value());
  QFile file(name);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // Mixes both line endings, an empty line that must be skipped, a two-byte UTF-8 character and a
  // last line without an ending.
  file.write("First tip\r\n\r\nSecond tip \xC3\xA9\nThird tip");
  file.close();
  const std::optional<QStringList> tips = LoadTips(name);
  ASSERT_TRUE(tips.has_value());
  EXPECT_EQ(*tips, (QStringList{QStringLiteral("First tip"), QStringLiteral("Second tip \u00e9"),
                               QStringLiteral("Third tip")}));
}

// The dot must come after the at sign, so me.x@example fails although it holds both characters.
// Something must also stand before the at sign, as the rejected @example.com shows.
TEST(ErrorReportTest, AnAddressNeedsAnAtSignThenADotAndNoDotAtTheEnd) {
  const std::pair<const char*, bool> cases[] = {
      {"", false},          {"@example.com", false}, {"me@example", false}, {"me@example.", false},
      {"me.x@example", false}, {"me@example.com", true}, {"a@b.c", true},     {"me@ex.ample.org", true},
  };
  for (const auto& [address, plausible] : cases) {
    EXPECT_EQ(IsPlausibleEmail(QString::fromLatin1(address)), plausible) << address;
  }
}

TEST(ErrorReportTest, TheReportIsAZipInTheFolderAndKeepsNoAddressWhenAnonymous) {
  QTemporaryDir folder;
  // The logs folder does not exist yet, so saving has to create it.
  const QString logs = folder.filePath(QStringLiteral("logs"));
  TErrorReport report{QStringLiteral("Division by zero"), QStringLiteral("Program: Zelvane"),
                      QStringLiteral("Pressed F5"), {}, QByteArray("PNG")};
  const QString first = SaveErrorReport(logs, report);
  // The same report is saved twice in a row, so the file name must differ even when content and
  // time hardly do.
  const QString second = SaveErrorReport(logs, report);
  EXPECT_NE(first, second);  // never over an earlier report
  for (const QString& name : {first, second}) {
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    // These four bytes open a ZIP archive's first entry. The length is passed explicitly, and the
    // archive itself is not unpacked here.
    EXPECT_TRUE(file.read(4) == QByteArray("PK\x03\x04", 4));
  }
  const QString text = ErrorReportText(report);
  EXPECT_TRUE(text.contains(QStringLiteral("Division by zero")));
  EXPECT_TRUE(text.contains(QStringLiteral("Pressed F5")));
  EXPECT_TRUE(text.contains(QStringLiteral("(anonymous)")));
}

// A stored code is the Windows virtual key code plus modifier bits: Ctrl 0x4000, Shift 0x2000, Alt
// 0x8000. Ctrl+P is 0x4000 + 0x50 = 16464, and Ctrl+Shift+Delete is 0x4000 + 0x2000 + 0x2E =
// 0x602E. Saved settings hold these numbers, so both directions are checked.
TEST(ShortcutCodesTest, ShortcutsKeepTheirStoredNumbers) {
  const std::pair<QKeySequence, int> cases[] = {
      {QKeySequence(Qt::CTRL | Qt::Key_P), 16464},
      {QKeySequence(Qt::Key_F5), 0x74},
      {QKeySequence(Qt::ALT | Qt::Key_0), 0x8030},
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Delete), 0x602E},
      {QKeySequence(), 0},
  };
  for (const auto& [keys, code] : cases) {
    EXPECT_EQ(ShortCutOf(keys), code) << keys.toString().toStdString();
    EXPECT_EQ(KeySequenceOf(code), keys) << code;
  }
  // A key that cannot be stored gives 0, the same code as no shortcut, so it does not survive a
  // round trip.
  EXPECT_EQ(ShortCutOf(QKeySequence(Qt::CTRL | Qt::Key_Question)), 0);  // no stored form
  EXPECT_TRUE(KeySequenceOf(0x4001).isEmpty());  // no such key
}

TEST(ToolbarLayoutTest, TheLayoutRoundTripsThroughItsFile) {
  TToolbarLayout layout;
  layout.Toolbars = {
      {QStringLiteral("TBMain"), true, QStringLiteral("Top"), false, 0,
       {QStringLiteral("ANewDB"), QStringLiteral("-"), QStringLiteral("APrint")}},
      {QStringLiteral("TBTodo"), false, QStringLiteral("Left"), true, 3, {}},
  };
  layout.Shortcuts[QStringLiteral("APrint")] = 16464;
  // A code of 0 is an entry of its own and must come back as one, not vanish from the map.
  layout.Shortcuts[QStringLiteral("AFindGlobal")] = 0;
  layout.LargeImages = true;
  TIniFile file;
  // Writing must leave the unrelated section alone but remove the section of a toolbar that is no
  // longer in the layout.
  file.LoadFromText(QStringLiteral("[Other]\nKeep=1\n[\\Toolbars\\TBGone]\nVisible=1\n"));
  WriteToolbarLayout(file, layout);
  TIniFile again;
  // Reading from the bytes in a second object tests the stored form, not values still held in
  // memory.
  again.LoadFromBytes(file.ToBytes());
  EXPECT_EQ(ReadToolbarLayout(again), layout);
  EXPECT_EQ(again.ReadString(QStringLiteral("Other"), QStringLiteral("Keep"), {}), QStringLiteral("1"));
  EXPECT_FALSE(again.SectionExists(QStringLiteral("\\Toolbars\\TBGone")));
}

// One bad value rejects the whole layout instead of being skipped or replaced by a default.
// Besides missing parts, the texts cover an unknown area, a text mode out of range, a toolbar
// listed twice, a slash in a toolbar name, a blank in an item name and a flag that is not a
// number.
TEST(ToolbarLayoutTest, ADamagedFileGivesNoLayout) {
  const char* damaged[] = {
      "",                                                             // no section
      "[\\Toolbars]\nOrder=\n",                                       // no toolbar
      "[\\Toolbars]\nOrder=TBMain\n",                                 // its section missing
      "[\\Toolbars]\nOrder=TBMain\n[\\Toolbars\\TBMain]\nArea=Middle\n",
      "[\\Toolbars]\nOrder=TBMain\n[\\Toolbars\\TBMain]\nTextMode=9\n",
      "[\\Toolbars]\nOrder=TBMain,TBMain\n[\\Toolbars\\TBMain]\nVisible=1\n",
      "[\\Toolbars]\nOrder=TB/Main\n[\\Toolbars\\TB/Main]\nVisible=1\n",
      "[\\Toolbars]\nOrder=TBMain\n[\\Toolbars\\TBMain]\nItems=ANew DB\n",
      "[\\Toolbars]\nOrder=TBMain\nLargeImages=big\n[\\Toolbars\\TBMain]\nVisible=1\n",
  };
  for (const char* text : damaged) {
    TIniFile file;
    file.LoadFromText(QString::fromLatin1(text));
    EXPECT_FALSE(ReadToolbarLayout(file).has_value()) << text;
  }
}

}  // namespace
}  // namespace zelvane
