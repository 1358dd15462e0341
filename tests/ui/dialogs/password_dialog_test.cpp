// The engine's password dialog: its masked input, and a database component
// that asks through it until the right password is typed or Cancel pressed.
#include "ui/dialogs/password_dialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "engine/sql/components/database.h"
#include "engine/sql/components/session_list.h"
#include "engine/storage/base/engine_error.h"
#include "tests/ui/controls/modal_script.h"
#include "tests/ui/controls/qt_test_app.h"
#include "ui/dialogs/engine_dialogs.h"

namespace zelvane {
namespace {

using test::TModalScript;

// Tests the password prompt both through a database component whose Open brings it up and as a
// bare dialog with no database behind it. The fixture first creates an encrypted file in a
// temporary directory, and each database test then opens that file through a fresh component. The
// answers built here go into a script before Open is called, because the prompts come up inside
// that call. Each answer checks the dialog it is handed, enters its text and clicks one of the two
// buttons.
TModalScript::TAnswer Type(const QString& text, bool ok) {
  // Both values are captured by copy, since the answer runs only after this function has returned.
  return [text, ok](QDialog& dialog) {
    auto& form = static_cast<TVSXPassDialog&>(dialog);
    EXPECT_EQ(form.windowTitle(), "Database authentication");
    EXPECT_EQ(form.Pass().echoMode(), QLineEdit::Password) << "the password is never shown";
    EXPECT_TRUE(form.Pass().text().isEmpty());
    EXPECT_TRUE(form.lbName().text().isEmpty());
    form.Pass().insert(text);  // as typed; the key simulator knows only ASCII
    QTest::mouseClick(ok ? &form.cbOk() : &form.cbCancel(), Qt::LeftButton);
  };
}

class PasswordDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallEngineDialogs();
    file = dir.filePath(QStringLiteral("secret.zdb")).toStdString();
    vsx::TVSXDatabase creator(nullptr);
    creator.SetDatabaseName("creator");
    creator.SetDatabaseFileName(file);
    // The literal is split before the 1 because a hex escape takes in all hex digits that follow,
    // so \x801 would be read as one value too large for a char.
    creator.SetPassword("K\xE4se\x80" "1");  // "Käse€1" in the engine's code page
    creator.CryptoAlgorithm = 1;
    creator.CreateDatabase();
  }
  void TearDown() override {
    RemoveEngineDialogs();
    vsx::ShutDownComponentLayer();
  }
  std::unique_ptr<vsx::TVSXDatabase> Database() {
    auto db = std::make_unique<vsx::TVSXDatabase>(nullptr);
    db->SetDatabaseName("db");
    db->SetDatabaseFileName(file);
    return db;
  }

  QTemporaryDir dir;
  std::string file;
};

TEST_F(PasswordDialogTest, TheDialogIsAskedAgainUntilTheRightPasswordIsTyped) {
  auto db = Database();
  // The file's password in the engine's code page: "Käse€1".
  TModalScript script{Type(QStringLiteral("wrong"), true), Type(QString::fromUtf8("Käse€1"), true)};
  db->Open();
  EXPECT_TRUE(db->Connected());
  EXPECT_EQ(db->Password(), "K\xE4se\x80" "1");
  EXPECT_EQ(script.Answered(), 2);
}

TEST_F(PasswordDialogTest, CancelLeavesThePasswordAndGivesUpWithTheWrongPasswordError) {
  auto db = Database();
  // The component starts with a password that does not fit the file, so Open has to ask. After
  // Cancel this value must still be there, not the text entered in the dialog.
  db->SetPassword("old");
  TModalScript script{Type(QStringLiteral("typed"), false)};
  try {
    db->Open();
    ADD_FAILURE() << "the open should fail";
  } catch (const vsx::EVSXException& e) {
    EXPECT_EQ(e.NativeError(), 30445);
  }
  EXPECT_FALSE(db->Connected());
  EXPECT_EQ(db->Password(), "old");
}

TEST_F(PasswordDialogTest, SilentModeNeverShowsTheDialog) {
  auto db = Database();
  db->SetSilentMode(true);
  TModalScript script;
  EXPECT_THROW(db->Open(), vsx::EVSXException);
}

TEST_F(PasswordDialogTest, TheEditMasksWithAStarAndIsEmptiedWhenTaken) {
  TVSXPassDialog dialog(QStringLiteral("My data"));
  EXPECT_EQ(dialog.lbName().text(), "My data");
  EXPECT_EQ(dialog.lbName().textFormat(), Qt::PlainText);
  EXPECT_TRUE(dialog.cbOk().isDefault());
  QTest::keyClicks(&dialog.Pass(), QStringLiteral("abc"));
  // displayText is what the edit paints, while text() would still give the plain "abc".
  EXPECT_EQ(dialog.Pass().displayText(), "***");
  EXPECT_EQ(dialog.TakePassword(), "abc");
  EXPECT_TRUE(dialog.Pass().text().isEmpty());
}

}  // namespace
}  // namespace zelvane
