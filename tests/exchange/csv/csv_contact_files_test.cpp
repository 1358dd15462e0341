// Contact files in the layouts other programs write (fixtures/README.md),
// imported with the links a user makes between their columns and ours.
#include <gtest/gtest.h>

#include <filesystem>
#include <utility>

#include "exchange/csv/csv_field_links_model.h"
#include "exchange/csv/csv_import.h"
#include "platform/date_time.h"
#include "tests/exchange/exchange_test_support.h"

namespace zelvane {
namespace {

using TPairs = std::vector<std::pair<const char*, const char*>>;  // our caption, their column

// Runs a contact import with the links given as caption pairs in place of a user's choices, then
// reads the stored contacts back by column. Import finds a fixture by name and hands its path to
// ImportPath, which tests also call directly for files they write themselves. Each import adds to
// what the test's earlier ones stored, which the tests that import twice rely on.
class CsvContactFilesTest : public exchangetest::ExchangeFileTest {
 protected:
  // Imports a fixture as the dialog would, with the given links.
  void Import(const char* name, const TPairs& pairs) {
    // The path starts at the source directory, so the fixtures are found whatever directory the
    // test runs in.
    const std::filesystem::path path =
        std::filesystem::path(ZELVANE_SOURCE_DIR) / "tests/exchange/csv/fixtures" / name;
    ImportPath(QString::fromStdString(path.string()), pairs);
  }
  void ImportPath(const QString& path, const TPairs& pairs) {
    // The callback holds pairs by reference and stays in host after this method returns, so it is
    // good only for the import below; each call installs its own.
    host.editLinks = [&pairs](TCsvFieldLinksModel& model) {
      for (const auto& [ours, theirs] : pairs) {
        // Links are made by row number, so both captions are looked up first. An index stays -1 if
        // no row has the caption, and if several rows share it the last one wins.
        int internal = -1;
        int external = -1;
        for (int i = 0; i < model.InternalFields().rowCount(); ++i) {
          if (model.InternalFields().index(i).data().toString() == ours) internal = i;
        }
        for (int e = 0; e < model.ExternalFields().rowCount(); ++e) {
          if (model.ExternalFields().index(e).data().toString() == theirs) external = e;
        }
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this lambda must
        // return a bool. The message names the pair that was refused.
        EXPECT_TRUE(model.AddLink(internal, external)) << ours << " = " << theirs;
      }
      return true;
    };
    // A failed ASSERT leaves only this helper; the calling test goes on to its next line.
    ASSERT_TRUE(ImportCSVFile(TCsvImportMode::Contacts, path, appointments));
  }
  // Ordering by ID keeps the results of separate calls in step: index 1 is the same contact in
  // every column. The column name goes into the SQL text unquoted, so it must be a plain field
  // name.
  std::vector<std::string> Rows(const char* column) {
    return Column(std::string("SELECT ") + column + " FROM TContact ORDER BY ID", column);
  }
};

TEST_F(CsvContactFilesTest, OutlookExport) {
  Import("outlook_contacts.csv", {{"First Name", "First Name"},
                                  {"Middle Name", "Middle Name"},
                                  {"Last Name", "Last Name"},
                                  {"Company", "Company"},
                                  {"Job Title", "Job Title"},
                                  {"Email", "E-mail Address"},
                                  {"Phone Work", "Business Phone"},
                                  {"Phone Mobile", "Mobile Phone"},
                                  {"Phone Home", "Home Phone"},
                                  {"Fax", "Business Fax"},
                                  {"City", "Business City"},
                                  {"ZIP", "Business Postal Code"},
                                  {"Country", "Business Country/Region"},
                                  {"Birthdate", "Birthday"},
                                  {"Web", "Web Page"},
                                  {"User1", "User 1"},
                                  {"Notes", "Notes"}});
  EXPECT_EQ(Count("TContact"), 3);
  // Expected text is in Windows-1252 bytes, where \xFC is the u with two dots, and a field without
  // a value reads as "NULL".
  EXPECT_EQ(Rows("LastName"), (std::vector<std::string>{"O'Brien", "M\xFCller", "NULL"}));
  EXPECT_EQ(Rows("Company"), (std::vector<std::string>{"O'Brien & Sons, Ltd.", "M\xFCller GmbH", "NULL"}));
  // Initials are not among the links, so the import makes them from the names: three letters with
  // a middle name, one when only the first name is there.
  EXPECT_EQ(Rows("Initials"), (std::vector<std::string>{"SO", "RZM", "P"}));
  // DisplayAs is not linked either and is built as last name, comma, first name; the comma stays
  // when the last name is missing, as in ", Pat". The literal is split after \xE9 because the
  // following "e" would otherwise be read as another hex digit.
  EXPECT_EQ(Rows("DisplayAs"), (std::vector<std::string>{"O'Brien, Se\xE1n", "M\xFCller, Ren\xE9" "e", ", Pat"}));
  EXPECT_EQ(Rows("Email")[0], "sean.obrien@example.ie");
  EXPECT_EQ(Rows("PhoneMobile")[0], "+353 87 555 0199");
  EXPECT_EQ(Rows("Fax")[1], "+49 221 555 0102");
  EXPECT_EQ(Rows("City")[1], "K\xF6ln");
  EXPECT_EQ(Rows("User1")[1], "Account 4711");
  // "4/12/1975" is a date in English settings; "0/0/00" is none, day 0.
  EXPECT_EQ(Rows("Birthdate"), (std::vector<std::string>{"4/12/1975", "12/30/1899", "12/30/1899"}));
  EXPECT_EQ(Rows("Notes")[0], "Met at the \"Harbour\" fair.\r\nPrefers calls after 10 a.m.\r\n");
}

TEST_F(CsvContactFilesTest, GoogleExportInTheUsersIsoDates) {
  // These settings must be in force before the import, which reads the birthday by them, and still
  // be so when Rows turns the stored date into text, hence "1980-03-04" below.
  platform::TFormatSettings iso = platform::DefaultFormatSettings();
  iso.ShortDateFormat = "yyyy-MM-dd";
  iso.DateSeparator = '-';
  platform::ScopedFormatSettings scoped(iso);
  Import("google_contacts.csv", {{"First Name", "Given Name"},
                                 {"Last Name", "Family Name"},
                                 {"Display As", "Name"},
                                 {"Email", "E-mail 1 - Value"},
                                 {"Phone Mobile", "Phone 1 - Value"},
                                 {"Phone Work", "Phone 2 - Value"},
                                 {"Postal Addr1", "Address 1 - Street"},
                                 {"City", "Address 1 - City"},
                                 {"ZIP", "Address 1 - Postal Code"},
                                 {"Country", "Address 1 - Country"},
                                 {"Company", "Organization 1 - Name"},
                                 {"Job Title", "Organization 1 - Title"},
                                 {"Web", "Website 1 - Value"},
                                 {"Birthdate", "Birthday"},
                                 {"Notes", "Address 1 - Formatted"}});
  EXPECT_EQ(Count("TContact"), 2);
  QStringList names;
  // Rows goes through 8-bit text, which cannot hold Greek, so the names are read here as wide
  // strings.
  vsx::TVSXQuery query(nullptr);
  query.SetDatabaseName("DB");
  query.SetSQLText("SELECT FirstName, City, DisplayAs FROM TContact ORDER BY ID");
  query.Open();
  for (; !query.Eof(); query.Next()) {
    names << QString::fromStdU16String(query.FieldByName("FirstName")->GetAsWideString()) + "|" +
                 QString::fromStdU16String(query.FieldByName("City")->GetAsWideString()) + "|" +
                 QString::fromStdU16String(query.FieldByName("DisplayAs")->GetAsWideString());
  }
  // Nothing between the bars means the second contact has no city. DisplayAs is linked in this
  // test, so it keeps the file's "Ann Lee" instead of being built as "Lee, Ann".
  EXPECT_EQ(names, (QStringList{QString::fromUtf8("Γιώργος|Αθήνα|Γιώργος Παπαδόπουλος"), "Ann||Ann Lee"}));
  EXPECT_EQ(Rows("Initials"), (std::vector<std::string>{"??", "AL"}));  // Greek letters, in an 8-bit SELECT
  EXPECT_EQ(Rows("Birthdate")[0], "1980-03-04");
  EXPECT_EQ(Rows("Company"), (std::vector<std::string>{"Acme, Inc.", "Lee & Co"}));
  // The address over three lines is notes the column holds as rich text.
  EXPECT_EQ(Rows("Notes")[0].rfind("{\\rtf", 0), 0u);
}

TEST_F(CsvContactFilesTest, ThunderbirdExportWithItsTrailingCommas) {
  Import("thunderbird_contacts.csv", {{"First Name", "First Name"},
                                      {"Last Name", "Last Name"},
                                      {"Display As", "Display Name"},
                                      {"Email", "Primary Email"},
                                      {"Phone Work", "Work Phone"},
                                      {"Phone Mobile", "Mobile Number"},
                                      {"City", "Work City"},
                                      {"Company", "Organization"},
                                      {"User1", "Custom 1"},
                                      {"Notes", "Notes"}});
  EXPECT_EQ(Count("TContact"), 2);
  EXPECT_EQ(Rows("DisplayAs"), (std::vector<std::string>{"Bruno Mertens", "Chlo\xE9 Durand"}));
  // The comma inside the company name must not split the field, or every later column would shift
  // by one.
  EXPECT_EQ(Rows("Company"), (std::vector<std::string>{"Mertens, Bruno & Partners", "NULL"}));
  EXPECT_EQ(Rows("User1"), (std::vector<std::string>{"VIP", "NULL"}));
  EXPECT_EQ(Rows("Notes")[0], "Speaks French, Dutch\r\nand German\r\n");
  // Importing the same file again finds the contacts by their names.
  Import("thunderbird_contacts.csv", {{"First Name", "First Name"}, {"Last Name", "Last Name"}, {"Web", "Web Page 1"}});
  // Two, not four: with no UID linked, the names alone lead back to the stored contacts.
  EXPECT_EQ(Count("TContact"), 2);
}

// Address programs write UIDs longer than the 150 Windows-1252 characters
// the data file keeps, or in other scripts; imported again, such contacts
// are updated, not made twice, and a UID that fits stays as it is.
TEST_F(CsvContactFilesTest, LongAndNonLatinUidsMatchAgainOnTheNextImport) {
  // 9 characters of prefix and 200 of "b" make 209, well over the 150 that are kept.
  const std::string longUid = "urn:uuid:" + std::string(200, 'b');
  // The second UID starts with two Japanese characters in UTF-8, which Windows-1252 cannot hold;
  // the third is short and plain, the case that must pass through unchanged.
  WriteFile("uids.csv", "UID,First Name,Last Name\r\n" + longUid +
                            ",Long,One\r\n\xE6\x97\xA5\xE6\x9C\xAC-7@example.jp,Nihon,Two\r\nplain-3,Plain,Three\r\n");
  const TPairs links = {{"UID", "UID"}, {"First Name", "First Name"}, {"Last Name", "Last Name"}};
  ImportPath(Path("uids.csv"), links);
  ASSERT_EQ(Count("TContact"), 3);
  // Kept for comparison with the UIDs found after the second import.
  const std::vector<std::string> first = Rows("UID");
  EXPECT_LE(first[0].size(), 150u);
  // rfind with position 0 looks only at the start of the text, so this checks that the shortened
  // UID still begins as the long one did.
  EXPECT_EQ(first[0].rfind("urn:uuid:bbb", 0), 0u);
  EXPECT_NE(first[0], first[1]);
  EXPECT_EQ(first[2], "plain-3");

  // The same UIDs come with other last names in the first two rows, so those contacts can no
  // longer be found by full name and only the UID can match them.
  WriteFile("uids.csv", "UID,First Name,Last Name\r\n" + longUid +
                            ",Long,Renamed\r\n\xE6\x97\xA5\xE6\x9C\xAC-7@example.jp,Nihon,Again\r\nplain-3,Plain,Three\r\n");
  ImportPath(Path("uids.csv"), links);
  EXPECT_EQ(Count("TContact"), 3);
  // The stored forms must come out the same on each import; a UID shortened differently the second
  // time would find no match and add a contact.
  EXPECT_EQ(Rows("UID"), first);
  // The new last names show that the matched contacts were updated, not just skipped.
  EXPECT_EQ(Rows("LastName"), (std::vector<std::string>{"Renamed", "Again", "Three"}));
}

}  // namespace
}  // namespace zelvane
