// CSV files as other programs write them, through ImportCSVFile (the command
// the window runs, links made by "Auto-connect"): a semicolon-separated file
// with a byte-order mark and a multi-line quoted field, a Windows-1252 file
// with LF line ends, very many columns; and files that are no CSV or hold a
// record the organiser refuses, which are refused naming the file and the
// line with the data file as it was.
#include <gtest/gtest.h>

#include <filesystem>

#include "data/shared/clock.h"
#include "exchange/csv/csv_error.h"
#include "exchange/csv/csv_fields.h"
#include "exchange/csv/csv_import.h"
#include "tests/exchange/exchange_test_support.h"

namespace zelvane {
namespace {

class CsvRealWorldTest : public exchangetest::ExchangeFileTest {
 protected:
  bool ImportFixture(const char* name) {
    const std::filesystem::path path = std::filesystem::path(ZELVANE_SOURCE_DIR) / "tests/exchange/csv/fixtures" / name;
    return ImportCSVFile(TCsvImportMode::Todo, QString::fromStdString(path.string()), appointments);
  }
  bool ImportBytes(const std::string& bytes) {
    WriteFile("in.csv", bytes);
    return ImportCSVFile(TCsvImportMode::Todo, Path("in.csv"), appointments);
  }
  TAppointment& Item(int index) { return *appointments.GetItem(index); }

