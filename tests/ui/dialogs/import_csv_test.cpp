// The CSV import's field-link dialog as a person uses it: rows clicked in the
// field lists, "Add link", "Auto-connect" and "Remove link" clicked, Enter and
// Escape; what the lists draw (a linked field struck through in silver, a link
// row as caption = column); nothing cut off at the shortest and longest texts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include "exchange/csv/csv_field_links_model.h"
#include "tests/ui/controls/layout_check.h"
#include "tests/ui/controls/qt_test_app.h"
#include "tests/ui/controls/stress_languages.h"
#include "ui/controls/help_topic.h"
#include "ui/controls/themed_button.h"
#include "ui/dialogs/import_csv.h"

namespace zelvane {
namespace {

// The header of a to-do export: every column but "ID" names an internal field.
const QStringList kTodoColumns = {
    "ID",         "UID",          "Description",   "TaskOrder",         "Priority",   "Created",
    "Color",      "By day",       "Completed",     "Completed Date",    "Duration",   "Reminder On/Off",
    "Reminder Date", "Reminder Time", "Recurring String", "Categories", "Assignees", "Always Visible",
    "Status",     "Subtask Of",   "Notes"};

// Selects a row through a real click on the viewport, so the list's own mouse handling and the
// dialog's reaction to it both run. The row must exist: an invalid index has an empty rectangle,
// and the click would land in the wrong place.
void ClickRow(QListView& list, int row) {
  const QModelIndex index = list.model()->index(row, 0);
  // A row scrolled out of view has a rectangle outside the viewport, so the scroll must come
  // before the rectangle is read for the click.
  list.scrollTo(index);
  // The list lays its rows out when events run.
  QApplication::processEvents();
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(index).center());
}

// Gives -1 for no selection, otherwise the first selected index, which is enough as long as a list
// has one row selected at a time.
int Row(const QListView& list) {
  const QModelIndexList selected = list.selectionModel()->selectedIndexes();
  return selected.isEmpty() ? -1 : selected.constFirst().row();
}

// Pixels of the row darker than mid grey (text in the window's colours), and
// pixels that are neither the row's background nor dark (silver ink).
struct TInk {
  int dark = 0;
  int light = 0;
};

TInk InkOfRow(QListView& list, int row) {
  // The rectangle is in viewport coordinates, so the viewport is grabbed and not the list, whose
  // frame would shift the picture.
  const QRect area = list.visualRect(list.model()->index(row, 0));
  const QImage image = list.viewport()->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
  // The top left pixel stands for the background, which holds only while no text or frame is drawn
  // in that corner.
  const QRgb background = image.pixel(0, 0);
  TInk ink;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb pixel = image.pixel(x, y);
      // Silver has a grey value of 192 and black one of 0, so 110 separates the two inks. The
      // softened edges of dark text can count as light, so a light count proves silver only
      // together with a dark count of 0.
      if (qGray(pixel) < 110) {
        ++ink.dark;
      } else if (pixel != background) {
        ++ink.light;
      }
    }
  }
  return ink;
}

// Dark pixels of a link row between two x positions (in the row's pixels).
int DarkBetween(QListView& list, int row, int fromX, int toX) {
  const QRect area = list.visualRect(list.model()->index(row, 0));
  const QImage image = list.viewport()->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
  // Callers pass logical pixels while the grabbed image has device pixels. At a ratio of 2, a
  // range of 50 to 80 reads the columns 100 to 159; the right end is excluded and is also capped
  // at the image's width.
  const double ratio = image.devicePixelRatio();
  int dark = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = static_cast<int>(fromX * ratio); x < static_cast<int>(toX * ratio) && x < image.width(); ++x) {
      if (qGray(image.pixel(x, y)) < 110) ++dark;
    }
  }
  return dark;
}

// Shows the to-do form for each test. The form is built on the links model, so the model is
// declared first: members are constructed in the order of declaration and destroyed in reverse,
// and the form never outlives its model.
class ImportCsvDialog : public ::testing::Test {
 protected:
  ImportCsvDialog() : links(TCsvImportMode::Todo, kTodoColumns), form(links) {
    form.show();
    // EXPECT is used because ASSERT returns from the function, which a constructor does not allow.
    // The wait matters because the tests go on to read focus and drawn pixels.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
  }
  TCsvFieldLinksModel links;
  TfrmImportCSV form;
};

