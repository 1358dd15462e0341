// "Filters.ini": filters written and read back, other sections kept, counts a
// damaged file cannot inflate, names in any script, and the file replaced in
// one step.
#include "data/filters/filters_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "data/filters/filter_list.h"
#include "data/settings/ini_file.h"
#include "data/settings/program_settings.h"
#include "platform/file_faults.h"
#include "platform/win_error.h"
#include "tests/data/qstring_printer.h"

namespace zelvane {
namespace {

// A file that cannot be opened gives a marker text, so a comparison with expected or empty content
// fails instead of matching by chance.
QByteArray ReadAll(const QString& name) {
  QFile file(name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// Without the Text flag the bytes go out as given, so the "\r\n" endings and the \xE9 byte reach
// the disk unchanged.
void WriteAll(const QString& name, const QByteArray& bytes) {
  QFile file(name);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

std::unique_ptr<TFilter> Filter(const QString& name, bool apply, int match, QStringList rules) {
  auto filter = std::make_unique<TFilter>(name);
  // Set explicitly, since the constructor takes this value from the program setting.
  filter->ApplyToSchedule = apply;
  filter->MatchType = match;
  filter->Rules = std::move(rules);
  return filter;
}

TEST(FiltersFileTest, WritesTheSectionKeyByKey) {
  TFilterList list;
  list.Add(Filter("Work", true, 1, {"4;12", "0;0;\"A$20$00b\""}));
  list.Add(Filter(QString(), false, 0, {}));
  TIniFile ini;
  WriteFilterList(ini, list);
  // A new ini file ends its lines with "\n". The empty name still gets its key, "Name[1]=", which
  // lets it load as empty rather than as "Untitled".
  EXPECT_EQ(ini.ToBytes(), QByteArray("[Filters]\n"
                                      "NrOfFilters=2\n"
                                      "Name[0]=Work\n"
                                      "ApplyToSchedule[0]=1\n"
                                      "MatchType[0]=1\n"
                                      "Count[0]=2\n"
                                      "Rule[0][0]=4;12\n"
                                      "Rule[0][1]=0;0;\"A$20$00b\"\n"
                                      "Name[1]=\n"
                                      "ApplyToSchedule[1]=0\n"
                                      "MatchType[1]=0\n"
                                      "Count[1]=0\n"));
}

TEST(FiltersFileTest, ReadsBackNamesInAnyScriptAndAnEmptyName) {
  QTemporaryDir dir;
  const QString name = dir.filePath("Filters.ini");
  TFilterList list;
  // The name mixes Cyrillic, the euro sign and an accented letter, which no single 8-bit Windows
  // code page holds together. The escapes in the rules are compared as raw text; loading a file
  // does not undo them.
  list.Add(Filter("Дела € née", false, 1, {"16;0;\"$14$04\"", "10;2;\"Garden\""}));
  list.Add(Filter(QString(), true, 0, {"1;0"}));  // renamed to nothing: stays empty
  ASSERT_TRUE(SaveFilterList(list, name));
  TFilterList back;
  ASSERT_TRUE(LoadFilterList(back, name));
  ASSERT_EQ(back.Count(), 2);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(back[i].Name, list[i].Name);
    EXPECT_EQ(back[i].ApplyToSchedule, list[i].ApplyToSchedule);
    EXPECT_EQ(back[i].MatchType, list[i].MatchType);
    EXPECT_EQ(back[i].Rules, list[i].Rules);
  }
}

TEST(FiltersFileTest, KeepsOtherSectionsAndReplacesTheFileInOneStep) {
  QTemporaryDir dir;
  const QString name = dir.filePath("Filters.ini");
  // Another program's section in Windows-1252, a comment, old filters.
  WriteAll(name, "; kept\r\n[Other]\r\nnote=caf\xE9\r\n[Filters]\r\nNrOfFilters=3\r\nName[0]=old\r\n"
                 "Name[1]=x\r\nName[2]=y\r\n[Tail]\r\nz=1\r\n");
  TFilterList list;
  list.Add(Filter("new", true, 0, {"12;0"}));
  // The old section is dropped whole, so Name[1] and Name[2] do not survive beside NrOfFilters=1,
  // and the new one goes to the end. The rest keeps its order, its line endings and the \xE9 byte,
  // which is not valid UTF-8 here.
  ASSERT_TRUE(SaveFilterList(list, name));
  EXPECT_EQ(ReadAll(name), QByteArray("; kept\r\n[Other]\r\nnote=caf\xE9\r\n[Tail]\r\nz=1\r\n[Filters]\r\n"
                                      "NrOfFilters=1\r\nName[0]=new\r\nApplyToSchedule[0]=1\r\nMatchType[0]=0\r\n"
                                      "Count[0]=1\r\nRule[0][0]=12;0\r\n"));
  EXPECT_FALSE(QFile::exists(dir.filePath("Filters.~ini")));
}

TEST(FiltersFileTest, MissingKeysTakeTheirDefaults) {
  TIniFile ini;
  // Section and key names match without regard to case. Rule[1][1] is missing although the count
  // says 3; it becomes an empty string, so that Rule[1][2] keeps its place.
  ini.LoadFromText("[filters]\nnrOFfilters=2\nname[1]=Second\nCOUNT[1]=3\nrule[1][0]=1;0\nRule[1][2]=12;1\n"
                   "MatchType[1]=7\nApplyToSchedule[0]=0\n");
  // Running with both settings shows where a missing ApplyToSchedule comes from: filter 1 follows
  // the setting, while filter 0 has its own 0 and stays false.
  for (const bool setting : {true, false}) {
    SCOPED_TRACE(setting);
    Settings().Values().SetValue("ApplyFilterToSchedule", setting);
    TFilterList list;
    ReadFilterList(ini, list);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list[0].Name, QString("Untitled"));
    EXPECT_FALSE(list[0].ApplyToSchedule);
    EXPECT_EQ(list[0].MatchType, 0);
    EXPECT_TRUE(list[0].Rules.isEmpty());
    EXPECT_EQ(list[1].Name, QString("Second"));
    EXPECT_EQ(list[1].ApplyToSchedule, setting);
    EXPECT_EQ(list[1].MatchType, 0);  // neither 0 nor 1: all
    EXPECT_EQ(list[1].Rules, QStringList({"1;0", "", "12;1"}));
  }
  Settings().Values().SetValue("ApplyFilterToSchedule", true);
}

TEST(FiltersFileTest, DamagedCountsStopAtTheKeysTheFileHolds) {
  struct Case {
    const char* name;
    const char* text;
    int filters;
    std::vector<int> rules;
  };
  // A length is the smaller of the stated count and the highest index held plus one: 9 stated with
  // Name[0] and Name[2] gives 3, and 2147483647 rules with only Rule[0][0] gives 1. A filter needs
  // no name to be held; Count[1] and Rule[1][0] are enough. A negative, missing or unreadable
  // count gives 0.
  const Case cases[] = {
      {"no section", "[Other]\nNrOfFilters=3\n", 0, {}},
      {"count missing", "[Filters]\nName[0]=a\n", 0, {}},
      {"count not a number", "[Filters]\nNrOfFilters=many\nName[0]=a\n", 0, {}},
      {"count negative", "[Filters]\nNrOfFilters=-5\nName[0]=a\n", 0, {}},
      {"two billion filters, two held", "[Filters]\nNrOfFilters=2000000000\nName[0]=a\nCount[1]=1\nRule[1][0]=1;0\n",
       2, {0, 1}},
      {"count smaller than the keys", "[Filters]\nNrOfFilters=1\nName[0]=a\nName[1]=b\n", 1, {0}},
      {"a gap keeps the later filter", "[Filters]\nNrOfFilters=9\nName[0]=a\nName[2]=c\n", 3, {0, 0, 0}},
      {"two billion rules, one held", "[Filters]\nNrOfFilters=1\nCount[0]=2147483647\nRule[0][0]=1;0\n", 1, {1}},
      {"rule count negative", "[Filters]\nNrOfFilters=1\nCount[0]=-1\nRule[0][0]=1;0\n", 1, {0}},
      {"rules of another filter do not count", "[Filters]\nNrOfFilters=2\nCount[0]=5\nRule[1][4]=1;0\n", 2, {0, 0}},
      {"odd index spellings are no keys", "[Filters]\nNrOfFilters=9\nName[00]=a\nName[+1]=b\nName[x]=c\nRule[0][01]=1\n",
       0, {}},
      {"index beyond int", "[Filters]\nNrOfFilters=2000000000\nName[99999999999]=a\n", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TIniFile ini;
    ini.LoadFromText(QString::fromLatin1(c.text));
    TFilterList list;
    ReadFilterList(ini, list);
    // Ends the test on a wrong count, before the loop below could index past a short list.
    ASSERT_EQ(list.Count(), c.filters);
    for (int i = 0; i < c.filters; ++i) EXPECT_EQ(list[i].Rules.size(), c.rules[static_cast<std::size_t>(i)]) << i;
  }
}

class FiltersFileFaultTest : public ::testing::Test {
 protected:
  // Faults are set globally, so one that was never reached could otherwise strike a later test.
  void TearDown() override { platform::FileFaults::Reset(); }
};

TEST_F(FiltersFileFaultTest, AFailedSaveLeavesTheOldFile) {
  QTemporaryDir dir;
  const QString name = dir.filePath("Filters.ini");
  TFilterList list;
  list.Add(Filter("old", true, 0, {}));
  ASSERT_TRUE(SaveFilterList(list, name));
  const QByteArray before = ReadAll(name);
  list[0].Name = "new";
  const std::string temp = QFile::encodeName(dir.filePath("Filters.~ini")).toStdString();
  // The fault hits the flush of the temporary file beside the target, before that file takes the
  // target's name, so the old filters are still untouched.
  platform::FileFaults::FailNext(temp, platform::TFileOp::Flush, platform::kErrorDiskFull);
  EXPECT_FALSE(SaveFilterList(list, name));
  EXPECT_EQ(ReadAll(name), before);
  EXPECT_FALSE(QFile::exists(dir.filePath("Filters.~ini")));
}

TEST(FiltersFileTest, AFileThatCannotBeReadIsNeitherLoadedNorOverwritten) {
  QTemporaryDir dir;
  // A name that exists but reads as no file (permissions do not stop root).
  const QString name = dir.filePath("Filters.ini");
  ASSERT_TRUE(QDir(dir.path()).mkdir("Filters.ini"));
  TFilterList list;
  list.Add(Filter("keep", true, 0, {}));
  EXPECT_FALSE(LoadFilterList(list, name));
  EXPECT_EQ(list.Count(), 1);
  // Saving has to read the file to keep its other sections. When that fails it gives up, since
  // writing on would lose them.
  EXPECT_FALSE(SaveFilterList(list, name));
  EXPECT_TRUE(QFileInfo(name).isDir());
  EXPECT_FALSE(QFile::exists(dir.filePath("Filters.~ini")));
}

TEST(FiltersFileTest, AMissingFileHasNoFilters) {
  QTemporaryDir dir;
  TFilterList list;
  list.Add(Filter("stale", true, 0, {}));
  // A missing file counts as an empty one: loading succeeds and clears the list. The unreadable
  // one above fails and leaves the list alone.
  EXPECT_TRUE(LoadFilterList(list, dir.filePath("Filters.ini")));
  EXPECT_EQ(list.Count(), 0);
}

}  // namespace
}  // namespace zelvane
