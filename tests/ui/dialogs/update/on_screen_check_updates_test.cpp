// The update check on a real display against a local HTTPS server with a
// certificate only the test trusts and a signing key of the test's own:
// the latest version, a newer one downloaded and handed to the desktop, a
// bad signature, a server that is down, Cancel answered No, a silent check.
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QDeadlineTimer>
#include <QLabel>
#include <QTest>
#include <functional>

#include "data/settings/program_settings.h"
#include "data/shared/folders.h"
#include "exchange/update/update_page.h"
#include "tests/exchange/update/update_test_support.h"
#include "tests/ui/controls/layout_check.h"
#include "tests/ui/controls/modal_script.h"
#include "ui/controls/modal_result.h"
#include "tests/ui/controls/on_screen.h"
#include "ui/dialogs/update/check_updates.h"

namespace zelvane {
namespace {

using test::Child;

// A message box whose text holds part, closed with result.
test::TModalScript::TAnswer Box(const QString& part, int result = mrOk) {
  // part and result are captured by value because the answer runs later, when the dialog opens and
  // Box has long returned.
  return [part, result](QDialog& dialog) {
    QStringList texts;
    // The texts of all labels are joined, so the check does not depend on which label of the box
    // carries the message.
    for (QLabel* label : dialog.findChildren<QLabel*>()) texts << label->text();
    EXPECT_TRUE(texts.join(QLatin1Char('\n')).contains(part)) << texts.join(QLatin1Char('\n')).toStdString();
    // Ends the dialog directly, without a button. It is reached even when the text check above
    // failed, so a wrong box cannot leave the modal loop waiting.
    dialog.done(result);
  };
}

// Transfers and the sanitizers take their time.
constexpr int kLongWait = 15000;
using updatetest::TAnswer;

// Gives the tests a temporary program folder, a local server and a signing key, and hooks that
// write their names into calls instead of acting. A test fills the server with Page and Package,
// queues its answers, then builds the form from Config and Hooks. The hooks hold this, so a form
// must not outlive the fixture.
class OnScreenCheckUpdates : public test::TOnScreenTest {
 protected:
  void SetUp() override {
    TOnScreenTest::SetUp();
    // A skip in the base SetUp only returns from that function, so this one has to stop by itself.
    if (IsSkipped()) return;
    SetExeFolderOverride(folder.path());
    // Starts from zero so that a value above 0 later proves that the check under test recorded its
    // time.
    Settings().Values().SetValue(QStringLiteral("LastAutoCheck"), 0.0);
  }
  // The override is global to the process; left in place it would point later tests at a removed
  // folder.
  void TearDown() override { SetExeFolderOverride(QString()); }

  TUpdateConfig Config() {
    TUpdateConfig config;
    config.PageUrl = QUrl(server.Url(QStringLiteral("/update.htm")));
    config.PublicKey = key.PublicKey();
    config.ExtraCaCertificates = {updatetest::TestCertificate()};
    // Longer than kLongWait (20000 against 15000), so the waits in the tests run out first.
    config.TimeoutMs = 20000;
    return config;
  }

  TfrmCheckUpdates::THooks Hooks() {
    TfrmCheckUpdates::THooks hooks;
    hooks.RemoveTrayIcon = [this] { calls << "remove tray"; };
    hooks.AddTrayIcon = [this] { calls << "add tray"; };
    hooks.SaveAndShutDown = [this] { calls << "shut down"; };
    hooks.ReopenDataFile = [this] { calls << "reopen"; };
    hooks.CloseDatabaseAndTerminate = [this] { calls << "terminate"; };
    hooks.OpenFile = [this](const QString& file) {
      // Only the file name is recorded, which keeps the temporary folder's path out of the
      // expected lists.
      calls << "open " + QFileInfo(file).fileName();
      return openSucceeds;
    };
    return hooks;
  }

  void Page(const QString& version, const QString& download = QStringLiteral("/files/zelvane-9.0.deb"),
            const QString& clientName = QString()) {
    // Replaces an earlier answer for the same path, so the silent check can call Page again for
    // its next case. An empty clientName still leaves its meta tag in the page, with empty
    // content.
    server.Answers["/update.htm"] = TAnswer{
        200,
        QStringLiteral("<html><head><meta name=\"mxVersion\" content=\"%1\"><meta name=\"mxDownload\" content=\"%2\">"
                       "<meta name=\"mxClientSideName\" content=\"%3\"></head></html>")
            .arg(version, download, clientName)
            .toUtf8(),
        {},
        false};
  }
  void Package(const QString& path, const QByteArray& bytes, const QByteArray& signature) {
    server.Answers[path] = TAnswer{200, bytes, {}, false};
    // The signature is served beside the package under the same path plus ".sig", as Base64 text.
    // The caller makes it, so a test can pass one from another key.
    server.Answers[path + ".sig"] = TAnswer{200, signature.toBase64(), {}, false};
  }