TEST_F(ImportCsvDialog, OpensWithTheModesFieldsAndNoLinks) {
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Import To-do tasks"));
  // The internal list has 19 rows from the import mode, the external list 21 from the header, so
  // the two counts are independent.
  EXPECT_EQ(form.ListBox1().model()->rowCount(), 19);
  EXPECT_EQ(form.ListBox2().model()->rowCount(), kTodoColumns.size());
  EXPECT_EQ(form.ListBox3().model()->rowCount(), 0);
  // "Add link" needs two selections and "Remove link" a selected link, so both start disabled;
  // "Auto-connect" needs no selection.
  EXPECT_FALSE(form.SpeedButton1().isEnabled());
  EXPECT_FALSE(form.SpeedButton2().isEnabled());
  EXPECT_TRUE(form.SpeedButton3().isEnabled());
  EXPECT_EQ(form.SpeedButton1().text(), QStringLiteral("Add link"));
  EXPECT_EQ(form.SpeedButton1().toolTip(), QStringLiteral("Connect selected fields"));
  EXPECT_EQ(form.SpeedButton2().text(), QStringLiteral("Remove link"));
  EXPECT_EQ(form.SpeedButton3().text(), QStringLiteral("Auto-connect"));
  EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("Internal fields"));
  EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("Label2"))->text(), QStringLiteral("External fields"));
  EXPECT_TRUE(form.ListBox1().hasFocus());
}

TEST_F(ImportCsvDialog, AddLinkNeedsBothSelectionsAndAnUnlinkedField) {
  ClickRow(form.ListBox1(), 2);  // Priority
  EXPECT_FALSE(form.SpeedButton1().isEnabled()) << "no external field chosen yet";
  ClickRow(form.ListBox2(), 4);  // "Priority"
  ASSERT_TRUE(form.SpeedButton1().isEnabled());
  QTest::mouseClick(&form.SpeedButton1(), Qt::LeftButton);
  ASSERT_EQ(links.Links().Links().size(), 1u);
  // A link holds the internal row first and the column's position second: Priority is row 2 of the
  // fields and column 4 of the header.
  EXPECT_EQ(links.Links().Links()[0], (TCsvFieldLink{2, 4}));
  EXPECT_EQ(form.ListBox3().model()->index(0, 0).data().toString(), QStringLiteral("Priority = Priority"));
  EXPECT_FALSE(form.SpeedButton1().isEnabled()) << "the field is linked now";

  // One column may serve several fields; a linked field takes no second link.
  ClickRow(form.ListBox1(), 0);  // Description
  // Column 4 is still selected after the first link, so choosing field 0 alone enables the button
  // and the second link joins Description to the Priority column.
  EXPECT_TRUE(form.SpeedButton1().isEnabled());
  QTest::mouseClick(&form.SpeedButton1(), Qt::LeftButton);
  EXPECT_EQ(links.Links().Links().size(), 2u);
  ClickRow(form.ListBox1(), 2);
  EXPECT_FALSE(form.SpeedButton1().isEnabled());
  // The keyboard moves the selection as the mouse does.
  QTest::keyClick(&form.ListBox1(), Qt::Key_Down);
  // Down moves from the linked row 2 to the unlinked row 3, so the button must follow the keyboard
  // selection as well.
  EXPECT_EQ(Row(form.ListBox1()), 3);
  EXPECT_TRUE(form.SpeedButton1().isEnabled());
}

// A link made by hand must survive even though the header has a better match: field 0 is tied to
// column 1, while column 2 is the one called "Description".
TEST_F(ImportCsvDialog, AutoConnectLinksEveryFieldOfAnExportButNeverUnlinks) {
  ClickRow(form.ListBox1(), 0);
  ClickRow(form.ListBox2(), 1);  // Description from the UID column, by hand
  QTest::mouseClick(&form.SpeedButton1(), Qt::LeftButton);
  QTest::mouseClick(&form.SpeedButton3(), Qt::LeftButton);
  // One link by hand and 18 added ones make 19, so field 0 was skipped and not linked a second
  // time.
  EXPECT_EQ(form.ListBox3().model()->rowCount(), 19);
  EXPECT_EQ(links.Links().Links()[0], (TCsvFieldLink{0, 1})) << "the link made by hand stays";
  for (int field = 0; field < 19; ++field) EXPECT_TRUE(links.Links().IsLinked(field)) << field;
  EXPECT_FALSE(form.SpeedButton1().isEnabled());
  // Again: nothing more to link.
  QTest::mouseClick(&form.SpeedButton3(), Qt::LeftButton);
  EXPECT_EQ(form.ListBox3().model()->rowCount(), 19);
}

