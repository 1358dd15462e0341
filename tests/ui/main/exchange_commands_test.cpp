// The main window's Import and Export commands end to end, as a person uses
// them: the File menu's submenus, the file dialogs answered, the field-link
// dialog clicked, the messages read. CSV and calendar files made by the
// program go from one data file the program made into another and come back
// the same; bad input gets a clear message and the data file keeps what it
// had; calendar files dropped on the window are imported.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include "data/dm/data_module.h"
#include "data/items/appointment.h"
#include "data/items/contact.h"
#include "data/items/item_names.h"
#include "data/filters/filter_fields.h"
#include "data/filters/filter_state.h"
#include "data/filters/rule_text.h"
#include "data/settings/program_settings.h"
#include "data/shared/date_serial.h"
#include "engine/sql/components/query.h"
#include "exchange/csv/csv_fields.h"
#include "tests/ui/controls/modal_script.h"
#include "tests/ui/controls/on_screen.h"
#include "tests/ui/controls/qt_test_app.h"
#include "tests/ui/controls/stress_languages.h"
#include "tests/ui/main/dialog_answers.h"
#include "tests/ui/main/main_window_world.h"
#include "ui/controls/themed_button.h"
#include "ui/dialogs/get_date_range.h"
#include "ui/dialogs/import_csv.h"
#include "ui/main/exchange_commands.h"
#include "ui/main/filters/main_filters.h"
#include "ui/main/main_window_texts.h"

namespace zelvane {
namespace {

using test::Box;
using test::FileDialog;
using test::TModalScript;

double Day(int year, int month, int day) {
  return DateTimeToSerial(QDateTime(QDate(year, month, day), QTime(0, 0), Qt::UTC));
}

// The field-link dialog answered: "Auto-connect" clicked, then OK (or Cancel).
TModalScript::TAnswer AutoConnectAnd(bool ok, int* links = nullptr) {
  return [ok, links](QDialog& dialog) {
    auto* form = dynamic_cast<TfrmImportCSV*>(&dialog);
    ASSERT_NE(form, nullptr) << dialog.objectName().toStdString();
    QTest::mouseClick(&form->SpeedButton3(), Qt::LeftButton);
    if (links != nullptr) *links = form->ListBox3().model()->rowCount();
    QTest::mouseClick(ok ? &form->Button1() : &form->Button2(), Qt::LeftButton);
  };
}

// The backup dialog an import offers after its question, closed with Cancel.
TModalScript::TAnswer SkipBackup() {
  return [](QDialog& dialog) {
    EXPECT_EQ(dialog.objectName(), QStringLiteral("frmBackup"));
    dialog.reject();
  };
}

// The date-range question answered with two days.
TModalScript::TAnswer DateRange(QDate from, QDate to) {
  return [from, to](QDialog& dialog) {
    auto* form = dynamic_cast<TfrmGetDateRange*>(&dialog);
    ASSERT_NE(form, nullptr) << dialog.objectName().toStdString();
    form->DateTimePicker1().setDate(from);
    form->DateTimePicker2().setDate(to);
    QTest::mouseClick(&form->Button1(), Qt::LeftButton);
  };
}

// The records of a CSV file the program wrote (UTF-16 with its mark), the
// UID column (`uidColumn`, -1 none) blanked: items get new UIDs in a new file.
QStringList Records(const QString& fileName, int uidColumn) {
  QFile file(fileName);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << fileName.toStdString();
  const QByteArray bytes = file.readAll();
  EXPECT_TRUE(bytes.startsWith("\xFF\xFE"));
  const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                                          (bytes.size() - 2) / 2);
  QStringList records;
  for (const QString& line : SplitCsvLines(text)) {
    QStringList fields = SplitCsvFields(line);
    if (uidColumn >= 0 && uidColumn < fields.size()) fields[uidColumn].clear();
    records << fields.join(QLatin1Char('|'));
  }
  return records;
}

void WriteFile(const QString& fileName, const QByteArray& bytes) {
  QFile file(fileName);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

// Files dropped on the window as a file manager drops them.
void DropFiles(QWidget& window, const QStringList& fileNames) {
  QMimeData data;
  QList<QUrl> urls;
  for (const QString& name : fileNames) urls << QUrl::fromLocalFile(name);
  data.setUrls(urls);
  QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &drop);
}

// Two data files the program made: "first.zlv" with tasks (a subtask, a
// 25-hour task, notes), scheduled items and contacts, filled through the item
// model as the window saves them, and the empty "second.zlv".
class ExchangeCommandsWorld : public test::TMainWindowWorld {
 public:
  ExchangeCommandsWorld() {
    MakeDataFile(File("first.zlv"));
    MakeDataFile(File("second.zlv"));
    EXPECT_TRUE(Start(File("first.zlv")));
  }

