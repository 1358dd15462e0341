// The lines of the quick-notes combo: day headings and note lines.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>

#include "data/items/note.h"
#include "data/items/note_list.h"
#include "data/notes/quick_notes_model.h"
#include "data/shared/date_captions.h"
#include "data/settings/program_settings.h"
#include "data/settings/registry_center.h"
#include "data/shared/clock.h"
#include "tests/data/items/item_fixtures.h"

namespace zelvane {
namespace {

using itemtest::At;

// Runs a TQuickNotesModel over a TNoteList and checks which rows are headings, which note each row
// gives and how its text reads. The model has rows once SetNotes and then Fill have run; a changed
// sort setting shows after another Fill, and an edited note after NoteChanged.
class QuickNotesModelTest : public ::testing::Test {
 protected:
  void SetUp() override { SetSettings(&settings); }
  // The settings are a member of the fixture, so the global pointer is cleared before they are
  // destroyed.
  void TearDown() override { SetSettings(nullptr); }

  TNote* Add(double at, const QString& content) {
    auto* note = new TNote(&notes, content);
    note->DateTime = at;
    notes.Add(note);
    return note;
  }

  TRegistryCenter settings;
  TNoteList notes;
};

TEST_F(QuickNotesModelTest, ThreeNotesOnTwoDaysGiveFiveLinesWithTwoHeadings) {
  // Holds the time at noon on 11 May 2024, so that 10 May reads "Yesterday" whenever the test
  // runs.
  TScopedClock clock(At(2024, 5, 11, 12));
  settings.Values().SetValue("SortNotesReverse", false);
  TNote* morning = Add(At(2024, 5, 11, 9), "{\\rtf1 Morning\\par second line\\par}");
  TNote* yesterday = Add(At(2024, 5, 10, 18), "Shopping");
  TNote* evening = Add(At(2024, 5, 11, 20, 15), "Call Ann");
  TQuickNotesModel model;
  // Watches the model's signals and indexes through both fills; in Warning mode it logs a problem
  // instead of failing the test.
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
  model.SetNotes(&notes);
  model.Fill();

  ASSERT_EQ(model.rowCount(), 5);
  const bool headings[] = {true, false, true, false, false};
  // Notes were added as morning, yesterday, evening, so this order comes from sorting by date, not
  // from insertion.
  const TNote* expected[] = {nullptr, yesterday, nullptr, morning, evening};
  for (int row = 0; row < 5; ++row) {
    EXPECT_EQ(model.IsHeading(row), headings[row]) << row;
    EXPECT_EQ(model.NoteAt(row), expected[row]) << row;
  }
  EXPECT_EQ(model.index(0).data().toString(), "Yesterday");
  EXPECT_EQ(model.index(2).data().toString(), "Today");
  // Line breaks become blanks.
  EXPECT_EQ(model.index(3).data().toString().trimmed(), "Morning second line");
  EXPECT_EQ(model.index(1).data().toString().trimmed(), "Shopping");
  EXPECT_EQ(model.index(4).data(TQuickNotesModel::TimeRole).toString(),
            FormatTimeText(QTime(20, 15)));
  EXPECT_EQ(model.RowOf(evening), 4);
  // Heading rows give a null note from NoteAt, yet looking up null must not find one of them.
  EXPECT_EQ(model.RowOf(nullptr), -1);

  // Newest first: today's notes, then yesterday's.
  settings.Values().SetValue("SortNotesReverse", true);
  model.Fill();
  EXPECT_EQ(model.NoteAt(1), evening);
  EXPECT_EQ(model.NoteAt(2), morning);
  EXPECT_TRUE(model.IsHeading(3));
  EXPECT_EQ(model.NoteAt(4), yesterday);
}

TEST_F(QuickNotesModelTest, ANoteLineIsWorkedOutAgainOnlyWhenTheNoteChanged) {
  TNote* note = Add(At(2024, 1, 1, 8), "first");
  TQuickNotesModel model;
  model.SetNotes(&notes);
  model.Fill();
  EXPECT_EQ(model.index(1).data().toString().trimmed(), "first");
  note->Content = "second";
  // The line worked out by the first read is kept, so the edit stays hidden until NoteChanged.
  EXPECT_EQ(model.index(1).data().toString().trimmed(), "first");
  int changes = 0;
  QObject::connect(&model, &QAbstractItemModel::dataChanged, [&] { ++changes; });
  model.NoteChanged(note);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(model.index(1).data().toString().trimmed(), "second");
}

TEST_F(QuickNotesModelTest, AnEmptyListOrNoListGivesNoLines) {
  TQuickNotesModel model;
  model.Fill();
  EXPECT_EQ(model.rowCount(), 0);
  model.SetNotes(&notes);
  model.Fill();
  EXPECT_EQ(model.rowCount(), 0);
  // Row 0 does not exist here, so both calls must accept a row outside the list.
  EXPECT_EQ(model.NoteAt(0), nullptr);
  EXPECT_FALSE(model.IsHeading(0));
}

}  // namespace
}  // namespace zelvane
