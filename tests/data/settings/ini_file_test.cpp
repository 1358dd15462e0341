/*
 * Feeds texts and raw bytes to a TIniFile, reads or changes them by section and key, and compares
 * what comes out, down to single bytes, with what went in. The common thread is that a line keeps
 * its encoding, spacing and line end until a write changes it. The saving tests go through real
 * files in a temporary folder, with FileFaults making a chosen step fail. Those faults are state
 * shared by the whole process, so they have to be reset before a later save can be trusted to run
 * undisturbed.
 */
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
  // Section and key are found whatever their case, and the value 0 reads as false rather than as
  // missing.
  EXPECT_EQ(ini.ReadBool("\\general", "confirmexit"), false);
  EXPECT_EQ(ini.ReadValue("Other Program", "KEY"), "some value");
  // A new key goes after the last key of its section, before the blank line that sets off the next
  // one. A section that does not exist yet is added at the end of the file.
  ini.WriteInteger("\\General", "SaveTimedInterval", 15);
  ini.WriteString("\\Scheduled", "TimeResolution", "15");
  // Lines nobody wrote stay as they were, their CR LF included; new lines end
  // as the file's do.
  EXPECT_EQ(ini.ToText(),
            "; written by hand\r\n[\\General]\r\nConfirmExit=0\r\nSaveTimedInterval=15\r\n\r\n"
            "[Other Program]\r\nkey = some value \r\n# note\r\n[\\Scheduled]\r\nTimeResolution=15\r\n");
}

TEST(IniFileTest, ValuesStayOnOneLine) {
  TIniFile ini;
  // Written as it is, this value would put a second section header and a Password key into the
  // file. Its line breaks must therefore be gone before it is stored, which the reread copy shows.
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

// GoogleTest finds this function by its name and argument types and prints the text of a failing
// case instead of the raw bytes of the struct.
void PrintTo(const NumberCase& c, std::ostream* os) {
  *os << c.text;
}

class IniNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(IniNumberTest, ReadsNumberTexts) {
  // The optionals are compared whole, so a text that is no number must give nullopt, not 0.
  EXPECT_EQ(TIniFile::TextToInteger(GetParam().text), GetParam().integer) << GetParam().text;
  EXPECT_EQ(TIniFile::TextToFloat(GetParam().text), GetParam().real) << GetParam().text;
}

// Hex is accepted for integers but not for reals, and $FFFFFFFF fills all 32 bits, which reads as
// -1. Both comma and point work as the decimal sign. 99999999999 does not fit an int, so it is a
// real and no integer.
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
  // A file started from nothing ends its lines with a bare LF and carries no byte-order mark.
  EXPECT_EQ(raw.readAll(),
            QByteArray("[\\Contacts]\nUserField1=\xC4\x8C\xC3\xADsla \xE2\x82\xAC \xE4\xB8\xAD\n"));
  TIniFile back;
  ASSERT_TRUE(back.LoadFromFile(utf8Name));
  EXPECT_EQ(back.ReadValue("\\Contacts", "UserField1"), QString::fromUtf8("Čísla € 中"));

  const QString oldName = dir.filePath("old.ini");
  QFile old(oldName);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  // A lone E9 or 80 byte is not valid UTF-8, so the line is read as Windows-1252, where the two
  // are é and €.
  old.write("[\\Contacts]\r\nUserField1=caf\xE9 \x80\r\n");
  old.close();
  ASSERT_TRUE(back.LoadFromFile(oldName));
  EXPECT_EQ(back.ReadValue("\\Contacts", "UserField1"), QString::fromUtf8("café €"));

  // A missing file counts as an empty one: the load succeeds and also drops the sections left in
  // the object by the load before.
  EXPECT_TRUE(back.LoadFromFile(dir.filePath("missing.ini")));
  EXPECT_TRUE(back.Sections().isEmpty());
}

