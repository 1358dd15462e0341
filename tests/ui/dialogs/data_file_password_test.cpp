// The data file's password changed through the dialog, end to end on a file
// the program made: protected, the file no longer shows a task's text and
// opens only with the password; then the password is removed again.
#include "ui/dialogs/data_file_password.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "engine/sql/components/database.h"
#include "tests/data/items/item_file_fixture.h"
#include "tests/ui/controls/modal_script.h"
#include "tests/ui/controls/qt_test_app.h"
#include "ui/dialogs/change_password.h"

namespace zelvane {
namespace {

using test::TModalScript;

class DataFilePasswordTest : public itemtest::ItemFileTest {
 protected:
  static TModalScript::TAnswer Answer(const QString& oldPassword, const QString& newPassword) {
    return [=](QDialog& dialog) {
      auto& form = static_cast<TfrmChangePassword&>(dialog);
      QTest::keyClicks(&form.Edit1(), oldPassword);
      QTest::keyClicks(&form.Edit2(), newPassword);
      QTest::keyClicks(&form.Edit3(), newPassword);
      QTest::mouseClick(&form.Button1(), Qt::LeftButton);
    };
  }
  // The task's text as the file may hold it: a wide column stores UTF-16.
  bool FileShowsTask() {
    const QString text = QStringLiteral("Plainly visible task");
    const QByteArray bytes = FileBytes();
    return bytes.contains(text.toLatin1()) ||
           bytes.contains(QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2));
  }
  QByteArray FileBytes() {
    if (dm->DB->Connected()) dm->DB->FlushBuffers();
    QFile file(FileName());
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
  }
};

TEST_F(DataFilePasswordTest, ProtectReopenAndRemove) {
  Exec("INSERT INTO TTask (Description, Deleted, IsATask, Recurring, Remind) VALUES ('Plainly visible task', FALSE, TRUE, FALSE, FALSE)");
  dm->DB->Close();
  dm->DB->Open();
  ASSERT_TRUE(FileShowsTask());
  {
    TModalScript script{Answer(QString(), QStringLiteral("Geheim1"))};
    ASSERT_TRUE(ChangeDataFilePassword(*dm));
  }
  EXPECT_TRUE(dm->DB->Connected());
  EXPECT_EQ(Count("TTask", "Description = 'Plainly visible task'"), 1);
  dm->DB->Close();
  EXPECT_FALSE(FileShowsTask());

  // A fresh open with the password reads the task.
  dm->DB->SetPassword("Geheim1");
  dm->DB->Open();
  EXPECT_EQ(Count("TTask", "Description = 'Plainly visible task'"), 1);

  // Removed again: an empty new password.
  {
    TModalScript script{Answer(QStringLiteral("Geheim1"), QString())};
    ASSERT_TRUE(ChangeDataFilePassword(*dm));
  }
  dm->DB->Close();
  dm->DB->SetPassword("");
  dm->DB->Open();
  EXPECT_EQ(Count("TTask", "Description = 'Plainly visible task'"), 1);
}

TEST_F(DataFilePasswordTest, AFailedRewriteShowsTheLogAndKeepsTheOldPassword) {
  // A folder where the rewrite's copy must go makes the engine refuse.
  ASSERT_TRUE(QDir().mkpath(FileName() + QStringLiteral(".tmp/blocker")));
  QString shown;
  {
    TModalScript script{Answer(QString(), QStringLiteral("Geheim1")), [&](QDialog& box) {
                          shown = box.findChild<QLabel*>(QStringLiteral("MessageLabel"))->text();
                          QTest::keyClick(&box, Qt::Key_Return);
                        }};
    EXPECT_FALSE(ChangeDataFilePassword(*dm));
  }
  EXPECT_TRUE(shown.startsWith(QStringLiteral("The password was not changed."))) << shown.toStdString();
  EXPECT_GT(shown.size(), QStringLiteral("The password was not changed.").size() + 2);
  EXPECT_TRUE(dm->DB->Password().empty());
  EXPECT_TRUE(dm->DB->Connected());
  dm->DB->Close();
  dm->DB->Open();  // still without a password
  EXPECT_TRUE(dm->DB->Connected());
}

TEST_F(DataFilePasswordTest, CancelChangesNothing) {
  TModalScript script{[](QDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); }};
  EXPECT_FALSE(ChangeDataFilePassword(*dm));
  EXPECT_TRUE(dm->DB->Password().empty());
  EXPECT_TRUE(dm->DB->Connected());
}

}  // namespace
}  // namespace zelvane
