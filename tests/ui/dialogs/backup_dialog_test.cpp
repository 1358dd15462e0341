// The backup dialog used as a person uses it, over a data file the program
// made: the countdown through its tick, stopped by a touch; Cancel; OK with a
// period of 0; a run that writes the archive and closes; exclusive access
// refused (Abort) and granted after a Retry.
#include "ui/dialogs/backup_dialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include "data/settings/program_settings.h"
#include "data/shared/clock.h"
#include "data/shared/date_serial.h"
#include "engine/sql/components/database.h"
#include "engine/sql/components/table.h"
#include "exchange/backup/backup_run.h"
#include "tests/data/items/item_file_fixture.h"
#include "tests/ui/controls/modal_script.h"
#include "tests/ui/controls/qt_test_app.h"
#include "ui/controls/modal_result.h"

namespace zelvane {
namespace {

using test::TModalScript;

// Fixture that gives the tests in this file the same starting point: known program settings, a
// stored backup folder inside the test's own directory and a period of 7. ShowBackupDialog returns
// only once the dialog has closed, so a test builds its TModalScript first; the script's steps
// then act on the dialogs as they open. What happened is judged afterwards from the archive folder
// and the TSystem row.
class BackupDialogTest : public itemtest::ItemFileTest {
 protected:
  void SetUp() override {
    ItemFileTest::SetUp();
    Settings().Values().SetValue(QStringLiteral("BackupDontCountdown"), false);
    Settings().Values().SetValue(QStringLiteral("BackupOnStartup"), true);
    Settings().Values().SetValue(QStringLiteral("BackupOnShutdown"), false);
    // dm and dir belong to the base fixture, so its SetUp has to come first.
    StoreBackupSettings(*dm, Folder(), 7);
  }
  void TearDown() override {
    // The hooks are kept outside the fixture and one test installs lambdas that refer to its own
    // local counters. Emptying them here keeps a later backup from calling into variables that are
    // gone.
    SetBackupExclusiveAccess({});
    ItemFileTest::TearDown();
  }
  QString Folder() const { return QString::fromStdString(dir.File("backups")); }
  // Hidden files count too, so a leftover of that kind would also fail the tests that expect no
  // archive. A folder that was never created gives an empty list.
  QStringList Archives() const { return QDir(Folder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot); }
  // Compared as text, before against after; at(0) throws if the query gives no row.
  std::string LastBackup() { return Column("SELECT LastBackup FROM TSystem", "LastBackup").at(0); }
};

// A click on a check box's or radio button's box, where a person clicks.
void ClickBox(QAbstractButton& box) { QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(6, box.height() / 2)); }

// The countdown as the user sees it, one tick at a time.
void ExpectCountdown(TfrmBackup& form, int seconds) {
  EXPECT_EQ(form.Button1().text(), QStringLiteral("&Ok (%1)").arg(seconds));
  EXPECT_EQ(form.Label4().text(),
            QStringLiteral("Backup will start automatically in %1 seconds. Choose Cancel to skip.").arg(seconds));
}

TEST_F(BackupDialogTest, SettingsAreLoaded) {
  TfrmBackup form;
  form.LoadSettings();
  EXPECT_EQ(form.AdvDirectoryEdit1().text(), Folder());
  EXPECT_EQ(form.AdvSpinEdit1().value(), 7);
  EXPECT_TRUE(form.SpTBXCheckBox1().isChecked());
  EXPECT_FALSE(form.SpTBXCheckBox2().isChecked());
  // Boxes 3 and 4 mirror the startup and shutdown values from SetUp, true and false.
  EXPECT_TRUE(form.SpTBXCheckBox3().isChecked());
  EXPECT_FALSE(form.SpTBXCheckBox4().isChecked());
}

TEST_F(BackupDialogTest, AnEmptyFolderSettingShowsTheDefaultBackupFolder) {
  // Replaces the folder SetUp stored. Only the end of the path is compared below, because what
  // precedes it depends on the machine.
  StoreBackupSettings(*dm, QString(), 7);
  TfrmBackup form;
  form.LoadSettings();
  EXPECT_TRUE(form.AdvDirectoryEdit1().text().endsWith(QStringLiteral("/Zelvane Backups")));
}

TEST_F(BackupDialogTest, CountdownTicksDownAndATouchStopsIt) {
  TModalScript script{[](QDialog& dialog) {
    auto& form = static_cast<TfrmBackup&>(dialog);
    EXPECT_TRUE(form.CountingDown());
    EXPECT_EQ(form.Timer1().interval(), 1000);
    form.Timer1().stop();  // the test ticks by hand
    ExpectCountdown(form, 10);
    form.Timer1Timer();
    ExpectCountdown(form, 9);
    form.Timer1Timer();
    ExpectCountdown(form, 8);
    // Runs again so that the click has a live countdown to stop, not one the test had already
    // halted.
    form.Timer1().start();
    ClickBox(form.SpTBXCheckBox2());
    EXPECT_FALSE(form.CountingDown());
    EXPECT_EQ(form.Button1().text(), QStringLiteral("&Ok"));
    EXPECT_TRUE(form.Label4().text().isEmpty());
    // The stopped countdown will not close the dialog any more, so the script has to, or
    // ShowBackupDialog would not return.
    QTest::mouseClick(&form.Button2(), Qt::LeftButton);
  }};
  EXPECT_FALSE(ShowBackupDialog(true, true));
  EXPECT_TRUE(Archives().isEmpty());
}

TEST_F(BackupDialogTest, CountdownReachingZeroBacksUpAndCloses) {
  const std::string before = LastBackup();
  // Fixes the time for the whole run, which makes the archive name predictable: 7:08:09 on 6 May
  // 2031 becomes "2031-05-06 070809". It must stay in scope until the dialog has closed.
  TScopedClock clock(DateTimeToSerial(QDateTime(QDate(2031, 5, 6), QTime(7, 8, 9))));
  TModalScript script{[](QDialog& dialog) {
    auto& form = static_cast<TfrmBackup&>(dialog);
    // With the real timer halted, the ticks below are the only ones counted.
    form.Timer1().stop();
    for (int i = 0; i < TfrmBackup::kCountdownSeconds; ++i) form.Timer1Timer();
  }};
  // A finished backup returns false just as a cancelled dialog does, so the result alone proves
  // nothing; the archive and the changed LastBackup do.
  EXPECT_FALSE(ShowBackupDialog(true, false));
  EXPECT_EQ(Archives(), QStringList{QStringLiteral("test 2031-05-06 070809.zip")});
  EXPECT_NE(LastBackup(), before);
  EXPECT_TRUE(dm->DB->Connected());
}

TEST_F(BackupDialogTest, DontCountdownStartsAtTheFirstShortTick) {
  Settings().Values().SetValue(QStringLiteral("BackupDontCountdown"), true);
  TModalScript script{[](QDialog& dialog) {
    auto& form = static_cast<TfrmBackup&>(dialog);
    // 50 ms in place of the usual 1000. The script neither stops the timer nor presses a button,
    // so the dialog's own tick has to start the backup and close it.
    EXPECT_EQ(form.Timer1().interval(), 50);
  }};
  EXPECT_FALSE(ShowBackupDialog(true, false));
  // The clock is not fixed here, so the name varies and only the number of archives is checked.
  EXPECT_EQ(Archives().size(), 1);
}

TEST_F(BackupDialogTest, AManualRunDoesNotCountDownAndCancelWritesNothing) {
  TModalScript script{[](QDialog& dialog) {
    auto& form = static_cast<TfrmBackup&>(dialog);
    EXPECT_FALSE(form.CountingDown());
    EXPECT_EQ(form.Button1().text(), QStringLiteral("&Ok"));
    // Escape takes the keyboard way out; other tests click Button2 for the same end.
    QTest::keyClick(&form, Qt::Key_Escape);
  }};
  const std::string before = LastBackup();
  // The first argument is what separates this from the countdown tests, which pass true.
  EXPECT_FALSE(ShowBackupDialog(false, true));
  EXPECT_TRUE(Archives().isEmpty());
  EXPECT_EQ(LastBackup(), before);
}

TEST_F(BackupDialogTest, OkWithPeriodZeroStoresTheFolderEvenWithoutRememberAndMakesNoArchive) {
  const QString other = QString::fromStdString(dir.File("elsewhere"));
  TModalScript script{[&](QDialog& dialog) {
    auto& form = static_cast<TfrmBackup&>(dialog);
    // The box starts out checked, as SettingsAreLoaded shows, so this click clears it.
    ClickBox(form.SpTBXCheckBox1());
    form.AdvDirectoryEdit1().clear();
    QTest::keyClicks(&form.AdvDirectoryEdit1(), other);
    // Selecting first makes the typed 0 replace the 7; otherwise the digit would join it.
    form.AdvSpinEdit1().selectAll();
    QTest::keyClicks(&form.AdvSpinEdit1(), QStringLiteral("0"));
    QTest::mouseClick(&form.Button1(), Qt::LeftButton);
  }};
  // True comes back here, where OK was pressed but no backup ran, unlike the runs that write an
  // archive.
  EXPECT_TRUE(ShowBackupDialog(false, true));
  EXPECT_EQ(QString::fromStdString(Column("SELECT BackupPath FROM TSystem", "BackupPath").at(0)), other);
  EXPECT_EQ(Column("SELECT BackupDays FROM TSystem", "BackupDays").at(0), "0");
  // The folder is stored as a setting only; it is not created on disk.
  EXPECT_FALSE(QDir(other).exists());
}

TEST_F(BackupDialogTest, RadioButtonsAreStoredAtOnce) {
  TModalScript script{[](QDialog& dialog) {
    auto& form = static_cast<TfrmBackup&>(dialog);
    ClickBox(form.SpTBXCheckBox4());
    // Read while the dialog is still open and before any OK, which is what shows the click itself
    // stores both values. Leaving through Button2 afterwards does not matter to them.
    EXPECT_FALSE(Settings().Values().GetBool(QStringLiteral("BackupOnStartup")));
    EXPECT_TRUE(Settings().Values().GetBool(QStringLiteral("BackupOnShutdown")));
    QTest::mouseClick(&form.Button2(), Qt::LeftButton);
  }};
  ShowBackupDialog(false, false);
}

TEST_F(BackupDialogTest, ExclusiveAccessRefusedAbortLeavesTheDialogOpenRetryRuns) {
  int requests = 0;
  int releases = 0;
  SetBackupExclusiveAccess({[&](const QString& reason, int timeout) {
                              EXPECT_EQ(reason, QStringLiteral("Backup data..."));
                              EXPECT_EQ(timeout, 10);
                              // Refuses requests 1 and 2 and grants the third: the first click
                              // uses one request and ends in Abort, the second uses two, with
                              // Retry between them.
                              return ++requests >= 3;
                            },
                            [&] { ++releases; }, QStringLiteral("Another instance holds the file")});
  const std::string before = LastBackup();
  TModalScript script{
      [&](QDialog& dialog) {
        auto& form = static_cast<TfrmBackup&>(dialog);
        // This call returns only after the script's second step has pressed Abort in the box that
        // opens on top, so the checks below see the state after the refusal.
        QTest::mouseClick(&form.Button1(), Qt::LeftButton);  // refused: Abort
        EXPECT_TRUE(form.isVisible());
        EXPECT_TRUE(Archives().isEmpty());
        EXPECT_EQ(LastBackup(), before);
        QTest::mouseClick(&form.Button1(), Qt::LeftButton);  // refused, Retry, granted
      },
      [](QDialog& box) { QTest::mouseClick(box.findChild<QPushButton*>(QStringLiteral("ButtonAbort")), Qt::LeftButton); },
      [](QDialog& box) { QTest::mouseClick(box.findChild<QPushButton*>(QStringLiteral("ButtonRetry")), Qt::LeftButton); }};
  EXPECT_FALSE(ShowBackupDialog(false, true));
  EXPECT_EQ(requests, 3);
  // Three requests but one release: refused requests must not be released, the granted one exactly
  // once.
  EXPECT_EQ(releases, 1);
  EXPECT_EQ(Archives().size(), 1);
  EXPECT_TRUE(dm->DB->Connected());
}

}  // namespace
}  // namespace zelvane