// A foreign line in Windows-1252 must not change how our UTF-8 lines read,
// and saving keeps every line that no write changed byte for byte.
TEST(IniFileTest, EachLineHasItsOwnEncodingAndUnwrittenLinesKeepTheirBytes) {
  // The literals are split because a hex escape runs on through any hex digits after it: joined
  // up, the b and e of "bersicht" would become part of \x9C.
  const QByteArray ours = "[\\Contacts]\nUserField1=\xC3\x9C" "bersicht\nUserField2=Stra\xC3\x9F" "e\n";
  const QByteArray theirs = "[Fremdes Programm]\r\nTitel = Gr\xFC\xDF" "e \r\n; \xE9t\xE9 \x80\r\n";
  TIniFile ini;
  ini.LoadFromBytes(ours + theirs + "[\\DB]\nLastDB=/home/j\xC3\xBCrgen");
  EXPECT_EQ(ini.ReadValue("\\Contacts", "UserField1"), QString::fromUtf8("Übersicht"));
  EXPECT_EQ(ini.ReadValue("\\Contacts", "UserField2"), QString::fromUtf8("Straße"));
  EXPECT_EQ(ini.ReadValue("Fremdes Programm", "Titel"), QString::fromUtf8("Grüße"));
  EXPECT_EQ(ini.ReadValue("\\DB", "LastDB"), QString::fromUtf8("/home/jürgen"));

  ini.WriteString("\\Contacts", "UserField1", QString::fromUtf8("Übersicht"));  // unchanged
  ini.WriteString("\\Contacts", "UserField2", QString::fromUtf8("Gasse"));
  ini.WriteString("\\DB", "CtrlF1", QString::fromUtf8("/tmp/ä.zlv"));
  // The last line came in without a line end, so one must be added before CtrlF1 can follow, or
  // the two would run together. The foreign section keeps its CR LF beside our LF.
  EXPECT_EQ(ini.ToBytes(), "[\\Contacts]\nUserField1=\xC3\x9C" "bersicht\nUserField2=Gasse\n" + theirs +
                               "[\\DB]\nLastDB=/home/j\xC3\xBCrgen\nCtrlF1=/tmp/\xC3\xA4.zlv\n");
}

// Without a write, what is saved is exactly what was read.
class IniBytesTest : public ::testing::TestWithParam<const char*> {};

TEST_P(IniBytesTest, UnchangedFilesKeepEveryByte) {
  const QByteArray bytes(GetParam());
  TIniFile ini;
  ini.LoadFromBytes(bytes);
  EXPECT_EQ(ini.ToBytes(), bytes);
  TIniFile again;
  // ToText gives decoded text, so this second round is compared as text and not with the original
  // bytes.
  again.LoadFromText(ini.ToText());
  EXPECT_EQ(again.ToText(), ini.ToText());
}

// Among the cases are bare CR and mixed line ends, a last line without an end, keys before any
// section, a section that occurs twice, and bytes that are not UTF-8.
INSTANTIATE_TEST_SUITE_P(Files, IniBytesTest,
                         ::testing::Values("", "\xEF\xBB\xBF[S]\r\nk=1\r\n", "[S]\rk=1\r\r", "[S]\nk = v",
                                           "\n\r\n\r[S]\n\xFF\xFE=\x81\n", "no section\n [ S ] \nk=\xE4\xB8\xAD\n",
                                           "[S]\nk=caf\xE9\n[S]\nk=2\n",
                                           // Byte-order marks starting a later line are text of that line.
                                           "[S]\n\xEF\xBB\xBF\xEF\xBB\xBFk=1\nold=\xFA\n",
                                           "[S]\n\xEF\xBB\xBF[T]\nk=1\n", "\xEF\xBB\xBF\xEF\xBB\xBF",
                                           "\xEF\xBB\xBF[S]\nk=caf\xE9\n"));

