// The options and the backup through the main window, as a person uses
// them: Tools > Options, a setting changed and OK, and the window works by
// it at once; Cancel changes nothing; the setting survives a restart.
// File > Backup... writes the archive of the open file; the automatic
// backup at start-up asks only when it is on and a backup is due.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include "data/shared/clock.h"
#include "platform/code_page.h"
#include "tests/ui/controls/modal_script.h"
#include "tests/ui/main/main_window_world.h"
#include "ui/dialogs/backup_dialog.h"
#include "ui/dialogs/change_password.h"
#include "ui/dialogs/data_module_prompts.h"
#include "ui/dialogs/ask_password.h"
#include "ui/dialogs/options_dialog.h"

namespace zelvane {
namespace {

using test::TModalScript;

class OptionsWindow : public test::TMainWindowWorld {};

void ClickBox(QAbstractButton& box) { QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(6, box.height() / 2)); }

// The options dialog answered: the timed autosave's box clicked, then
// `button` ("Button1" OK or "Button2" Cancel).
TModalScript::TAnswer ToggleTimedAutosave(const char* button) {
  return [button](QDialog& dialog) {
    auto* form = dynamic_cast<TfrmOptions*>(&dialog);
    ASSERT_NE(form, nullptr) << dialog.objectName().toStdString();
    EXPECT_EQ(form->CurrentPage(), 0);
    ClickBox(form->Control<QCheckBox>("CheckBox36"));
    QTest::mouseClick(&form->Control<QPushButton>(button), Qt::LeftButton);
  };
}

TEST(OptionsWindowTest, ASettingChangedTakesEffectAtOnceAndSurvivesARestart) {
  OptionsWindow world;
  const QString file = world.File(QStringLiteral("Tasks.zlv"));
  world.MakeDataFile(file);
  ASSERT_TRUE(world.Start(file));
  const bool initially = world.window->RC.Values().GetBool(QStringLiteral("SaveTimed"));
  ASSERT_EQ(world.window->AutosaveTimer->isActive(), initially);
  {
    TModalScript script{ToggleTimedAutosave("Button2")};
    world.window->AOptions->trigger();
  }
  EXPECT_EQ(world.window->AutosaveTimer->isActive(), initially);
  EXPECT_EQ(world.window->RC.Values().GetBool(QStringLiteral("SaveTimed")), initially);
  {
    TModalScript script{ToggleTimedAutosave("Button1")};
    world.window->AOptions->trigger();
  }
  EXPECT_EQ(world.window->AutosaveTimer->isActive(), !initially);
  world.window->SaveAndShutDown();
  world.window.reset();
  frmZLVMain = nullptr;
  ASSERT_TRUE(world.Start(file));
  EXPECT_EQ(world.window->RC.Values().GetBool(QStringLiteral("SaveTimed")), !initially);
  EXPECT_EQ(world.window->AutosaveTimer->isActive(), !initially);
}

TEST(OptionsWindowTest, TheDatabaseShortcutsCommandOpensItsPage) {
  OptionsWindow world;
  const QString file = world.File(QStringLiteral("Tasks.zlv"));
  world.MakeDataFile(file);
  ASSERT_TRUE(world.Start(file));
  TModalScript script{[](QDialog& dialog) {
    auto& form = dynamic_cast<TfrmOptions&>(dialog);
    EXPECT_EQ(form.CurrentPage(), 2);
    form.reject();
  }};
  world.window->AShortcutsDB->trigger();
}

TEST(OptionsWindowTest, FileBackupWritesTheArchiveOfTheOpenFile) {
  OptionsWindow world;
  const QString file = world.File(QStringLiteral("Tasks.zlv"));
  world.MakeDataFile(file);
  ASSERT_TRUE(world.Start(file));
  const QString folder = world.File(QStringLiteral("backups"));
  {
    TModalScript script{[folder](QDialog& dialog) {
      auto& form = dynamic_cast<TfrmBackup&>(dialog);
      EXPECT_FALSE(form.CountingDown());  // by hand: no countdown
      form.AdvDirectoryEdit1().setText(folder);
      form.AdvSpinEdit1().setValue(3);
      QTest::mouseClick(&form.Button1(), Qt::LeftButton);
    }};
    world.window->ABackup->trigger();
  }
  const QStringList archives = QDir(folder).entryList({QStringLiteral("Tasks *.zip")}, QDir::Files);
  EXPECT_EQ(archives.size(), 1) << archives.join(u',').toStdString();
  EXPECT_TRUE(DM->DB->Connected());  // reopened after the archive
}

// A new file's last backup is the moment it was made, every day by default:
// the start-up backup falls due the next day, and only when it is on does
// its dialog stand in front of the window, counting down (Cancel stops it
// and no retry follows while the window runs).
TEST(OptionsWindowTest, TheStartUpBackupAsksOnlyWhenItIsOnAndABackupIsDue) {
  struct TCase {
    bool onStartup;
    int daysLater;
    bool asks;
  };
  for (const TCase& c : {TCase{true, 0, false}, TCase{true, 1, true}, TCase{false, 3, false}}) {
    SCOPED_TRACE(testing::Message() << "on start-up " << c.onStartup << ", " << c.daysLater << " days later");
    OptionsWindow world;
    world.WriteSettings(QByteArray("[\\Unsorted]\nFirstStart=0\nBackupOnStartup=") + (c.onStartup ? "1" : "0") +
                        "\n[\\Tips]\nShowTipOfTheDay=0\n");
    const QString file = world.File(QStringLiteral("Tasks.zlv"));
    world.MakeDataFile(file);
    TScopedClock clock(ClockNow() + c.daysLater);
    {
      TModalScript script;
      if (c.asks) {
        script.Add([](QDialog& dialog) {
          auto& form = dynamic_cast<TfrmBackup&>(dialog);
          EXPECT_TRUE(form.CountingDown());
          QTest::mouseClick(&form.Button2(), Qt::LeftButton);
        });
      }
      ASSERT_TRUE(world.Start(file));
    }
    EXPECT_EQ(world.window->SkipBackupRetry, c.asks);
    EXPECT_TRUE(DM->DB->Connected());
  }
}

// The change-password dialog answered as typed.
TModalScript::TAnswer NewPassword(const QString& oldPassword, const QString& newPassword) {
  return [=](QDialog& dialog) {
    auto* form = dynamic_cast<TfrmChangePassword*>(&dialog);
    ASSERT_NE(form, nullptr) << dialog.objectName().toStdString();
    QTest::keyClicks(&form->Edit1(), oldPassword);
    QTest::keyClicks(&form->Edit2(), newPassword);
    QTest::keyClicks(&form->Edit3(), newPassword);
    QTest::mouseClick(&form->Button1(), Qt::LeftButton);
  };
}

bool FileHolds(const QString& fileName, const QString& text) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = file.readAll();
  return bytes.contains(text.toLatin1()) ||
         bytes.contains(QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2));
}

