// The quick-note and contact reports: which notes and lines print, the day
// headings, and the range the dialog starts the notes with.
#include <gtest/gtest.h>

#include "data/items/note_list.h"
#include "data/settings/program_settings.h"
#include "tests/ui/controls/qt_test_app.h"
#include "tests/ui/dialogs/print/print_test_support.h"
#include "ui/dialogs/print/contacts_report.h"
#include "ui/dialogs/print/notes_report.h"

namespace zelvane {
namespace {

using itemtest::At;
using itemtest::Day;

// Feeds small in-memory lists and contacts to the report code and compares what comes back, so no
// printer or dialog is needed. The note tests build a list with this helper, point a TPrintSources
// at it, and then either collect the notes directly or write the report to a fake target whose
// drawn words and positions can be read. The contact tests work one step earlier, on the label and
// value lines before they are laid out. The last test changes the shared program settings and has
// to put them back.
TNote* AddNote(TNoteList& list, double dateTime, const QString& content) {
  auto* note = new TNote(&list, content);
  note->DateTime = dateTime;
  list.Add(note);
  return note;
}

TEST(NotesReport, TheRangeStartsAtTheEarliestNoteWhateverTheOrder) {
  const QDate today(2024, 6, 1);
  EXPECT_EQ(NotesRangeDefaults(nullptr, today), std::make_pair(today, today));
  TNoteList notes;
  // An empty list gives the same answer as no list: today for both ends, so the date pickers have
  // a valid day to start with.
  EXPECT_EQ(NotesRangeDefaults(&notes, today), std::make_pair(today, today));
  // Newest first, as the list is with "SortNotesReverse".
  AddNote(notes, At(2024, 3, 9, 18), QStringLiteral("newest"));
  AddNote(notes, At(2024, 3, 5, 12), QStringLiteral("middle"));
  AddNote(notes, At(2024, 3, 1, 8), QStringLiteral("oldest"));
  // Both ends are found by looking at dates, not positions: the oldest note is last in the list
  // and still gives the start.
  EXPECT_EQ(NotesRangeDefaults(&notes, today), std::make_pair(QDate(2024, 3, 1), QDate(2024, 3, 9)));

  // So "Date range" at first prints every note.
  TPrintSources sources;
  sources.QuickNotes = &notes;
  TNoteChoices choices;
  choices.Which = TWhichNotes::DateRange;
  std::tie(choices.From, choices.To) = NotesRangeDefaults(&notes, today);
  // The newest note is from 18:00 on the last day of the range, so a count of 3 also proves that
  // the end date covers its whole day and not just its midnight.
  EXPECT_EQ(CollectNotes(sources, choices).size(), 3u);
}

TEST(NotesReport, SelectedIsTheNoteThePaneShows) {
  TNoteList notes;
  AddNote(notes, At(2024, 3, 1, 8), QStringLiteral("one"));
  const TNote* shown = AddNote(notes, At(2024, 3, 2, 8), QStringLiteral("two"));
  TPrintSources sources;
  sources.QuickNotes = &notes;
  TNoteChoices choices;
  choices.Which = TWhichNotes::Selected;
  // The pane shows a task's notes: no note is selected, nothing to print.
  EXPECT_TRUE(CollectNotes(sources, choices).empty());
  sources.NotesPaneNote = shown;
  // The vector holds pointers, so this demands the very note the pane shows, not another one with
  // equal text.
  EXPECT_EQ(CollectNotes(sources, choices), std::vector<const TNote*>{shown});
}

TEST(NotesReport, NotesOfOneDayShareTheirHeading) {
  test::TScopedFormats formats;
  TNoteList notes;
  AddNote(notes, At(2024, 3, 5, 8), QStringLiteral("first"));
  AddNote(notes, At(2024, 3, 5, 12, 30), QStringLiteral("{\\rtf1\\ansi second\\par}"));
  AddNote(notes, At(2024, 3, 5, 18), QStringLiteral("third"));
  AddNote(notes, At(2024, 3, 6, 9), QStringLiteral("next day"));
  TPrintSources sources;
  sources.QuickNotes = &notes;
  // The empty braces are default choices, and with them the notes of both days are printed.
  TQuickNotesReport report(sources, {});
  test::TFakeTarget target;
  test::WriteToFake(report, target);
  EXPECT_EQ(target.DocumentName, QStringLiteral("Zelvane - Notes"));
  const QStringList texts = test::TextsFrom(target, 0);
  // The fake target records text word by word, so the weekday with its comma is one entry. Three
  // notes fall on Tuesday 5 March 2024, and a count of 1 shows that the heading is not repeated
  // for them.
  EXPECT_EQ(texts.count(QStringLiteral("Tuesday,")), 1);
  EXPECT_EQ(texts.count(QStringLiteral("Wednesday,")), 1);
  // Time at M + 10 mm in bold, the text after it, rich text as plain.
  const test::TDrawn* time = target.Find(QStringLiteral("12:30"));
  const test::TDrawn* text = target.Find(QStringLiteral("second"));
  ASSERT_TRUE(time && text);
  // At 96 dots per inch the margin is 76 and 10 mm is 37.8, rounded to 38, so the time starts at
  // 114.
  EXPECT_EQ(time->X, 76 + 38);
  EXPECT_TRUE(time->Font.Bold);
  EXPECT_EQ(text->X, 76 + 57 + 5 * 10) << "M + 15 mm + the time's width in the regular font";
  EXPECT_EQ(text->Y, time->Y);
  EXPECT_FALSE(text->Font.Bold);
}

TEST(ContactsReport, LinesPrintWhenTheyHaveAValue) {
  test::TScopedFormats formats;
  const QStringList captions{QStringLiteral("Hobby"), QStringLiteral("U2"), QStringLiteral("U3"),
                             QStringLiteral("U4")};
  // Joins label and value with a bar so that an empty side still shows in the comparison.
  auto lines = [&](const TContact& contact) {
    QStringList shown;
    for (const TContactLine& line : ContactLines(contact, captions)) shown << line.Label + u'|' + line.Value;
    return shown;
  };
  TContact onlyName;
  onlyName.DisplayAs = QStringLiteral("Ann");
  // The assignee line prints even when its value is No, while DisplayAs alone adds no line.
  EXPECT_EQ(lines(onlyName), QStringList{QStringLiteral("Assignee: |No")});

  TContact secondAddressLine;
  secondAddressLine.PostAddr2 = QStringLiteral("Flat 2");
  // A second address line without a first still brings the address caption, with an empty value,
  // and then follows under an empty label.
  EXPECT_EQ(lines(secondAddressLine), (QStringList{QStringLiteral("Assignee: |No"),
                                                    QStringLiteral("Mailing address: |"), QStringLiteral("|Flat 2")}));

  TContact full;
  full.FirstName = QStringLiteral("Ann");
  full.Assignee = true;
  full.Birthdate = Day(1990, 7, 1);
  full.User1 = QStringLiteral("chess");
  full.Notes = QStringList{QStringLiteral("{\\rtf1\\ansi likes tea\\par}")};
  const QStringList shown = lines(full);
  // The birthday prints day first, so 1 July becomes 01/07/1990. The rich text note comes out as
  // plain text that ends in a line break.
  EXPECT_EQ(shown, (QStringList{QStringLiteral("First name: |Ann"), QStringLiteral("Assignee: |Yes"),
                                QStringLiteral("Birthday: |01/07/1990"), QStringLiteral("Hobby:|chess"),
                                QStringLiteral("Notes:|likes tea\r\n")}));
  EXPECT_TRUE(ContactLines(full, captions).back().Wrap);
}

TEST(ContactsReport, UserFieldCaptionsComeFromTheSettings) {
  const QString saved = Settings().Values().GetString(QStringLiteral("UserField1"));
  Settings().Values().SetValue(QStringLiteral("UserField1"), QStringLiteral("Hobby"));
  // EXPECT rather than ASSERT matters here: a failed check must still reach the line that restores
  // the setting for later tests.
  EXPECT_EQ(UserFieldCaptions().value(0), QStringLiteral("Hobby"));
  EXPECT_EQ(UserFieldCaptions().value(1), QStringLiteral("User Field 2"));
  Settings().Values().SetValue(QStringLiteral("UserField1"), saved);
}

}  // namespace
}  // namespace zelvane