QByteArray ReadAll(const QString& name) {
  QFile file(name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// The old text is longer than the new one, so bytes left over from it would show up after k=1.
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
  // Runs even when an ASSERT ends a test early, so a fault still waiting cannot hit a later test.
  void TearDown() override { platform::FileFaults::Reset(); }
};

// Every failing step of a save is reported, the sync to disk above all: a copy
// that may not be on disk must never be renamed over the settings file.
TEST_F(IniFileFaultTest, EveryFailedStepOfASaveIsReported) {
  QTemporaryDir dir;
  const QString name = dir.filePath("a.ini");
  // Faults are matched by file name, so the name is given in the encoded form that QFile uses for
  // the file system.
  const std::string fileName = QFile::encodeName(name).toStdString();
  TIniFile ini;
  ini.WriteInteger("S", "k", 1);
  ASSERT_TRUE(ini.SaveToFile(name));  // exists from here: the truncating path
  for (const platform::TFileOp op :
       {platform::TFileOp::Open, platform::TFileOp::SetSize, platform::TFileOp::Write,
        platform::TFileOp::Flush, platform::TFileOp::Close}) {
    platform::FileFaults::FailNext(fileName, op, platform::kErrorDiskFull);
    EXPECT_FALSE(ini.SaveToFile(name)) << static_cast<int>(op);
    // Clears the fault before the next step is tried, so that each failure comes from the step
    // named in the loop.
    platform::FileFaults::Reset();
  }
  // With the file gone, the next save has to create it, and a failed flush must be reported there
  // as well.
  ASSERT_TRUE(QFile::remove(name));
  platform::FileFaults::FailNext(fileName, platform::TFileOp::Flush, platform::kErrorGenFailure);
  EXPECT_FALSE(ini.SaveToFile(name));  // the creating path
  platform::FileFaults::Reset();
  EXPECT_TRUE(ini.SaveToFile(name));
  EXPECT_EQ(ReadAll(name), QByteArray("[S]\nk=1\n"));
}

TEST(IniFileTest, WholeSectionsReadAndWrittenInOnePass) {
  TIniFile ini;
  ini.LoadFromBytes("[A]\r\nx=1\r\n; note\r\nX=2\r\n[B]\r\ny=3\r\n");
  const TIniFile::TEntries a = ini.ReadSection("a");
  // Keys that differ just in case are both returned, in file order and with their own spelling,
  // and the note between them is left out.
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[0], std::make_pair(QString("x"), QString("1")));
  EXPECT_EQ(a[1], std::make_pair(QString("X"), QString("2")));
  EXPECT_TRUE(ini.ReadSection("none").empty());
  ini.WriteSection("A", {{"k", "one\ntwo"}, {"k2", " padded "}});
  // The section moves to the end, values stay on one line, line ends follow
  // the file's.
  EXPECT_EQ(ini.ToBytes(), QByteArray("[B]\r\ny=3\r\n[A]\r\nk=one two\r\nk2=padded\r\n"));
  EXPECT_EQ(ini.ReadString("A", "K2", {}), QString("padded"));
}

TEST_F(IniFileFaultTest, ReplaceFileLeavesTheOldFileOnAnyFailure) {
  QTemporaryDir dir;
  const QString name = dir.filePath("a.ini");
  const QString temp = dir.filePath("a.~ini");
  TIniFile ini;
  ini.WriteInteger("S", "k", 1);
  ASSERT_TRUE(ini.ReplaceFile(name, temp));
  EXPECT_EQ(ReadAll(name), QByteArray("[S]\nk=1\n"));
  EXPECT_FALSE(QFile::exists(temp));
  // The new value differs from the saved one, so the checks below can tell an old file from one
  // that was replaced.
  ini.WriteInteger("S", "k", 2);
  const std::string tempName = QFile::encodeName(temp).toStdString();
  // The fault sits on the temporary name, since the copy is written and flushed there before it is
  // renamed over the real file. After any of these failures the old file must be whole and the
  // copy gone.
  for (const platform::TFileOp op : {platform::TFileOp::Write, platform::TFileOp::Flush, platform::TFileOp::Rename}) {
    platform::FileFaults::FailNext(tempName, op, platform::kErrorDiskFull);
    EXPECT_FALSE(ini.ReplaceFile(name, temp)) << static_cast<int>(op);
    platform::FileFaults::Reset();
    EXPECT_EQ(ReadAll(name), QByteArray("[S]\nk=1\n"));
    EXPECT_FALSE(QFile::exists(temp));
  }
  ASSERT_TRUE(ini.ReplaceFile(name, temp));
  EXPECT_EQ(ReadAll(name), QByteArray("[S]\nk=2\n"));
}

}  // namespace
}  // namespace zelvane