  TfrmZLVMain& Window() { return *window; }
  TExchangeCommands& Commands() {
    auto* commands = window->findChild<TExchangeCommands*>(QStringLiteral("ExchangeCommands"));
    EXPECT_NE(commands, nullptr);
    return *commands;
  }
  QAction& Action(const char* name) { return test::Child<QAction>(*window, name); }

  TAppointment& Add(bool task, const QString& description) {
    auto* item = new TAppointment(&window->Appointments());
    item->SetIsATask(task);
    item->SetDescription(description);
    item->DateCreated = Day(2024, 2, 1);
    window->Appointments().Add(item);
    return *item;
  }

  void Fill() {
    TAppointment& project = Add(true, QString::fromUtf8("Projekt \"Ü\", big"));
    project.Notes = {"first line", "second line"};
    project.Priority = 1;
    TAppointment& step = Add(true, "O'Brien's step");
    TAppointment& longTask = Add(true, "Twenty-five hours");
    longTask.Duration = 1500;
    longTask.BeginDate = Day(2024, 3, 8);
    TAppointment& meeting = Add(false, "Meeting");
    meeting.BeginDate = Day(2024, 3, 5);
    meeting.Time = 10.0 / 24;
    meeting.Duration = 90;
    TAppointment& trip = Add(false, "Trip");
    trip.BeginDate = Day(2024, 3, 20);
    trip.Time = 8.0 / 24;
    trip.Duration = 3 * 1440;
    TAppointment& later = Add(false, "Next year");
    later.BeginDate = Day(2025, 1, 10);
    later.Duration = 30;
    for (TAppointment* item : window->Appointments()) item->SaveToDataset(*DM->Q_Task);
    step.SetID_Parent(project.ID());
    step.SaveToDataset(*DM->Q_Task);
    TContact ann;
    ann.FirstName = "Ann";
    ann.LastName = "Lee";
    ann.Initials = "AL";
    ann.DisplayAs = "Lee, Ann";
    ann.Email = "ann@example.org";
    ann.City = QString::fromUtf8("Zürich");
    ann.SaveToDataset(*DM->Q_Contact);
    DM->Q_Contact->Refresh();
    window->UpdateStatusBar();
  }

  // The export command through its action, answered: the notes question
  // (CSV only), the date range (calendar only), the save dialog, the message.
  // The scheduled items of 1-20 March 2024 (two of Fill's) as a calendar file.
  void ExportMarchCalendar(const QString& fileName) {
    TModalScript script{DateRange(QDate(2024, 3, 1), QDate(2024, 3, 20)), FileDialog("SDExport", fileName),
                        Box(QStringLiteral("2 tasks exported"))};
    Action("AExportICal").trigger();
  }

  void ExportCsv(const char* action, const QString& fileName) {
    TModalScript script{Box(QStringLiteral("formatting from notes"), mrYes), FileDialog("SDExport", fileName),
                        Box(QStringLiteral("Exporting finished."))};
    Action(action).trigger();
  }

  void OpenSecond() {
    window->OpenDataFile(File("second.zlv"));
    ASSERT_EQ(window->DataFileName(), File("second.zlv"));
  }