  // Yes to the question, Download in the information window.
  static test::TModalScript::TAnswer Yes() { return Box(QStringLiteral("new version"), mrYes); }
  static test::TModalScript::TAnswer Download() {
    return [](QDialog& info) {
      EXPECT_EQ(info.objectName(), QStringLiteral("Tfrm_ShowInfoUpdate"));
      // Presses the window's real button, unlike Box, which ends a dialog with a result code.
      QTest::mouseClick(&Child<QPushButton>(info, "OKButton"), Qt::LeftButton);
    };
  }

  QTemporaryDir folder;
  updatetest::TTestHttpsServer server;
  updatetest::TTestKey key;
  QStringList calls;
  bool openSucceeds = true;
};

TEST_F(OnScreenCheckUpdates, TheLatestVersionSaysSoAndTheButtonReadsClose) {
  Page(ProgramVersionText());
  TfrmCheckUpdates form(Config(), Hooks());
  form.show();
  ASSERT_TRUE(test::WaitUntil([&] { return form.NewVersionLabel().isVisible(); }, kLongWait));
  EXPECT_EQ(form.NewVersionLabel().text(), QStringLiteral("You have the latest version"));
  EXPECT_EQ(form.CloseBtn().text(), QStringLiteral("&Close"));
  EXPECT_GT(Settings().Values().GetFloat(QStringLiteral("LastAutoCheck")), 0);
  const QImage shot = test::GrabFromScreen(form);
  test::SaveScreenshot(shot, "check_updates_latest");
  test::ExpectNothingClipped(form);
  test::ExpectTextsDrawn(shot, form, {"Label1", "Label4", "Label5", "Label6", "CloseBtn"});
}

TEST_F(OnScreenCheckUpdates, ANewerSignedPackageIsHandedToTheDesktopAfterTheShutDown) {
  // The client-side name climbs out of the folder and starts with a dot. The file must still land
  // in Update, as plain "bashrc".
  Page(QStringLiteral("999.0"), QStringLiteral("/files/zelvane-9.0.deb"), QStringLiteral("../../../.bashrc"));
  const QByteArray package(300000, 'z');
  Package(QStringLiteral("/files/zelvane-9.0.deb"), package, key.Sign(package));
  test::TModalScript script{Yes(), Download()};
  TfrmCheckUpdates form(Config(), Hooks());
  form.show();
  // "terminate" is the last hook in the expected order, so once it is there the whole list can be
  // compared.
  ASSERT_TRUE(test::WaitUntil([&] { return calls.contains(QStringLiteral("terminate")); }, kLongWait));
  EXPECT_EQ(calls, (QStringList{"remove tray", "shut down", "open bashrc", "terminate"}));
  EXPECT_EQ(form.TargetFile(), GetSettingsFolder() + QStringLiteral("Update/bashrc"));
  QFile file(form.TargetFile());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), package);
}

TEST_F(OnScreenCheckUpdates, ABadSignatureIsNeverOpenedAndTheFileIsGone) {
  Page(QStringLiteral("999.0"));
  const QByteArray package(4000, 'z');
  // A well-formed signature over the right bytes, but from a key other than the one in Config, so
  // only the check against the public key can refuse it.
  updatetest::TTestKey stranger;
  Package(QStringLiteral("/files/zelvane-9.0.deb"), package, stranger.Sign(package));
  test::TModalScript script{Yes(), Download(), Box(QStringLiteral("Cannot run installation file"))};
  TfrmCheckUpdates form(Config(), Hooks());
  form.show();
  ASSERT_TRUE(test::WaitUntil([&] { return script.Answered() == 3; }, kLongWait));
  // The tray icon was removed before the file was verified; no shut down, open or terminate may
  // follow a refusal.
  EXPECT_EQ(calls, (QStringList{"remove tray"}));
  EXPECT_FALSE(QFile::exists(GetSettingsFolder() + QStringLiteral("Update/zelvane-9.0.deb")));
}