TEST_F(ImportCsvDialog, RemoveLinkSelectsTheRowAtItsPlaceThenTheLastThenNothing) {
  QTest::mouseClick(&form.SpeedButton3(), Qt::LeftButton);
  QListView& linkList = form.ListBox3();
  ClickRow(linkList, 1);  // TaskOrder
  ASSERT_TRUE(form.SpeedButton2().isEnabled());
  QTest::mouseClick(&form.SpeedButton2(), Qt::LeftButton);
  // Of 19 links, row 1 is removed. The link that was row 2 moves up to row 1, and the selection
  // stays at that position, now on Priority.
  EXPECT_EQ(linkList.model()->rowCount(), 18);
  EXPECT_FALSE(links.Links().IsLinked(1));
  EXPECT_EQ(Row(linkList), 1);
  EXPECT_EQ(linkList.model()->index(1, 0).data().toString(), QStringLiteral("Priority = Priority"));
  // The unlinked field can be linked again.
  ClickRow(form.ListBox1(), 1);
  ClickRow(form.ListBox2(), 3);
  EXPECT_TRUE(form.SpeedButton1().isEnabled());

  // With 18 rows the last is row 17. After its removal row 17 no longer exists, so the selection
  // has to fall back to row 16.
  ClickRow(linkList, linkList.model()->rowCount() - 1);
  QTest::mouseClick(&form.SpeedButton2(), Qt::LeftButton);
  EXPECT_EQ(Row(linkList), linkList.model()->rowCount() - 1) << "the last row, when the last was removed";
  // No click on the list is needed here, because each removal leaves a row selected. The ASSERT
  // also ends the loop: with a disabled button the row count would never fall.
  while (linkList.model()->rowCount() > 0) {
    ASSERT_TRUE(form.SpeedButton2().isEnabled());
    QTest::mouseClick(&form.SpeedButton2(), Qt::LeftButton);
  }
  EXPECT_EQ(Row(linkList), -1);
  EXPECT_FALSE(form.SpeedButton2().isEnabled());
  EXPECT_TRUE(links.Links().Links().empty());
}

TEST_F(ImportCsvDialog, EnterConfirmsEscapeCancelsAndF1OpensItsHelpTopic) {
  int helpContext = 0;
  // The handler writes to a local variable by reference, so it is taken away again before the test
  // ends; a later F1 would otherwise write to a dead variable.
  SetHelpTopicHandler([&](int context) { helpContext = context; });
  QTest::keyClick(&form, Qt::Key_F1);
  EXPECT_EQ(helpContext, 1510);
  SetHelpTopicHandler({});
  // The keys go to the field list, which has the focus when the dialog opens, so this also shows
  // that the list passes Enter and Escape on to the dialog.
  QTest::keyClick(&form.ListBox1(), Qt::Key_Return);
  EXPECT_EQ(form.result(), QDialog::Accepted);
  // Accepting hid the dialog, so it is shown again to receive Escape.
  form.show();
  QTest::keyClick(&form.ListBox1(), Qt::Key_Escape);
  EXPECT_EQ(form.result(), QDialog::Rejected);
}