  TScopedClock clock{At(2024, 3, 4) + 9.25 / 24};
};

TEST(CsvSeparatorTest, TheHeaderLineDecides) {
  struct Case {
    const char* header;
    char separator;
  };
  const Case cases[] = {
      {"Description,Priority", ','},  {"Description;Priority", ';'},  {"Description\tPriority", '\t'},
      {"\"A;B\",C", ','},             {"\"A,B\";C", ';'},             {"Description", ','},
      {"A;B,C", ','},  // a comma outside quotes always wins
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CsvSeparatorOf(QString::fromLatin1(c.header)), QLatin1Char(c.separator)) << c.header;
  }
  EXPECT_EQ(SplitCsvFields(u"\"a;b\";;c;", QLatin1Char(';')), (QStringList{"a;b", "", "c", ""}));
}

TEST_F(CsvRealWorldTest, ASemicolonFileWithAMarkAndAFieldOverTwoLinesLandsFieldByField) {
  ASSERT_TRUE(ImportFixture("semicolon_tasks_with_mark.csv"));
  ASSERT_EQ(appointments.Count(), 3);
  const TAppointment& offer = Item(0);
  EXPECT_TRUE(offer.IsATask);
  EXPECT_EQ(offer.Description, QString::fromUtf8("Angebot f\xC3\xBCr M\xC3\xBCller"));
  EXPECT_EQ(offer.Priority, kPriorityHighest);
  EXPECT_EQ(offer.BeginDate, At(2024, 3, 8));
  EXPECT_EQ(offer.Completed, 50);
  EXPECT_EQ(offer.Duration, 90);
  EXPECT_EQ(offer.Notes.join(QLatin1Char('|')), "Erste Zeile|zweite mit \"Zitat\"; und Semikolon");
  const TAppointment& report = Item(1);
  EXPECT_EQ(report.Description, "Bericht; Teil 2");
  EXPECT_EQ(report.Priority, kPriorityLowest);
  EXPECT_EQ(report.BeginDate, 0);
  EXPECT_EQ(report.Completed, 100);
  EXPECT_EQ(report.Duration, 45);
  EXPECT_EQ(Item(2).Description, "Ohne Rest");
  EXPECT_EQ(Item(2).Priority, kPriorityMedium);
  // Committed: a list loaded afresh from the file holds the same.
  TAppointmentList fresh;
  ReloadFromFile(fresh);
  ASSERT_EQ(fresh.Count(), 3);
  EXPECT_EQ(fresh.GetItem(0)->Description, offer.Description);
}

// A spreadsheet's "sep=" line names the separator before the column names;
// errors still name the file's own line numbers.
TEST_F(CsvRealWorldTest, ASeparatorLineBeforeTheHeaderNamesTheSeparator) {
  ASSERT_TRUE(ImportBytes("sep=|\r\nDescription|Priority\r\nA, with comma|Low\r\n"));
  ASSERT_EQ(appointments.Count(), 1);
  EXPECT_EQ(Item(0).Description, "A, with comma");
  EXPECT_EQ(Item(0).Priority, kPriorityLowest);
  EXPECT_EQ(host.calls.filter("progress").value(0), "progress Import Importing... 1 1");
  try {
    ImportBytes("SEP=;\r\nDescription;Color\r\nB;1\r\nC;99999999999\r\n");
    ADD_FAILURE() << "imported";
  } catch (const ECsvError& error) {
    EXPECT_NE(std::string(error.what()).find("(Line 4)"), std::string::npos) << error.what();
  }
  EXPECT_EQ(appointments.Count(), 1);
}

// A double quote that never closes takes the rest of the file into its
// record, as the format reads it; the user is told from where.
TEST_F(CsvRealWorldTest, AQuoteThatNeverClosesIsReadAsTheFormatSaysAndTheUserIsTold) {
  ASSERT_TRUE(ImportBytes("Description,Notes\r\nFirst,fine\r\nA,\"never closed\r\nB,x\r\nC,y\r\n"));
  ASSERT_EQ(appointments.Count(), 2);
  EXPECT_EQ(Item(1).Notes, (QStringList{"never closed", "B,x", "C,y"}));
  EXPECT_EQ(host.calls.last(),
            "info: \"" + Path("in.csv") +
                "\": the double quote opened in the record on line 3 never closes, so the lines from there to the end "
                "of the file (line 5) were read as that one record");
  // A quoted field over lines that does close says nothing.
  host.calls.clear();
  ASSERT_TRUE(ImportBytes("Description,Notes\r\nD,\"two\r\nlines\"\r\n"));
  EXPECT_TRUE(host.calls.filter("never closes").isEmpty());
}

TEST_F(CsvRealWorldTest, Windows1252WithLfAndVeryManyColumns) {
  ASSERT_TRUE(ImportBytes("Description,Notes\nCaf\xE9,na\xEFve \x80 5\n"));
  ASSERT_EQ(appointments.Count(), 1);
  EXPECT_EQ(Item(0).Description, QString::fromUtf8("Caf\xC3\xA9"));
  EXPECT_EQ(Item(0).Notes, QStringList{QString::fromUtf8("na\xC3\xAFve \xE2\x82\xAC 5")});
  ASSERT_TRUE(ImportBytes("Description" + std::string(50000, ',') + "Priority\r\nWide" + std::string(50000, ',') +
                          "Low\r\n"));
  ASSERT_EQ(appointments.Count(), 2);
  EXPECT_EQ(Item(1).Description, "Wide");
  EXPECT_EQ(Item(1).Priority, kPriorityLowest);
}

TEST_F(CsvRealWorldTest, AContactsIsoBirthdayLandsWhateverTheUsersDateFormat) {
  WriteFile("contacts.csv", "First Name;Last Name;Birthdate;Remind On Birthday\nAnn;Lee;1980-03-04;TRUE\nBo;Ek;;\n");
  ASSERT_TRUE(ImportCSVFile(TCsvImportMode::Contacts, Path("contacts.csv"), appointments));
  EXPECT_EQ(Column("SELECT Birthdate FROM TContact ORDER BY ID", "Birthdate"),
            (std::vector<std::string>{"3/4/1980", "12/30/1899"}));  // none is day 0
  EXPECT_EQ(Column("SELECT DisplayAs FROM TContact ORDER BY ID", "DisplayAs"),
            (std::vector<std::string>{"Lee, Ann", "Ek, Bo"}));
}

TEST_F(CsvRealWorldTest, FilesThatAreNoCsvOrHoldARefusedRecordAreRefusedNamingFileAndLine) {
  ASSERT_TRUE(ImportBytes("Description\r\nKept\r\n"));
  struct Case {
    const char* name;
    std::string bytes;
    const char* says;
  };
  const Case cases[] = {
      {"binary", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "is not a text file (line 3 holds a NUL character)"},
      {"UTF-16 without its mark", std::string("D\0e\0s\0c\0\r\0\n\0x\0", 14), "is not a text file (line 1 holds"},
      {"a number too large", "Description,Color\r\nA,1\r\nB,99999999999\r\n", "(Line 3)"},
      {"a parent no record has", "Description,Subtask Of\r\nA,0\r\nB,7\r\n", "(Line 3)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      ImportBytes(c.bytes);
      ADD_FAILURE() << "imported";
    } catch (const ECsvError& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find("in.csv\""), std::string::npos) << message;
      EXPECT_NE(message.find(c.says), std::string::npos) << message;
    }
    ASSERT_EQ(appointments.Count(), 1);
    EXPECT_EQ(Count("TTask"), 1);
    TAppointmentList fresh;
    ReloadFromFile(fresh);
    ASSERT_EQ(fresh.Count(), 1);
    EXPECT_EQ(fresh.GetItem(0)->Description, "Kept");
  }
}

}  // namespace
}  // namespace zelvane
