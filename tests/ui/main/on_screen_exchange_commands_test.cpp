// The Import and Export commands on a real display: the File menu's Import
// submenu, and the field-link dialog opened from it over a file the program
// exported, used with the mouse; screenshots of each state of the dialog, at
// the shortest and longest texts (and, in the second Xvfb run, at 200 %).
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include "data/items/appointment.h"
#include "data/dm/data_module.h"
#include "exchange/csv/csv_field_links_model.h"
#include "tests/ui/controls/layout_check.h"
#include "tests/ui/controls/modal_script.h"
#include "tests/ui/controls/on_screen.h"
#include "tests/ui/controls/stress_languages.h"
#include "tests/ui/main/dialog_answers.h"
#include "tests/ui/main/main_window_world.h"
#include "ui/controls/themed_button.h"
#include "ui/dialogs/import_csv.h"
#include "ui/main/exchange_commands.h"

namespace zelvane {
namespace {

using test::Box;
using test::Child;
using test::FileDialog;
using test::TModalScript;

// An empty subclass: set-up and tear-down come from TOnScreenTest alone.
class OnScreenExchangeCommands : public test::TOnScreenTest {};

// The row is turned into an index of column 0 and scrolled into view before its rectangle is read,
// since a row outside the viewport could not be hit. The row has to exist: an invalid index has no
// rectangle to click.
void ClickRow(QListView& list, int row) {
  const QModelIndex index = list.model()->index(row, 0);
  list.scrollTo(index);
  // visualRect() counts in the viewport's coordinates, so the click goes to the viewport and not
  // to the list itself.
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(index).center());
}

// The form must be shown already. It is brought to the front first because the picture is taken
// from the screen, where another window could cover it.
void Shoot(TfrmImportCSV& form, const char* name) {
  form.activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
  const QImage shot = test::GrabFromScreen(form);
  // Saved ahead of the checks, so a failing check still leaves its picture.
  test::SaveScreenshot(shot, QString::fromLatin1(name));
  test::ExpectNothingClipped(form);
  test::ExpectTextsDrawn(shot, form,
                         {"Label1", "Label2", "ListBox1", "ListBox2", "SpeedButton3", "Button1", "Button2"});
}

TEST_F(OnScreenExchangeCommands, TheLinkDialogOverAnExportedFileIsUsedWithTheMouse) {
  test::TMainWindowWorld world;
  // The data file has to exist before Start() is given its path.
  world.MakeDataFile(world.File("first.zlv"));
  ASSERT_TRUE(world.Start(world.File("first.zlv")));
  TfrmZLVMain& window = *world.window;
  // Each task goes both into the window's list, whose count is compared at the end, and into the
  // Q_Task dataset.
  for (const char* description : {"Plan holiday", "Book flights"}) {
    auto* item = new TAppointment(&window.Appointments());
    item->SetIsATask(true);
    item->SetDescription(QString::fromLatin1(description));
    window.Appointments().Add(item);
    item->SaveToDataset(*DM->Q_Task);
  }
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

  // The File menu with its Import submenu open.
  QMenuBar* bar = window.menuBar();
  auto* fileMenu = bar->findChild<QMenu*>(QStringLiteral("FileMenu"));
  ASSERT_NE(fileMenu, nullptr);
  // actionGeometry() is relative to the bar, so the bar is what gets clicked.
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(fileMenu->menuAction()).center());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(fileMenu));
  QMenu& importMenu = Child<QMenu>(window, "ImportMenu");
  // Hovering opens a submenu only after a delay of the style, hence the wait on the next line.
  QTest::mouseMove(fileMenu, fileMenu->actionGeometry(importMenu.menuAction()).center());
  ASSERT_TRUE(test::WaitUntil([&] { return importMenu.isVisible(); }));
  test::SaveScreenshot(test::GrabFromScreen(importMenu), QStringLiteral("exchange_import_menu"));
  // An open popup takes the mouse input, so it is closed before the dialogs below are clicked.
  fileMenu->close();

  const QString exported = world.File("tasks.csv");
  {
    // The script is in place before the action is triggered, because a modal dialog holds up
    // trigger() until it is answered.
    TModalScript script{Box(QStringLiteral("formatting from notes"), mrYes), FileDialog("SDExport", exported),
                        Box(QStringLiteral("Exporting finished."))};
    Child<QAction>(window, "AExportTodo").trigger();
  }
  // Set by the last step of the script. Without it the test would pass when the link dialog never
  // opened, as the count would be 2 then too.
  bool shown = false;
  {
    TModalScript script{FileDialog("ODImport", exported), Box(QStringLiteral("advisable to backup")),
                        [](QDialog& backup) { backup.reject(); },
                        [&](QDialog& dialog) {
                          // A cast to a reference throws on any other dialog instead of giving a
                          // null pointer.
                          auto& form = dynamic_cast<TfrmImportCSV&>(dialog);
                          Shoot(form, "import_csv_opened");
                          // One row is selected in each list before SpeedButton1 is clicked to
                          // link the two.
                          ClickRow(form.ListBox1(), 0);
                          ClickRow(form.ListBox2(), 2);
                          QTest::mouseClick(&form.SpeedButton1(), Qt::LeftButton);
                          ClickRow(form.ListBox1(), 1);
                          Shoot(form, "import_csv_one_link");
                          QTest::mouseClick(&form.SpeedButton3(), Qt::LeftButton);
                          // Row 3 is the fourth entry, so the automatic linking must have produced
                          // at least four.
                          ClickRow(form.ListBox3(), 3);
                          Shoot(form, "import_csv_auto_connected");
                          EXPECT_TRUE(form.SpeedButton2().isEnabled());
                          shown = true;
                          QTest::mouseClick(&form.Button2(), Qt::LeftButton);
                        }};
    Child<QAction>(window, "AImportTodo").trigger();
  }
  EXPECT_TRUE(shown);
  EXPECT_EQ(window.Appointments().Count(), 2) << "cancelled: nothing imported";
}

// The dialog at the shortest and longest texts of its table.
TEST_F(OnScreenExchangeCommands, TheLinkDialogShowsShortAndLongTextsWhole) {
  for (const QString& language : {test::kShortLanguage, test::kLongLanguage}) {
    // Declared before the model and the form, so the stress texts stay in force until both are
    // destroyed.
    test::TStressLanguage stress(language, {&ImportCsvTexts()});
    TCsvFieldLinksModel links(TCsvImportMode::Contacts, {"First Name", "Last Name", "E-mail Address"});
    // Captions differ from the column names in these languages: linked by hand.
    links.AddLink(1, 0);
    // Two links for three columns leave one column unlinked, so the pictures show both cases.
    links.AddLink(3, 1);
    TfrmImportCSV form(links);
    form.show();
    ClickRow(form.ListBox3(), 0);
    Shoot(form, language == test::kShortLanguage ? "import_csv_short_texts" : "import_csv_long_texts");
  }
}

}  // namespace
}  // namespace zelvane
