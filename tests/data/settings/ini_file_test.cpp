#include "data/settings/ini_file.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <ostream>

#include "platform/file_faults.h"
#include "platform/win_error.h"

namespace zelvane {
namespace {

TEST(IniFileTest, KeepsBackslashSectionsOtherLinesAndOrder) {
  TIniFile ini;
  ini.LoadFromText(
      "; written by hand\r\n[\\General]\r\nConfirmExit=0\r\n\r\n[Other Program]\r\nkey = some value \r\n# "
      "note\r\n");
  EXPECT_EQ(ini.Sections(), (QStringList{"\\General", "Other Program"}));
  EXPECT_EQ(ini.ReadBool("\\general", "confirmexit"), false);
  EXPECT_EQ(ini.ReadValue("Other Program", "KEY"), "some value");
  ini.WriteInteger("\\General", "SaveTimedInterval", 15);
  ini.WriteString("\\Scheduled", "TimeResolution", "15");
  EXPECT_EQ(ini.ToText(),
            "; written by hand\n[\\General]\nConfirmExit=0\nSaveTimedInterval=15\n\n[Other Program]\n"
            "key=some value\n# note\n[\\Scheduled]\nTimeResolution=15\n");
}

TEST(IniFileTest, ValuesStayOnOneLine) {
  TIniFile ini;
  ini.WriteString("\\DB", "LastDB", "a\n[\\Security]\r\nPassword=x");
  TIniFile reread;
  reread.LoadFromText(ini.ToText());
  EXPECT_EQ(reread.Sections(), QStringList{"\\DB"});
  EXPECT_FALSE(reread.ValueExists("\\Security", "Password"));
}

struct NumberCase {
  const char* text;
  std::optional<int> integer;
  std::optional<double> real;
};

void PrintTo(const NumberCase& c, std::ostream* os) {
  *os << c.text;
}

class IniNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(IniNumberTest, ReadsNumberTexts) {
  EXPECT_EQ(TIniFile::TextToInteger(GetParam().text), GetParam().integer) << GetParam().text;
  EXPECT_EQ(TIniFile::TextToFloat(GetParam().text), GetParam().real) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, IniNumberTest,
    ::testing::Values(NumberCase{"15", 15, 15.0}, NumberCase{" -3 ", -3, -3.0},
                      NumberCase{"$1F", 31, std::nullopt}, NumberCase{"0x10", 16, std::nullopt},
                      NumberCase{"$FFFFFFFF", -1, std::nullopt}, NumberCase{"2,5", std::nullopt, 2.5},
                      NumberCase{"1.25", std::nullopt, 1.25}, NumberCase{"", std::nullopt, std::nullopt},
                      NumberCase{"abc", std::nullopt, std::nullopt},
                      NumberCase{"99999999999", std::nullopt, 99999999999.0},
                      NumberCase{"nan", std::nullopt, std::nullopt}));

TEST(IniFileTest, FilesAreUtf8AndOldFilesWindows1252) {
  QTemporaryDir dir;
  const QString utf8Name = dir.filePath("a.ini");
  TIniFile ini;
  ini.WriteString("\\Contacts", "UserField1", QString::fromUtf8("Čísla € 中"));
  ASSERT_TRUE(ini.SaveToFile(utf8Name));
  QFile raw(utf8Name);
  ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
  EXPECT_EQ(raw.readAll(),
            QByteArray("[\\Contacts]\nUserField1=\xC4\x8C\xC3\xADsla \xE2\x82\xAC \xE4\xB8\xAD\n"));
  TIniFile back;
  ASSERT_TRUE(back.LoadFromFile(utf8Name));
  EXPECT_EQ(back.ReadValue("\\Contacts", "UserField1"), QString::fromUtf8("Čísla € 中"));

  const QString oldName = dir.filePath("old.ini");
  QFile old(oldName);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("[\\Contacts]\r\nUserField1=caf\xE9 \x80\r\n");
  old.close();
  ASSERT_TRUE(back.LoadFromFile(oldName));
  EXPECT_EQ(back.ReadValue("\\Contacts", "UserField1"), QString::fromUtf8("café €"));

  EXPECT_TRUE(back.LoadFromFile(dir.filePath("missing.ini")));
  EXPECT_TRUE(back.Sections().isEmpty());
}

QByteArray ReadAll(const QString& name) {
  QFile file(name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

TEST(IniFileTest, SaveReplacesTheWholeOfAnExistingFile) {
  QTemporaryDir dir;
  const QString name = dir.filePath("a.ini");
  QFile old(name);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("[Long]\nkey=a value longer than the text that replaces it\n");
  old.close();
  TIniFile ini;
  ini.WriteInteger("S", "k", 1);
  ASSERT_TRUE(ini.SaveToFile(name));
  EXPECT_EQ(ReadAll(name), QByteArray("[S]\nk=1\n"));
}

class IniFileFaultTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::FileFaults::Reset(); }
};

// Every failing step of a save is reported, the sync to disk above all: a copy
// that may not be on disk must never be renamed over the settings file.
TEST_F(IniFileFaultTest, EveryFailedStepOfASaveIsReported) {
  QTemporaryDir dir;
  const QString name = dir.filePath("a.ini");
  const std::string fileName = QFile::encodeName(name).toStdString();
  TIniFile ini;
  ini.WriteInteger("S", "k", 1);
  ASSERT_TRUE(ini.SaveToFile(name));  // exists from here: the truncating path
  for (const platform::TFileOp op :
       {platform::TFileOp::Open, platform::TFileOp::SetSize, platform::TFileOp::Write,
        platform::TFileOp::Flush, platform::TFileOp::Close}) {
    platform::FileFaults::FailNext(fileName, op, platform::kErrorDiskFull);
    EXPECT_FALSE(ini.SaveToFile(name)) << static_cast<int>(op);
    platform::FileFaults::Reset();
  }
  ASSERT_TRUE(QFile::remove(name));
  platform::FileFaults::FailNext(fileName, platform::TFileOp::Flush, platform::kErrorGenFailure);
  EXPECT_FALSE(ini.SaveToFile(name));  // the creating path
  platform::FileFaults::Reset();
  EXPECT_TRUE(ini.SaveToFile(name));
  EXPECT_EQ(ReadAll(name), QByteArray("[S]\nk=1\n"));
}

}  // namespace
}  // namespace zelvane
