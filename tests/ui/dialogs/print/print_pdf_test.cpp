// Every report printed from the print dialog to a PDF file, from a data file
// the program made, and read back with pdftotext: titles, rows in order with
// their indentation, headings per day and per group. The PDFs stay in the
// screenshots folder for review. Also: "Nothing to print" and a file that
// cannot be written leave no file and the dialog open.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "tests/ui/controls/modal_script.h"
#include "tests/ui/controls/qt_test_app.h"
#include "tests/ui/dialogs/print/print_dialog_steps.h"
#include "ui/dialogs/print/print_dialog.h"

namespace zelvane {
namespace {

using PrintToPdf = test::PrintDialogTest<test::PrintFileTest>;

TEST_F(PrintToPdf, StandardReportListsTheTreeInOrderAndIndented) {
  // PdfPath deletes the PDF of an earlier run before the dialog opens, so the text read below can
  // only come from this print.
  const QString pdf = PdfPath("report_todo_standard");
  // No report type is chosen here, so this also covers the type the dialog starts with; the later
  // tests pick types 1 to 3.
  auto form = Open(pdf);
  const QString text = PrintAndRead(*form, pdf);
  EXPECT_TRUE(text.contains(QStringLiteral("To-do")));
  const QStringList rows{QStringLiteral("Plan holiday"), QStringLiteral("Pack bags"), QStringLiteral("Buy adapter"),
                         QStringLiteral("Write report")};
  // indexOf gives -1 for a row that is not there, and -1 is never greater than last, so the one
  // check in the loop catches both a missing row and one printed too early.
  qsizetype last = -1;
  for (const QString& row : rows) {
    const qsizetype at = text.indexOf(row);
    EXPECT_GT(at, last) << row.toStdString() << " out of order in\n" << text.toStdString();
    last = at;
  }
  // Indent is the character column in the text that pdftotext -layout produces. Those columns only
  // approximate positions on the page, so the levels are compared with each other and not with
  // fixed numbers.
  const qsizetype top = Indent(LineWith(text, rows[0]), rows[0]);
  const qsizetype child = Indent(LineWith(text, rows[1]), rows[1]);
  const qsizetype grandchild = Indent(LineWith(text, rows[2]), rows[2]);
  EXPECT_LT(top, child);
  EXPECT_LT(child, grandchild);
  // Write report follows a grandchild row in the tree, so an equal column shows that the
  // indentation falls back to the top level and does not carry over from Buy adapter.
  EXPECT_EQ(Indent(LineWith(text, rows[3]), rows[3]), top);
  // Due date, categories and assignees on the row, the notes below it.
  const QString planLine = LineWith(text, rows[0]);
  EXPECT_TRUE(planLine.contains(QStringLiteral("05/03/2024")));
  EXPECT_TRUE(planLine.contains(QStringLiteral("Home")));
  EXPECT_TRUE(planLine.contains(QStringLiteral("AL")));
  // The notes are saved as RTF, so finding the plain words shows that the markup was turned into
  // text. A missing note gives -1 and fails here.
  EXPECT_GT(text.indexOf(QStringLiteral("Book flights")), text.indexOf(rows[0]));
  // Book hotel is the first child of Plan holiday, so the notes must stand between the parent's
  // row and its children. The check also needs the completed task to be printed, since a missing
  // Book hotel would give -1.
  EXPECT_LT(text.indexOf(QStringLiteral("Book flights")), text.indexOf(QStringLiteral("Book hotel")));
  EXPECT_TRUE(text.contains(QStringLiteral("Printed with Zelvane")));
}

TEST_F(PrintToPdf, HoursReportGroupsByCategoryThenAssignee) {
  const QString pdf = PdfPath("report_todo_hours");
  auto form = Open(pdf);
  ChooseReportType(*form, 1);
  const QString text = PrintAndRead(*form, pdf);
  // Hours come from the scheduled items linked to a task: 30 + 45 + 60 = 135 minutes, or 2.25 h,
  // for Plan holiday and 90 minutes, or 1.50 h, for Write report. Late show, Conference and
  // Standup belong to no task and must stay out, or the total would not be 3.75.
  EXPECT_TRUE(text.contains(QStringLiteral("Hours per to-do task")));
  // Home > AL > Plan holiday 2.25 h, then Work > BR > Write report 1.50 h.
  const QStringList order{QStringLiteral("Home"), QStringLiteral("AL"), QStringLiteral("Plan holiday"),
                          QStringLiteral("Work"), QStringLiteral("BR"), QStringLiteral("Write report"),
                          QStringLiteral("Total: 3.75 hours")};
  qsizetype last = -1;
  for (const QString& word : order) {
    // Each search starts just after the start of the previous hit, because short words such as AL
    // could also turn up earlier in the text. A word found only before that point gives -1 and
    // fails like a missing one.
    const qsizetype at = text.indexOf(word, last + 1);
    EXPECT_GT(at, last) << word.toStdString() << " out of order in\n" << text.toStdString();
    last = at;
  }
  EXPECT_TRUE(LineWith(text, QStringLiteral("Plan holiday")).contains(QStringLiteral("2.25 h")));
  EXPECT_TRUE(LineWith(text, QStringLiteral("Write report")).contains(QStringLiteral("1.50 h")));
  // Only tasks with scheduled time are listed; all the linked items in the fixture belong to Plan
  // holiday or Write report.
  EXPECT_FALSE(text.contains(QStringLiteral("Book hotel"))) << "a task without scheduled items";
}

TEST_F(PrintToPdf, CompletionReportShowsDaysTakenUnderItsHeadings) {
  const QString pdf = PdfPath("report_todo_completion");
  auto form = Open(pdf);
  ChooseReportType(*form, 2);
  const QString text = PrintAndRead(*form, pdf);
  EXPECT_TRUE(text.contains(QStringLiteral("Task completion report")));
  for (const char* heading : {"Days/", "Overdue*", "Completed", "By date", "Created", "Assignee", "Project",
                              "Task description"}) {
    EXPECT_TRUE(text.contains(QString::fromUtf8(heading))) << heading;
  }
  const QString hotel = LineWith(text, QStringLiteral("Book hotel"));
  // The hotel task is due 03/03 and was created 01/03, so 04/03/2024 on its row can only be the
  // completion date.
  EXPECT_TRUE(hotel.contains(QStringLiteral("04/03/2024"))) << hotel.toStdString();
  // Days taken run from creation to completion: 01/03 to 04/03 gives 3. The number must close the
  // row, and it can't be confused with the end of a date, since the dates in the fixture end in 4.
  EXPECT_TRUE(hotel.trimmed().endsWith(u'3')) << hotel.toStdString();
  // By due date: 03/03, then 05/03, then 08/03.
  EXPECT_LT(text.indexOf(QStringLiteral("Book hotel")), text.indexOf(QStringLiteral("Plan holiday")));
  EXPECT_LT(text.indexOf(QStringLiteral("Plan holiday")), text.indexOf(QStringLiteral("Write report")));
}

TEST_F(PrintToPdf, ScheduleReportHasAHeadingPerDayAndItsItemsInTimeOrder) {
  const QString pdf = PdfPath("report_schedule");
  auto form = Open(pdf);
  ChooseTab(*form, TfrmPrint::kScheduleTab);
  // Both ends of the range are included: 4 to 6 March must give three day headings.
  Child<QDateEdit>(*form, "ScheduleDTP1").setDate(QDate(2024, 3, 4));
  Child<QDateEdit>(*form, "ScheduleDTP2").setDate(QDate(2024, 3, 6));
  const QString text = PrintAndRead(*form, pdf);
  EXPECT_TRUE(text.contains(QStringLiteral("Schedule for Monday, 04/03/2024 - Wednesday, 06/03/2024")));
  // The title already holds Monday's and Wednesday's dates, so a plain search would find the title
  // and not the day heading. Monday is therefore searched from the end of the first line and
  // Wednesday from Tuesday's heading; Tuesday is not in the title and needs no start position.
  const qsizetype monday = text.indexOf(QStringLiteral("Monday, 04/03/2024"), text.indexOf(u'\n'));
  const qsizetype tuesday = text.indexOf(QStringLiteral("Tuesday, 05/03/2024"));
  const qsizetype wednesday = text.indexOf(QStringLiteral("Wednesday, 06/03/2024"), tuesday);
  // This is an ASSERT because the slices below are cut at these positions and would mean nothing
  // if a heading were missing.
  ASSERT_TRUE(monday > 0 && tuesday > monday && wednesday > tuesday) << text.toStdString();
  // Standup is saved once, with a daily rule and no end date. The three hits are its occurrences
  // on the 4th, 5th and 6th, so the report must expand the rule and stop at the range's last day.
  EXPECT_EQ(text.count(QStringLiteral("Standup")), 3) << "a daily item under each day";
  // Tuesday in time order; the late show ends after midnight.
  const QString tuesdayText = text.mid(tuesday, wednesday - tuesday);
  const QStringList order{QStringLiteral("Standup"), QStringLiteral("Flight search"), QStringLiteral("Report draft"),
                          QStringLiteral("Late show")};
  qsizetype last = -1;
  for (const QString& item : order) {
    // The search is limited to Tuesday's slice; in the whole text the first Standup would be
    // Monday's.
    const qsizetype at = tuesdayText.indexOf(item);
    EXPECT_GT(at, last) << item.toStdString();
    last = at;
  }
  const QString late = LineWith(tuesdayText, QStringLiteral("Late show"));
  // Late show starts at 23:00 and lasts 120 minutes, so its end reads 01:00 although that is
  // already Wednesday. It still belongs under Tuesday, the day it starts.
  EXPECT_TRUE(late.contains(QStringLiteral("23:00")) && late.contains(QStringLiteral("01:00"))) << late.toStdString();
  // The item's category is printed under the label Project.
  EXPECT_TRUE(tuesdayText.contains(QStringLiteral("Project: Home, Assignee: AL")));
  // The task's notes under its scheduled item.
  EXPECT_TRUE(tuesdayText.contains(QStringLiteral("Book flights")));
  const QString wednesdayText = text.mid(wednesday);
  // Conference, the whole-day item of 06/03, is expected ahead of Standup at 08:30.
  EXPECT_LT(wednesdayText.indexOf(QStringLiteral("Whole day")), wednesdayText.indexOf(QStringLiteral("Standup")));
}

TEST_F(PrintToPdf, ContactsReportPrintsEachContactsDetails) {
  const QString pdf = PdfPath("report_contacts");
  auto form = Open(pdf);
  ChooseTab(*form, TfrmPrint::kContactsTab);
  const QString text = PrintAndRead(*form, pdf);
  EXPECT_TRUE(text.contains(QStringLiteral("Contacts")));
  EXPECT_LT(text.indexOf(QStringLiteral("Ann Lee")), text.indexOf(QStringLiteral("Bob Ray")));
  EXPECT_LT(text.indexOf(QStringLiteral("Bob Ray")), text.indexOf(QStringLiteral("Cleo Diaz")));
  // LineWith returns the first line with the label, and Ann and Bob, who have no e-mail, are
  // printed before Cleo. The check therefore also fails if an empty E-mail line is printed for
  // them; the same holds for the mailing address below.
  EXPECT_TRUE(LineWith(text, QStringLiteral("E-mail:")).contains(QStringLiteral("cleo@example.org")));
  EXPECT_TRUE(LineWith(text, QStringLiteral("Mailing address:")).contains(QStringLiteral("1 Main Street")));
  EXPECT_TRUE(text.contains(QStringLiteral("Flat 2")));
  // The assignee line is expected for all three contacts, including Cleo, who is not an assignee.
  EXPECT_EQ(text.count(QStringLiteral("Assignee:")), 3);
}

TEST_F(PrintToPdf, SelectedContactsPrintInCardOrder) {
  const QString pdf = PdfPath("report_contacts_selected");
  QString bob;
  QString cleo;
  // AddContact sets no UID, so the test reads the stored ones back from the dataset and picks them
  // out by display name.
  for (dm->Q_Contact->First(); !dm->Q_Contact->Eof(); dm->Q_Contact->Next()) {
    const QString name = QString::fromStdU16String(dm->Q_Contact->FieldByName("DisplayAs")->GetAsWideString());
    const QString uid = QString::fromStdString(dm->Q_Contact->FieldByName("UID")->GetAsString());
    if (name == QStringLiteral("Bob Ray")) bob = uid;
    if (name == QStringLiteral("Cleo Diaz")) cleo = uid;
  }
  // Cleo before Bob is the reverse of the order in the full contacts report, so a report that
  // ignored the list's order would fail. The UID "gone" matches no contact and must be passed over
  // without stopping the rest.
  sources.SelectedContactUIDs = {cleo, QStringLiteral("gone"), bob};
  auto form = Open(pdf);
  ChooseTab(*form, TfrmPrint::kContactsTab);
  Choose(*form, "SpTBXRadioButton3");
  const QString text = PrintAndRead(*form, pdf);
  EXPECT_FALSE(text.contains(QStringLiteral("Ann Lee")));
  EXPECT_LT(text.indexOf(QStringLiteral("Cleo Diaz")), text.indexOf(QStringLiteral("Bob Ray")));
}

TEST_F(PrintToPdf, QuickNotesReportGroupsNotesUnderTheirDay) {
  const QString pdf = PdfPath("report_quick_notes");
  auto form = Open(pdf);
  ChooseTab(*form, TfrmPrint::kNotesTab);
  // The range starts with every note, newest first or not.
  Choose(*form, "RadioButton3");
  // The dates come from the notes themselves: the earliest is on 05/03 and the latest on 06/03.
  // The test sets neither, so the report below prints exactly this default range.
  EXPECT_EQ(Child<QDateEdit>(*form, "NotesDTP1").date(), QDate(2024, 3, 5));
  EXPECT_EQ(Child<QDateEdit>(*form, "NotesDTP2").date(), QDate(2024, 3, 6));
  const QString text = PrintAndRead(*form, pdf);
  EXPECT_TRUE(text.contains(QStringLiteral("Quick Notes")));
  // Three notes share 05/03, yet the day may be printed only once; a heading per note would give
  // 3.
  EXPECT_EQ(text.count(QStringLiteral("Tuesday, 05/03/2024")), 1);
  EXPECT_EQ(text.count(QStringLiteral("Wednesday, 06/03/2024")), 1);
  // "Call the bank" is stored as RTF with "the" in bold. Finding it as one phrase shows that the
  // markup is gone and that the bold run has not split the words.
  for (const char* note : {"Buy milk", "Call the bank", "Water plants", "Pay rent"}) {
    EXPECT_TRUE(text.contains(QString::fromUtf8(note))) << note;
  }
  EXPECT_TRUE(LineWith(text, QStringLiteral("Buy milk")).contains(QStringLiteral("08:00")));
}

TEST_F(PrintToPdf, TreeAsShownPrintsTheColumnsOfTheScreen) {
  // The callback stands in for the main window's tree. It builds its rows from sources.TaskTree
  // when it is called, and each row carries its level, which gives the indentation, and its cell
  // texts in the order of the columns.
  sources.TreeAsShown = [this]() -> std::optional<TTreeAsShown> {
    TTreeAsShown tree;
    tree.Columns = {{QStringLiteral("Task"), 300}, {QStringLiteral("Due"), 100}};
    for (const TTaskNode& node : sources.TaskTree) {
      tree.Rows.push_back({node.Level, {node.Item->Description, test::ShortDate(node.Item->GetBeginDate())}});
    }
    return tree;
  };
  const QString pdf = PdfPath("report_todo_tree");
  auto form = Open(pdf);
  ChooseReportType(*form, 3);
  EXPECT_FALSE(Child<QPushButton>(*form, "Button3").isEnabled()) << "no preview for this type";
  const QString text = PrintAndRead(*form, pdf);
  // The search is case-sensitive and no task description contains "Task", so the rows can't be
  // taken for the header.
  const QString header = LineWith(text, QStringLiteral("Task"));
  EXPECT_TRUE(header.contains(QStringLiteral("Due")));
  EXPECT_LT(Indent(LineWith(text, QStringLiteral("Plan holiday")), QStringLiteral("Plan holiday")),
            Indent(LineWith(text, QStringLiteral("Book hotel")), QStringLiteral("Book hotel")));
}

TEST_F(PrintToPdf, NothingToPrintWritesNoFileAndKeepsTheDialogOpen) {
  const QString pdf = PdfPath("nothing_to_print");
  auto form = Open(pdf);
  ChooseTab(*form, TfrmPrint::kNotesTab);
  // The test gives the sources no shown notes, so this choice is empty although the file itself
  // holds four notes.
  Choose(*form, "RadioButton2");  // the notes pane shows no note
  const QString shown = PrintExpectingMessage(*form);
  EXPECT_EQ(shown, QStringLiteral("Nothing to print"));
  // PdfPath removed any earlier file, so one found here would have been written by this print.
  EXPECT_FALSE(QFile::exists(pdf));
  EXPECT_TRUE(form->isVisible());
  EXPECT_NE(form->result(), QDialog::Accepted);
}

TEST_F(PrintToPdf, AFileThatCannotBeWrittenIsNamedAndTheDialogStaysOpen) {
  // PdfPath is not used here because it creates its folder. This path lies in a folder that is
  // never made, so opening the file must fail.
  const QString pdf = QDir(QString::fromStdString(dir.File("missing folder"))).filePath(QStringLiteral("out.pdf"));
  auto form = Open(pdf);
  // The default report has tasks to print, so the message comes from the file and not from an
  // empty report.
  const QString shown = PrintExpectingMessage(*form);
  EXPECT_TRUE(shown.contains(pdf)) << shown.toStdString();
  EXPECT_FALSE(QFile::exists(pdf));
  EXPECT_TRUE(form->isVisible());
  EXPECT_NE(form->result(), QDialog::Accepted);
}

}  // namespace
}  // namespace zelvane