TEST(OptionsWindowTest, AProtectedFileAsksForItsPasswordAtTheNextStartUntilTheProtectionIsRemoved) {
  OptionsWindow world;
  InstallDataModulePrompts();
  const QString file = world.File(QStringLiteral("Tasks.zlv"));
  const QString task = QStringLiteral("Plainly visible task");
  world.MakeDataFile(file, {"INSERT INTO TTask (Description, Deleted, IsATask, Recurring, Remind) VALUES "
                            "('Plainly visible task', FALSE, TRUE, FALSE, FALSE)"});
  ASSERT_TRUE(FileHolds(file, task));
  ASSERT_TRUE(world.Start(file));
  auto* changePassword = world.window->findChild<QAction*>(QStringLiteral("AChangePassword"));
  ASSERT_NE(changePassword, nullptr);
  {
    TModalScript script{NewPassword(QString(), QStringLiteral("Geheim1"))};
    changePassword->trigger();
  }
  world.window->SaveAndShutDown();
  world.window.reset();
  frmZLVMain = nullptr;
  EXPECT_FALSE(FileHolds(file, task));

  // The next start asks, and the file opens with the password.
  {
    TModalScript script{[](QDialog& dialog) {
      auto* prompt = dynamic_cast<TfrmAskPassword*>(&dialog);
      ASSERT_NE(prompt, nullptr) << dialog.objectName().toStdString();
      QTest::keyClicks(&prompt->Edit1(), QStringLiteral("Geheim1"));
      QTest::mouseClick(&prompt->Button1(), Qt::LeftButton);
    }};
    ASSERT_TRUE(world.Start(file));
  }
  EXPECT_EQ(world.window->DataFileName(), file);
  EXPECT_EQ(world.window->ItemLists().Counts().Tasks, 1);

  // Removed: the start after that asks nothing.
  {
    TModalScript script{NewPassword(QStringLiteral("Geheim1"), QString())};
    world.window->findChild<QAction*>(QStringLiteral("AChangePassword"))->trigger();
  }
  world.window->SaveAndShutDown();
  world.window.reset();
  frmZLVMain = nullptr;
  EXPECT_TRUE(FileHolds(file, task));
  {
    TModalScript script;
    ASSERT_TRUE(world.Start(file));
  }
  EXPECT_EQ(world.window->ItemLists().Counts().Tasks, 1);
  SetDMPrompts(nullptr);
}

}  // namespace
}  // namespace zelvane

namespace zelvane {
namespace {

// Every file below `folder` whose bytes hold `text` in any of the forms a
// password could be written in: Windows-1252, UTF-8, UTF-16.
QStringList FilesHolding(const QString& folder, const QString& text) {
  const QByteArray forms[] = {QByteArray::fromStdString(platform::Utf16ToCp1252(text.toStdU16String())), text.toUtf8(),
                              QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2)};
  QStringList holding;
  QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    QFile file(files.next());
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QByteArray bytes = file.readAll();
    for (const QByteArray& form : forms) {
      if (bytes.contains(form)) {
        holding << file.fileName();
        break;
      }
    }
  }
  return holding;
}