TEST_F(ImportCsvDialog, ALinkedFieldIsDrawnStruckThroughInSilver) {
  form.resize(form.size());
  ClickRow(form.ListBox1(), 0);
  ClickRow(form.ListBox2(), 2);
  QTest::mouseClick(&form.SpeedButton1(), Qt::LeftButton);
  // A selected row is drawn with highlight colours and the current row may have a focus frame.
  // Both are cleared so that only the text's ink is counted.
  form.ListBox1().clearSelection();
  form.ListBox1().setCurrentIndex({});
  const TInk linked = InkOfRow(form.ListBox1(), 0);
  const TInk unlinked = InkOfRow(form.ListBox1(), 1);
  EXPECT_EQ(linked.dark, 0);
  EXPECT_GT(linked.light, 20);
  EXPECT_GT(unlinked.dark, 10);

  // A link row: the caption left, "=" in the middle, the column on the right.
  QListView& linkList = form.ListBox3();
  const int width = linkList.viewport()->width();
  const int equals = linkList.fontMetrics().horizontalAdvance(QStringLiteral("="));
  // Each side column ends 10 pixels short of the centred sign. With a width of 200 and a sign of
  // 8, side is 86: the caption is sought in 0 to 86, the sign in 92 to 109 and the column name in
  // 114 to 200, while 87 to 91 must stay empty.
  const int side = (width - equals) / 2 - 10;
  EXPECT_GT(DarkBetween(linkList, 0, 0, side), 10);
  EXPECT_GT(DarkBetween(linkList, 0, width / 2 - equals, width / 2 + equals + 1), 2);
  EXPECT_EQ(DarkBetween(linkList, 0, side + 1, width / 2 - equals - 1), 0) << "the caption stays left";
  EXPECT_GT(DarkBetween(linkList, 0, width - side, width), 10);
}

TEST_F(ImportCsvDialog, TheOtherModesShowTheirOwnFields) {
  TCsvFieldLinksModel scheduled(TCsvImportMode::Scheduled, {"Begin Date"});
  TfrmImportCSV scheduledForm(scheduled);
  EXPECT_EQ(scheduledForm.windowTitle(), QStringLiteral("Import Scheduled tasks"));
  // One column is passed, yet all 17 fields are listed, since the field list depends on the mode
  // alone.
  EXPECT_EQ(scheduledForm.ListBox1().model()->rowCount(), 17);
  TCsvFieldLinksModel contacts(TCsvImportMode::Contacts, {"", "First Name"});
  TfrmImportCSV contactForm(contacts);
  EXPECT_EQ(contactForm.windowTitle(), QStringLiteral("Import Contacts"));
  EXPECT_EQ(contactForm.ListBox1().model()->rowCount(), 28);
  // Links store column positions, so dropping the blank name would move "First Name" from 1 to 0
  // and make links point to the wrong column.
  EXPECT_EQ(contactForm.ListBox2().model()->rowCount(), 2) << "an empty column name keeps its row";
}

// Nothing is cut off at the shortest and longest texts (and, run again by
// CTest at a device-pixel ratio of 2, at 200 %).
class ImportCsvLayout : public ::testing::TestWithParam<QString> {};

TEST_P(ImportCsvLayout, ShowsEveryTextWhole) {
  // The language is set before the form is built, so this covers texts taken at construction; the
  // next test covers the change on an open form.
  test::TStressLanguage language(GetParam(), {&ImportCsvTexts()});
  TCsvFieldLinksModel links(TCsvImportMode::Contacts, {"First Name", "Last Name"});
  TfrmImportCSV form(links);
  form.show();
  test::ExpectNothingClipped(form);
  // The designed width is a lower limit: long texts may widen the form, but short ones must not
  // shrink it.
  EXPECT_GE(form.width(), TfrmImportCSV::kDesignedClientSize.width());
  EXPECT_GE(form.Button1().width(), 75);
  EXPECT_EQ(form.Button1().size(), form.Button2().size());
  EXPECT_EQ(form.windowTitle(), ImportCsvTexts().Text(22));
}

TEST_P(ImportCsvLayout, FollowsALanguageSwitchWhileOpen) {
  TCsvFieldLinksModel links(TCsvImportMode::Todo, kTodoColumns);
  TfrmImportCSV form(links);
  form.show();
  // The switch comes after show, so the button captions and the field names in the list model must
  // both be refreshed, and the layout redone, without reopening the form.
  test::TStressLanguage language(GetParam(), {&ImportCsvTexts()});
  EXPECT_EQ(form.SpeedButton3().text(), ImportCsvTexts().Text(QStringLiteral("SpeedButton3.Caption")));
  EXPECT_EQ(form.ListBox1().model()->index(0, 0).data().toString(), ImportCsvTexts().Text(12));
  test::ExpectNothingClipped(form);
}

// Each layout test runs once per language, and the language string becomes the suffix of the
// test's name, so it may hold only characters that are valid there.
INSTANTIATE_TEST_SUITE_P(Languages, ImportCsvLayout,
                         ::testing::Values(test::kShortLanguage, kEnglishLanguage, test::kLongLanguage),
                         [](const auto& info) { return info.param.toStdString(); });

}  // namespace
}  // namespace zelvane