TEST_F(OnScreenCheckUpdates, AServerThatIsDownIsAnErrorAndTheCheckIsStillRecorded) {
  // Closed before the form exists, so its first request already fails; Config still builds the
  // address from the server object.
  server.Close();
  test::TModalScript script{Box(QStringLiteral("Error accessing data from the web!"))};
  TfrmCheckUpdates form(Config(), Hooks());
  form.show();
  ASSERT_TRUE(test::WaitUntil([&] { return script.Answered() == 1; }, kLongWait));
  EXPECT_GT(Settings().Values().GetFloat(QStringLiteral("LastAutoCheck")), 0);
  EXPECT_TRUE(calls.isEmpty());
}

TEST_F(OnScreenCheckUpdates, CancelDuringADownloadAnsweredNoGoesOn) {
  Page(QStringLiteral("999.0"));
  server.Answers["/files/zelvane-9.0.deb.sig"] = TAnswer{200, key.Sign("x").toBase64(), {}, false};
  // The last field is true here, unlike in the other answers. The test needs this transfer to stay
  // unfinished while Cancel is pressed twice.
  server.Answers["/files/zelvane-9.0.deb"] = TAnswer{200, {}, {}, true};
  test::TModalScript script{Yes(), Download()};
  TfrmCheckUpdates form(Config(), Hooks());
  form.show();
  // Waits for both, so the screenshot shows the progress and the click meets a running download.
  ASSERT_TRUE(test::WaitUntil([&] { return form.Downloading() && form.SizeLabel().isVisible(); }, kLongWait));
  test::SaveScreenshot(test::GrabFromScreen(form), "check_updates_downloading");
  // Queued before the click, because the question opens and is answered inside mouseClick. When
  // the click returns, the answer No has already been handled and the form can be checked at once.
  script.Add(Box(QStringLiteral("abort downloading"), mrNo));
  QTest::mouseClick(&form.CloseBtn(), Qt::LeftButton);
  EXPECT_TRUE(form.Downloading());
  EXPECT_TRUE(form.isVisible());
  script.Add(Box(QStringLiteral("abort downloading"), mrYes));
  QTest::mouseClick(&form.CloseBtn(), Qt::LeftButton);
  EXPECT_FALSE(form.isVisible());
}

// The silent check runs unshown and frees itself; only a newer version
// brings it (and its question) to the screen.
TEST_F(OnScreenCheckUpdates, ASilentCheckShowsNothingUnlessANewerVersionIsOffered) {
  struct TCase {
    const char* name;
    QString version;  // empty: the server is down
    bool asks;
  };
  const TCase cases[] = {
      {"the same version", ProgramVersionText(), false},
      {"an older version", QStringLiteral("0.0.0.1"), false},
      {"a newer version", QStringLiteral("999.0"), true},
      {"server down", QString(), false},  // last: the server stays closed
  };
  // The parent of the silent form; the answer below uses it to find a form that the test has no
  // other name for at that moment.
  QWidget owner;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset for each case, or the time recorded by the case before would satisfy the check below.
    Settings().Values().SetValue(QStringLiteral("LastAutoCheck"), 0.0);
    if (c.version.isEmpty()) {
      server.Close();
    } else {
      Page(c.version);
    }
    // Set only from inside the question, so it stays false for the cases that must not ask.
    bool shownWhenAsked = false;
    test::TModalScript script;
    if (c.asks) {
      script.Add([&](QDialog& box) {
        auto* form = owner.findChild<TfrmCheckUpdates*>();
        shownWhenAsked = form->isVisible();
        test::SaveScreenshot(test::GrabFromScreen(*form), "check_updates_silent_newer");
        // Box builds an answer, which is called on the spot: it checks the text and closes the
        // question with No.
        Box(QStringLiteral("new version"), mrNo)(box);
      });
    }
    // A QPointer turns null when its object is deleted, which is how the test sees the form free
    // itself without touching it afterwards.
    QPointer<TfrmCheckUpdates> check = StartSilentUpdateCheck(Config(), Hooks(), &owner);
    ASSERT_FALSE(check.isNull());
    EXPECT_FALSE(check->isVisible()) << "shown before the page was read";
    // Already recorded when the call returns, before the server's reply has been waited for.
    EXPECT_GT(Settings().Values().GetFloat(QStringLiteral("LastAutoCheck")), 0);
    ASSERT_TRUE(test::WaitUntil([&] { return check.isNull(); }, kLongWait)) << "the check never ended";
    EXPECT_EQ(script.Answered(), c.asks ? 1 : 0);
    EXPECT_EQ(shownWhenAsked, c.asks);
    // With No as the answer even the newer version reaches none of the hooks, the tray icon
    // included.
    EXPECT_TRUE(calls.isEmpty());
  }
}

}  // namespace
}  // namespace zelvane