// Text beyond ASCII goes in as typed text does (QTest's key clicks know
// ASCII keys only).
// The change-password dialog answered with the old and new password.
TModalScript::TAnswer TypedNewPassword(const QString& oldPassword, const QString& newPassword) {
  return [=](QDialog& dialog) {
    auto* form = dynamic_cast<TfrmChangePassword*>(&dialog);
    ASSERT_NE(form, nullptr) << dialog.objectName().toStdString();
    form->Edit1().insert(oldPassword);
    form->Edit2().insert(newPassword);
    form->Edit3().insert(newPassword);
    QTest::mouseClick(&form->Button1(), Qt::LeftButton);
  };
}

// The password prompt of a start answered with `password`.
TModalScript::TAnswer TypePassword(const QString& password) {
  return [password](QDialog& dialog) {
    auto* prompt = dynamic_cast<TfrmAskPassword*>(&dialog);
    ASSERT_NE(prompt, nullptr) << dialog.objectName().toStdString();
    prompt->Edit1().insert(password);
    QTest::mouseClick(&prompt->Button1(), Qt::LeftButton);
  };
}

TEST(OptionsWindowTest, ANonAsciiPasswordSetAfterMistakesOpensTheFileWhereTheOldOneNoLongerDoesAndIsStoredNowhere) {
  OptionsWindow world;
  InstallDataModulePrompts();
  const QString file = world.File(QStringLiteral("Tasks.zlv"));
  world.MakeDataFile(file, {"INSERT INTO TTask (Description, Deleted, IsATask, Recurring, Remind) VALUES "
                            "('Kept task', FALSE, TRUE, FALSE, FALSE)"});
  const QString oldPassword = QStringLiteral("Alt-Paßwort");
  const QString newPassword = QStringLiteral("Grüße €5");
  ASSERT_TRUE(world.Start(file));
  QAction* changePassword = world.window->findChild<QAction*>(QStringLiteral("AChangePassword"));
  ASSERT_NE(changePassword, nullptr);
  {
    TModalScript script{TypedNewPassword(QString(), oldPassword)};
    changePassword->trigger();
  }
  // A wrong old password, then new fields that differ, then right.
  QStringList messages;
  {
    TModalScript script{[&](QDialog& dialog) {
                          auto& form = dynamic_cast<TfrmChangePassword&>(dialog);
                          form.Edit1().insert(QStringLiteral("alt-paßwort"));  // the case counts
                          form.Edit2().insert(newPassword);
                          form.Edit3().insert(newPassword);
                          QTest::mouseClick(&form.Button1(), Qt::LeftButton);
                          EXPECT_TRUE(form.Edit1().text().isEmpty());
                          form.Edit1().insert(oldPassword);
                          form.Edit3().setText(newPassword + QLatin1Char('!'));
                          QTest::mouseClick(&form.Button1(), Qt::LeftButton);
                          EXPECT_TRUE(form.Edit2().text().isEmpty() && form.Edit3().text().isEmpty());
                          form.Edit2().insert(newPassword);
                          form.Edit3().insert(newPassword);
                          QTest::mouseClick(&form.Button1(), Qt::LeftButton);
                        },
                        [&](QDialog& box) {
                          for (QLabel* label : box.findChildren<QLabel*>()) messages << label->text();
                          QTest::keyClick(&box, Qt::Key_Return);
                        },
                        [&](QDialog& box) {
                          for (QLabel* label : box.findChildren<QLabel*>()) messages << label->text();
                          QTest::keyClick(&box, Qt::Key_Return);
                        }};
    changePassword->trigger();
  }
  EXPECT_TRUE(messages.join(u'\n').contains(QStringLiteral("Invalid password!"))) << messages.join(u'\n').toStdString();
  EXPECT_TRUE(messages.join(u'\n').contains(QStringLiteral("must be equal"))) << messages.join(u'\n').toStdString();
  EXPECT_EQ(world.window->ItemLists().Counts().Tasks, 1);
  world.window->SaveAndShutDown();
  world.window.reset();
  frmZLVMain = nullptr;
  EXPECT_EQ(FilesHolding(world.Folder(), newPassword), QStringList());
  EXPECT_EQ(FilesHolding(world.Folder(), oldPassword), QStringList());

  // The old password no longer opens the file: asked again, the new one does.
  {
    TModalScript script{TypePassword(oldPassword), TypePassword(newPassword)};
    ASSERT_TRUE(world.Start(file));
    EXPECT_EQ(script.Answered(), 2);
  }
  EXPECT_EQ(world.window->DataFileName(), file);
  EXPECT_EQ(world.window->ItemLists().Counts().Tasks, 1);

  // The empty password removes the protection: the next start asks nothing.
  {
    TModalScript script{TypedNewPassword(newPassword, QString())};
    world.window->findChild<QAction*>(QStringLiteral("AChangePassword"))->trigger();
  }
  world.window->SaveAndShutDown();
  world.window.reset();
  frmZLVMain = nullptr;
  {
    TModalScript script;
    ASSERT_TRUE(world.Start(file));
  }
  EXPECT_EQ(world.window->ItemLists().Counts().Tasks, 1);
  EXPECT_EQ(FilesHolding(world.Folder(), newPassword), QStringList());
  SetDMPrompts(nullptr);
}

}  // namespace
}  // namespace zelvane
