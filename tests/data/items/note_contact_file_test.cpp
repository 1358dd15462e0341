// Quick notes and contacts on a real data file made through the data module.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "data/items/appointment.h"
#include "data/items/contact.h"
#include "data/items/note_list.h"
#include "data/settings/program_settings.h"
#include "engine/sql/components/query.h"
#include "platform/date_time.h"
#include "tests/data/items/item_file_fixture.h"
#include "tests/data/items/item_fixtures.h"

namespace zelvane::itemtest {
namespace {

class NoteFileTest : public ItemFileTest {};

// Follows one note through insert, edit, reload and delete. The first save adds the row and sets
// the ID; the second finds an ID already set and edits that row.
TEST_F(NoteFileTest, ANewNoteGetsARowWithAUidAndLaterSavesEditIt) {
  TNoteList notes;
  auto* note = new TNote(&notes, QStringLiteral("{\\rtf1 Einkauf: Äpfel}"));
  note->DateTime = At(2024, 6, 1, 14, 30);
  // The note has no row until this save, which also gives it the ID that FindByID looks up below.
  note->SaveToDataset(*dm->Q_Note);
  notes.Add(note);
  ASSERT_NE(note->ID(), 0);
  EXPECT_EQ(notes.FindByID(note->ID()), note);
  const auto uid = Column("SELECT UID FROM TNote", "UID");
  ASSERT_EQ(uid.size(), 1u);
  // A UID is 32 lower-case hexadecimal digits, without braces or dashes.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(QString::fromStdString(uid[0])).hasMatch());
  note->Content = QStringLiteral("changed");
  note->SaveToDataset(*dm->Q_Note);
  EXPECT_EQ(Count("TNote"), 1);
  // One row with an unchanged UID shows that the second save neither inserted a row nor made a new
  // UID.
  EXPECT_EQ(Column("SELECT UID FROM TNote", "UID"), uid);

  TNoteList loaded;
  // The query is read again so that the second list is built from the file's rows and owes nothing
  // to the first list's objects.
  dm->Q_Note->Refresh();
  loaded.LoadFromDataset(*dm->Q_Note);
  ASSERT_EQ(loaded.Count(), 1);
  EXPECT_EQ(loaded[0]->Content, QStringLiteral("changed"));
  // Times count in days, so 1e-8 allows a difference of just under a millisecond (1e-8 * 86400 s =
  // 0.86 ms).
  EXPECT_NEAR(loaded[0]->DateTime, At(2024, 6, 1, 14, 30), 1e-8);
  EXPECT_EQ(loaded.FindByID(note->ID()), loaded[0]);

  // Deleting takes the note out of the list but keeps its row, which is only marked in the Deleted
  // column.
  loaded.DeleteNote(loaded[0]);
  EXPECT_EQ(loaded.Count(), 0);
  EXPECT_EQ(Count("TNote", "Deleted"), 1);
}

TEST_F(NoteFileTest, NotesSortByDateEitherWay) {
  TNoteList notes;
  // Added as 3, 1 and 2 January, so neither order is the one the notes start in. Ascending must
  // put times[1] first and times[0] last, and the reversed sort swaps those ends.
  const double times[] = {At(2024, 1, 3, 0), At(2024, 1, 1, 0), At(2024, 1, 2, 0)};
  for (double t : times) {
    auto* note = new TNote(&notes, QString::number(t));
    note->DateTime = t;
    notes.Add(note);
  }
  // SortByDate takes no argument for the direction; it follows this program-wide setting, which
  // therefore has to be set before each sort.
  Settings().Values().SetValue(QStringLiteral("SortNotesReverse"), false);
  notes.SortByDate();
  EXPECT_EQ(notes[0]->DateTime, times[1]);
  EXPECT_EQ(notes[2]->DateTime, times[0]);
  Settings().Values().SetValue(QStringLiteral("SortNotesReverse"), true);
  notes.SortByDate();
  EXPECT_EQ(notes[0]->DateTime, times[0]);
  EXPECT_EQ(notes[2]->DateTime, times[1]);
}

class ContactFileTest : public ItemFileTest {};

// Fills the contact with distinct values, many of them outside ASCII, so that a mixed-up column or
// a lost character shows in the comparison after the reload.
TEST_F(ContactFileTest, EveryFieldOfAContactComesBackAndTheSaveStampsLastChanged) {
  TContact contact;
  contact.Assignee = true;
  contact.FirstName = QStringLiteral("Željka");
  contact.MiddleName = QStringLiteral("Σ");
  contact.LastName = QStringLiteral("Ørsted");
  contact.Initials = QStringLiteral("ŽØ");
  contact.DisplayAs = QStringLiteral("Ørsted, Željka 日本");
  contact.Email = QStringLiteral("z@example.org");
  contact.Web = QStringLiteral("https://example.org");
  contact.PhoneHome = QStringLiteral("+1 1");
  contact.PhoneWork = QStringLiteral("+1 2");
  contact.PhoneMobile = QStringLiteral("+1 3");
  contact.Fax = QStringLiteral("+1 4");
  contact.PostAddr1 = QStringLiteral("Straße 1");
  contact.PostAddr2 = QStringLiteral("Hof");
  contact.City = QStringLiteral("Zürich");
  contact.Zip = QStringLiteral("8001");
  contact.Country = QStringLiteral("Schweiz");
  contact.Birthdate = Day(1980, 2, 29);
  contact.RemindOnBirthday = true;
  contact.User1 = QStringLiteral("u1");
  contact.User2 = QStringLiteral("u2");
  contact.User3 = QStringLiteral("u3");
  contact.User4 = QStringLiteral("u4");
  contact.Notes = QStringList{QStringLiteral("{\\rtf1 note}")};
  // An old date, so that a save which failed to stamp the contact would be noticed below.
  contact.LastChanged = Day(2000, 1, 1);
  contact.Company = QStringLiteral("Firma");
  contact.JobTitle = QStringLiteral("Chefin");
  contact.State = QStringLiteral("ZH");
  int scrolls = 0;
  // Counts the scroll events during the save: a handler set on the query must not be called while
  // the contact is being written.
  dm->Q_Contact->AfterScroll = [&](platform::TDataSet&) { ++scrolls; };
  const double before = platform::Now();
  contact.SaveToDataset(*dm->Q_Contact);
  EXPECT_EQ(scrolls, 0);
  ASSERT_NE(contact.ID, 0);
  // One second of slack, since 1.0 / 86400 of a day is one second.
  EXPECT_GE(contact.LastChanged, before - 1.0 / 86400);
  // The handler refers to a local variable, and the calls below move the cursor, so it is taken
  // off as soon as the count is checked.
  dm->Q_Contact->AfterScroll = nullptr;

  dm->Q_Contact->Refresh();
  ASSERT_TRUE(dm->Q_Contact->Locate("ID", platform::VarFromInteger(contact.ID), 0));
  TContact back;
  // Only the ID is given before the load; everything compared below has to come from the row.
  back.ID = contact.ID;
  dm->Q_Contact->First();
  back.LoadFromDataset(*dm->Q_Contact, true);
  EXPECT_EQ(back.UID, contact.UID);
  EXPECT_TRUE(back.Assignee);
  // Pointers to members let one loop compare all the text fields. A new text field of TContact has
  // to be added here as well as to the values above.
  for (auto member : {&TContact::FirstName, &TContact::MiddleName, &TContact::LastName, &TContact::Initials,
                      &TContact::DisplayAs, &TContact::Email, &TContact::Web, &TContact::PhoneHome,
                      &TContact::PhoneWork, &TContact::PhoneMobile, &TContact::Fax, &TContact::PostAddr1,
                      &TContact::PostAddr2, &TContact::City, &TContact::Zip, &TContact::Country, &TContact::User1,
                      &TContact::User2, &TContact::User3, &TContact::User4, &TContact::Company,
                      &TContact::JobTitle, &TContact::State}) {
    EXPECT_EQ(back.*member, contact.*member);
  }
  // A date without a time is a whole number of days and is compared exactly, while LastChanged has
  // a time of day and gets a tolerance.
  EXPECT_EQ(back.Birthdate, Day(1980, 2, 29));
  EXPECT_TRUE(back.RemindOnBirthday);
  EXPECT_EQ(back.Notes, contact.Notes);
  EXPECT_NEAR(back.LastChanged, contact.LastChanged, 1e-8);

  // Saving again edits the same row.
  back.City = QStringLiteral("Bern");
  back.SaveToDataset(*dm->Q_Contact);
  EXPECT_EQ(back.ID, contact.ID);
  EXPECT_EQ(Count("TContact"), 1);
}

// The rows are inserted as Bravo, Alpha, Charlie but load in alphabetical order, which is the
// order of the query. Bravo also covers a NULL in Notes, which must load as an empty list.
TEST_F(ContactFileTest, NullNotesLoadEmptyAndAListKeepsTheQueryOrder) {
  Exec("INSERT INTO TContact (DisplayAs, Notes) VALUES ('Bravo', NULL)");
  Exec("INSERT INTO TContact (DisplayAs) VALUES ('Alpha')");
  Exec("INSERT INTO TContact (DisplayAs) VALUES ('Charlie')");
  dm->Q_Contact->Refresh();
  TContactList contacts;
  contacts.LoadFromDataset(*dm->Q_Contact);
  ASSERT_EQ(contacts.Count(), 3);
  EXPECT_EQ(contacts[0]->DisplayAs, QStringLiteral("Alpha"));
  EXPECT_EQ(contacts[1]->DisplayAs, QStringLiteral("Bravo"));
  EXPECT_EQ(contacts[2]->DisplayAs, QStringLiteral("Charlie"));
  EXPECT_TRUE(contacts[1]->Notes.isEmpty());
  // The INSERT gave no UID, yet the loaded contact has one of full length.
  EXPECT_EQ(contacts[1]->UID.size(), 32);
}

// Only the contact editor holds its fields to the columns' lengths: any other
// caller that saves a longer text gets an error naming it, and neither the
// row nor the text is cut.
TEST_F(ContactFileTest, ATextLongerThanItsColumnIsRefusedWholeAndTheRowKept) {
  TContact contact;
  contact.LastName = QStringLiteral("Keeps");
  contact.SaveToDataset(*dm->Q_Contact);
  ASSERT_NE(contact.ID, 0);
  struct TCase {
    QString TContact::*member;
    int length;  // the column's
  };
  for (const TCase c : {TCase{&TContact::FirstName, 50}, TCase{&TContact::Initials, 3},
                        TCase{&TContact::DisplayAs, 100}, TCase{&TContact::Email, 50}, TCase{&TContact::State, 30}}) {
    SCOPED_TRACE(c.length);
    // The copy keeps the saved contact's ID, so each case edits the same row and the count at the
    // end stays 1.
    TContact changed = contact;
    changed.*c.member = QString(c.length, QLatin1Char('x'));
    changed.SaveToDataset(*dm->Q_Contact);  // exactly the column's length fits
    // One character too many. The added letter takes two bytes in UTF-8 but counts as one
    // character: for Initials, "xxx" fits and "yyyü", with four, is refused.
    changed.*c.member = QString(c.length, QLatin1Char('y')) + QStringLiteral("ü");
    try {
      changed.SaveToDataset(*dm->Q_Contact);
      ADD_FAILURE() << "a text one longer than its column was saved";
    } catch (const EItemError& error) {
      EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("longer than the %1 characters").arg(c.length)))
          << error.what();
    }
    // The refused save must not leave the query in an edit state, because the load below and the
    // next case use the same query.
    EXPECT_EQ(dm->Q_Contact->State(), platform::dsBrowse);
    TContact back;
    back.ID = contact.ID;
    back.LoadFromDataset(*dm->Q_Contact, true);
    // The row still holds the x text of the save that fitted, not a shortened y text.
    EXPECT_EQ(back.*c.member, QString(c.length, QLatin1Char('x')));
  }
  EXPECT_EQ(Count("TContact"), 1);
}

}  // namespace
}  // namespace zelvane::itemtest