  int ContactRows() {
    DM->Q_Contact->Refresh();
    return DM->Q_Contact->RecordCount();
  }
};

TEST(ExchangeCommandsTest, TheFileMenuHoldsTheImportAndExportSubmenus) {
  ExchangeCommandsWorld world;
  auto* fileMenu = world.Window().menuBar()->findChild<QMenu*>(QStringLiteral("FileMenu"));
  ASSERT_NE(fileMenu, nullptr);
  QMenu& import = *world.Commands().ImportMenu;
  QMenu& exportMenu = *world.Commands().ExportMenu;
  EXPECT_TRUE(fileMenu->actions().contains(import.menuAction()));
  EXPECT_TRUE(fileMenu->actions().contains(exportMenu.menuAction()));
  EXPECT_EQ(import.title(), QStringLiteral("&Import"));
  EXPECT_EQ(exportMenu.title(), QStringLiteral("&Export"));
  QStringList importTexts;
  for (QAction* action : import.actions()) {
    if (!action->isSeparator()) importTexts << action->text();
  }
  EXPECT_EQ(importTexts, (QStringList{"&To-do...", "&Scheduled tasks...", "&Contacts...", "iCalendar / vCalendar..."}));
  QStringList exportTexts;
  for (QAction* action : exportMenu.actions()) {
    if (!action->isSeparator()) exportTexts << action->text();
  }
  EXPECT_EQ(exportTexts, (QStringList{"&To-do...", "&Scheduled tasks...", "Co&mbined To-do and Schedule...",
                                      "&Contacts...", "iCalendar / vCalendar"}));
  EXPECT_EQ(world.Action("AImportTodo").statusTip(), QStringLiteral("Import to-do list from CSV"));
  EXPECT_EQ(world.Action("AExportCombined").statusTip(), QStringLiteral("Export both to combined file (with links)"));
  // They stand above Exit, below the data-file commands.
  EXPECT_LT(fileMenu->actions().indexOf(import.menuAction()), fileMenu->actions().indexOf(world.Window().AExit));
  EXPECT_GT(fileMenu->actions().indexOf(import.menuAction()), fileMenu->actions().indexOf(world.Window().ASaveAsDB));
}

TEST(ExchangeCommandsTest, TasksGoThroughACsvFileIntoAnotherDataFileAndComeBackTheSame) {
  ExchangeCommandsWorld world;
  world.Fill();
  const QString exported = world.File("tasks.csv");
  world.ExportCsv("AExportTodo", exported);
  const QStringList first = Records(exported, 1);
  ASSERT_EQ(first.size(), 5) << first.join('\n').toStdString();  // header, three tasks, a note's second line

  world.OpenSecond();
  EXPECT_EQ(world.Window().Appointments().Count(), 0);
  int links = 0;
  {
    TModalScript script{FileDialog("ODImport", exported), Box(QStringLiteral("advisable to backup")), SkipBackup(),
                        AutoConnectAnd(true, &links)};
    world.Action("AImportTodo").trigger();
  }
  EXPECT_EQ(links, 19) << "every column of the export but ID";
  TAppointmentList& items = world.Window().Appointments();
  ASSERT_EQ(items.Count(), 3);
  TAppointment* step = items[1];
  ASSERT_NE(step->GetParent(), nullptr);
  EXPECT_EQ(step->GetParent()->Description, QString::fromUtf8("Projekt \"Ü\", big"));
  EXPECT_EQ(step->Description, QStringLiteral("O'Brien's step"));
  EXPECT_EQ(items[2]->GetDuration(), 1500);
  EXPECT_EQ(test::Child<QLabel>(world.Window(), "TodoStatus").text(), QStringLiteral("3 / 0 / 3"));

  // Exported again from the second file: the same records (UIDs are new).
  const QString again = world.File("tasks-again.csv");
  world.ExportCsv("AExportTodo", again);
  EXPECT_EQ(Records(again, 1), first);
  // And it is in the data file, not only in memory.
  world.window->OpenDataFile(world.File("first.zlv"));
  world.OpenSecond();
  EXPECT_EQ(world.Window().Appointments().Count(), 3);
}

// The exports' texts live in the window's table, so a language that
// translates it names the columns too; back in English they are as built in.
TEST(ExchangeCommandsTest, AnExportsColumnNamesFollowTheWindowsLanguage) {
  ExchangeCommandsWorld world;
  world.Fill();
  {
    test::TStressLanguage language(test::kShortLanguage, {&MainWindowTexts()});
    const QString exported = world.File("short.csv");
    {
      // The question and the message are the window's texts too.
      TModalScript script{Box(QStringLiteral("W"), mrYes), FileDialog("SDExport", exported), Box(QStringLiteral("W"))};
      world.Action("AExportTodo").trigger();
    }
    const QStringList records = Records(exported, 1);
    ASSERT_FALSE(records.isEmpty());
    EXPECT_FALSE(records.front().contains(QStringLiteral("Description"))) << records.front().toStdString();
    EXPECT_TRUE(records.front().contains(QStringLiteral("|W|W|"))) << records.front().toStdString();
  }
  const QString exported = world.File("english.csv");
  world.ExportCsv("AExportTodo", exported);
  const QStringList records = Records(exported, 1);
  ASSERT_FALSE(records.isEmpty());
  EXPECT_TRUE(records.front().contains(QStringLiteral("|Description|"))) << records.front().toStdString();
}

TEST(ExchangeCommandsTest, ScheduledItemsAndContactsGoThroughCsvFilesToo) {
  ExchangeCommandsWorld world;
  world.Fill();
  const QString scheduled = world.File("scheduled.csv");
  const QString contacts = world.File("contacts.csv");
  world.ExportCsv("AExportScheduled", scheduled);
  world.ExportCsv("AExportContacts", contacts);
  world.ExportCsv("AExportCombined", world.File("combined.csv"));
  EXPECT_EQ(Records(world.File("combined.csv"), -1).size(), 8);

  world.OpenSecond();
  {
    TModalScript script{FileDialog("ODImport", scheduled), Box(QStringLiteral("advisable to backup")), SkipBackup(),
                        AutoConnectAnd(true)};
    world.Action("AImportScheduled").trigger();
  }
  {
    TModalScript script{FileDialog("ODImport", contacts), Box(QStringLiteral("advisable to backup")), SkipBackup(),
                        AutoConnectAnd(true)};
    world.Action("AImportContacts").trigger();
  }
  EXPECT_EQ(world.Window().Appointments().Count(), 3);
  EXPECT_EQ(world.ContactRows(), 1);
  world.ExportCsv("AExportScheduled", world.File("scheduled-again.csv"));
  world.ExportCsv("AExportContacts", world.File("contacts-again.csv"));
  EXPECT_EQ(Records(world.File("scheduled-again.csv"), 0), Records(scheduled, 0));
  EXPECT_EQ(Records(world.File("contacts-again.csv"), 0), Records(contacts, 0));
}

TEST(ExchangeCommandsTest, NoAnswerCancelAndAnUnchosenFileWriteOrImportNothing) {
  ExchangeCommandsWorld world;
  world.Fill();
  const QString target = world.File("never.csv");
  {
    TModalScript script{Box(QStringLiteral("formatting from notes"), mrNo)};
    world.Action("AExportTodo").trigger();
  }
  {
    TModalScript script{Box(QStringLiteral("formatting from notes"), mrYes), FileDialog("SDExport")};
    world.Action("AExportTodo").trigger();
  }
  EXPECT_FALSE(QFile::exists(target));
  const QString exported = world.File("tasks.csv");
  world.ExportCsv("AExportTodo", exported);
  world.OpenSecond();
  {
    TModalScript script{FileDialog("ODImport")};
    world.Action("AImportTodo").trigger();
  }
  {
    TModalScript script{FileDialog("ODImport", exported), Box(QStringLiteral("advisable to backup")), SkipBackup(),
                        AutoConnectAnd(false)};
    world.Action("AImportTodo").trigger();
  }
  EXPECT_EQ(world.Window().Appointments().Count(), 0);
}

TEST(ExchangeCommandsTest, NewCategoryNamesAreAskedAboutOnceEach) {
  ExchangeCommandsWorld world;
  const QString file = world.File("categories.csv");
  WriteFile(file, "Description,Categories\r\nA,Garden\r\nB,Shed\r\nC,Shed;Garden\r\n");
  {
    TModalScript script{FileDialog("ODImport", file), Box(QStringLiteral("advisable to backup")), SkipBackup(),
                        AutoConnectAnd(true), Box(QStringLiteral("Garden"), mrYes), Box(QStringLiteral("Shed"), mrNo)};
    world.Action("AImportTodo").trigger();
  }
  TAppointmentList& items = world.Window().Appointments();
  ASSERT_EQ(items.Count(), 3);
  EXPECT_EQ(items[0]->GetCategoriesText(), QStringLiteral("Garden"));
  EXPECT_EQ(items[1]->GetCategoriesText(), QString());
  EXPECT_EQ(items[2]->GetCategoriesText(), QStringLiteral("Garden"));
}

// Files with faults: a clear message naming the line, and the data file keeps
// exactly what it had.
TEST(ExchangeCommandsTest, ACsvFileWithFaultsIsRefusedWithItsLineAndNothingIsLost) {
  ExchangeCommandsWorld world;
  world.Fill();
  const QString before = world.File("before.csv");
  world.ExportCsv("AExportCombined", before);
  const int contactsBefore = world.ContactRows();
  const struct {
    const char* text;
    const char* message;
  } kFaults[] = {
      {"Description,Subtask Of\r\nA,2\r\nB,1\r\n", "(Line 3)"},
      {"Description,Subtask Of\r\nA,0\r\nB,7\r\n", "(Line 3)"},
      {"Description,Duration\r\nA,99999999999999\r\n", "(Line 2)"},
  };
  for (const auto& fault : kFaults) {
    SCOPED_TRACE(fault.text);
    const QString bad = world.File("bad.csv");
    WriteFile(bad, fault.text);
    TModalScript script{FileDialog("ODImport", bad), Box(QStringLiteral("advisable to backup")), SkipBackup(),
                        AutoConnectAnd(true), Box(QString::fromLatin1(fault.message))};
    world.Action("AImportTodo").trigger();
  }
  EXPECT_EQ(world.Window().Appointments().Count(), 6);
  EXPECT_EQ(world.ContactRows(), contactsBefore);
  const QString after = world.File("after.csv");
  world.ExportCsv("AExportCombined", after);
  EXPECT_EQ(Records(after, -1), Records(before, -1));

  // A file that is no text at all is refused before the link dialog, with
  // the file's name and the line of its first NUL.
  WriteFile(world.File("binary.csv"), QByteArray("\x00\x01\x02\xFF\xFE\x00", 6));
  {
    TModalScript script{FileDialog("ODImport", world.File("binary.csv")), Box(QStringLiteral("advisable to backup")),
                        SkipBackup(), Box(QStringLiteral("binary.csv\" is not a text file (line 1 holds a NUL"))};
    world.Action("AImportTodo").trigger();
  }
  EXPECT_EQ(world.Window().Appointments().Count(), 6);
}

// A spreadsheet's semicolon-separated file through the link dialog: its
// columns are shown apart, "Auto-connect" links them, the tasks land.
TEST(ExchangeCommandsTest, ASemicolonSeparatedFileGoesThroughTheLinkDialogColumnByColumn) {
  ExchangeCommandsWorld world;
  const QString file = world.File("spreadsheet.csv");
  WriteFile(file, "\xEF\xBB\xBF" "Description;Priority;Notes;;\r\n"
                  "\"Plan; draft\";High;\"two\r\nlines\";;\r\nShip it;Low;;;\r\n");
  QStringList columns;
  int links = 0;
  {
    TModalScript script{FileDialog("ODImport", file), Box(QStringLiteral("advisable to backup")), SkipBackup(),
                        [&](QDialog& dialog) {
                          auto* form = dynamic_cast<TfrmImportCSV*>(&dialog);
                          ASSERT_NE(form, nullptr);
                          QAbstractItemModel& external = *form->ListBox2().model();
                          for (int row = 0; row < external.rowCount(); ++row) {
                            columns << external.index(row, 0).data().toString();
                          }
                          AutoConnectAnd(true, &links)(dialog);
                        }};
    world.Action("AImportTodo").trigger();
  }
  EXPECT_EQ(columns, (QStringList{"Description", "Priority", "Notes", "", ""}));
  EXPECT_EQ(links, 3);
  TAppointmentList& items = world.Window().Appointments();
  ASSERT_EQ(items.Count(), 2);
  EXPECT_EQ(items[0]->Description, "Plan; draft");
  EXPECT_EQ(items[0]->Priority, kPriorityHighest);
  EXPECT_EQ(items[0]->Notes, (QStringList{"two", "lines"}));
  EXPECT_EQ(items[1]->Description, "Ship it");
  EXPECT_EQ(items[1]->Priority, kPriorityLowest);
}

TEST(ExchangeCommandsTest, ScheduledItemsGoThroughACalendarFileDroppedOnTheWindow) {
  ExchangeCommandsWorld world;
  world.Fill();
  const QString calendar = world.File("march.ics");
  world.ExportMarchCalendar(calendar);
  ASSERT_TRUE(QFile::exists(calendar));

  world.OpenSecond();
  TAppointmentList& items = world.Window().Appointments();
  {
    TModalScript script{Box(QStringLiteral("2 tasks created, 0 tasks updated"))};
    DropFiles(world.Window(), {calendar});
    EXPECT_TRUE(test::WaitUntil([&] { return items.Count() == 2; }));
  }
  ASSERT_EQ(items.Count(), 2);
  EXPECT_EQ(items[0]->Description, QStringLiteral("Meeting"));
  EXPECT_EQ(items[0]->BeginDate, Day(2024, 3, 5));
  EXPECT_NEAR(items[0]->Time, 10.0 / 24, 1e-6);
  EXPECT_EQ(items[0]->Duration, 90);
  EXPECT_EQ(items[1]->Duration, 3 * 1440 - 1) << "whole days end at 23:59";
  EXPECT_EQ(test::Child<QLabel>(world.Window(), "ScheduleStatus").text(), QStringLiteral("0 / 2"));

  // Dropped again (upper-case name this time): the same items are updated;
  // the advice to back up comes first now that the file holds items.
  const QString upper = world.File("MARCH.VCS");
  QFile::copy(calendar, upper);
  {
    TModalScript script{Box(QStringLiteral("advisable to backup")), SkipBackup(), Box(QStringLiteral("0 tasks created, 2 tasks updated"))};
    DropFiles(world.Window(), {upper, world.File("first.zlv")});
    EXPECT_TRUE(test::WaitUntil(
        [&] { return script.Answered() == 3 && QApplication::activeModalWidget() == nullptr; }));
  }
  EXPECT_EQ(items.Count(), 2);

  // Only the first file counts; any other kind does nothing.
  WriteFile(world.File("notes.txt"), "text");
  DropFiles(world.Window(), {world.File("notes.txt"), calendar});
  QTest::qWait(100);
  EXPECT_EQ(items.Count(), 2);
  EXPECT_EQ(world.Window().DataFileName(), world.File("second.zlv"));
  // A dropped data file is opened.
  DropFiles(world.Window(), {world.File("first.zlv")});
  EXPECT_TRUE(test::WaitUntil([&] { return world.Window().DataFileName() == world.File("first.zlv"); }));
}

// A category chosen in the filter pane: the calendar import asks whether the
// new items take it, and Yes gives it to each of them.
TEST(ExchangeCommandsTest, ACalendarImportOffersTheFiltersCategoryToTheNewItems) {
  ExchangeCommandsWorld world;
  world.Fill();
  const QString calendar = world.File("march.ics");
  world.ExportMarchCalendar(calendar);
  world.OpenSecond();
  Settings().Values().SetValue("ApplyFilterToSchedule", true);
  world.Window().Filters().State().SetRow(0, TFilterRule{kFieldCategories, kRelIs, QStringLiteral("Garden"), 7});
  TAppointmentList& items = world.Window().Appointments();
  {
    TModalScript script{Box(QStringLiteral("Category or Assignee filters are set"), mrYes),
                        Box(QStringLiteral("2 tasks created"))};
    DropFiles(world.Window(), {calendar});
    EXPECT_TRUE(test::WaitUntil([&] { return items.Count() == 2 && script.Answered() == 2; }));
  }
  ASSERT_EQ(items.Count(), 2);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(items[i]->CategoryIDs(), TArrayOfInteger{7}) << i;
}

TEST(ExchangeCommandsTest, ABrokenCalendarFileIsRefusedBeforeAnyItemIsTouched) {
  ExchangeCommandsWorld world;
  world.Fill();
  const QString broken = world.File("broken.ics");
  WriteFile(broken, "BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VEVENT\r\nUID:x\r\nDTSTART:notadate\r\n"
                    "SUMMARY:Broken\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
  {
    TModalScript script{FileDialog("ODImport", broken), Box(QStringLiteral("advisable to backup")), SkipBackup(), Box(QString())};
    world.Action("AImportICal").trigger();
  }
  EXPECT_EQ(world.Window().Appointments().Count(), 6);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the busy cursor is restored";

  // A file cut short in the middle of an event, dropped on the window: the
  // box names the file and the event's line; the item it names is untouched.
  TAppointment& meeting = *world.Window().Appointments()[3];
  const QString cut = world.File("cut.ics");
  WriteFile(cut, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:" + meeting.UID.toUtf8() +
                     "\r\nSUMMARY:Changed\r\nDTSTART:20240306T100000\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nSUMMARY:Cut\r\nDTST");
  {
    TModalScript script{Box(QStringLiteral("advisable to backup")), SkipBackup(),
                        Box(QStringLiteral("cut.ics\": the event on line 8 (\"Cut\") cannot be imported: it has no END:VEVENT"))};
    DropFiles(world.Window(), {cut});
    EXPECT_TRUE(test::WaitUntil([&] { return script.Answered() == 3 && QApplication::activeModalWidget() == nullptr; }));
  }
  EXPECT_EQ(world.Window().Appointments().Count(), 6);
  EXPECT_EQ(meeting.Description, "Meeting");
  EXPECT_EQ(meeting.BeginDate, Day(2024, 3, 5));
}

}  // namespace
}  // namespace zelvane
