// The real program on a real display, as a person starts it: the first
// start, a second start handing its file over, "/quit", an organiser killed
// mid-run, and clients that misbehave on its socket. Each test runs zelvane
// in a world of its own (organiser_process.h). These run only on a display
// server (CTest runs them under a private Xvfb at 100 % and 200 %).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QFileInfo>

#include "data/dm/data_module.h"
#include "engine/sql/components/database.h"
#include "engine/sql/components/engine_startup.h"
#include "engine/sql/components/table.h"
#include "tests/platform/child_process.h"
#include "tests/ui/controls/qt_test_app.h"
#include "tests/ui/controls/screenshot.h"
#include "tests/ui/main/organiser_process.h"
#include "tests/ui/main/raw_socket.h"
#include "tests/ui/main/x11_windows.h"
#include "ui/main/instance_protocol.h"

namespace zelvane {
namespace {

using namespace std::chrono_literals;
using test::TOrganiserWorld;
using test::TX11Window;

// Program starts under the sanitizers on a busy machine: generous limits for
// windows to appear, the issue's own for what must be quick.
constexpr auto kWindowLimit = 30s;

class OnScreenProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::OnRealDisplay())
      GTEST_SKIP() << "needs a display: run by CTest as ui_tests.xvfb1 and ui_tests.xvfb2";
    ASSERT_TRUE(m_display.IsOpen());
    vsx::EngineStartup();
  }

  // A data file as the program makes it.
  static void MakeDataFile(const QString& fileName) {
    TDM dataModule;
    dataModule.CreateDataFile(fileName);
    dataModule.DB->Close();
  }

  // An organiser that allows one instance only, on first.zlv, with
  // second.zlv beside it; once it serves.
  std::unique_ptr<QProcess> StartOrganiserOnFirstOfTwoFiles(const TOrganiserWorld& world) const {
    MakeDataFile(world.File("first.zlv"));
    MakeDataFile(world.File("second.zlv"));
    world.WriteSettings("[\\General]\nAllowOneInstanceOnly=1\n[\\DB]\nLastDB=" +
                        QFile::encodeName(world.File("first.zlv")) + "\n");
    auto organiser = world.Start({});
    ExpectMainWindow(*organiser, "first.zlv");
    EXPECT_TRUE(world.WaitUntilServing());
    return organiser;
  }

  // The program's main window showing fileName's name, in the caption.
  std::optional<TX11Window> MainWindowOf(const QProcess& process, const QString& fileName) const {
    return m_display.WaitForWindow(process.processId(), "Zelvane - " + QFileInfo(fileName).fileName(),
                                   kWindowLimit);
  }

  void ExpectMainWindow(const QProcess& process, const QString& fileName) const {
    EXPECT_TRUE(MainWindowOf(process, fileName))
        << "shown: " << m_display.TitlesOf(process.processId()).join(" | ").toStdString();
  }

  test::TX11Display m_display;
};

TEST_F(OnScreenProgram, AFirstStartMakesTheDefaultFileSaysSoAndShowsIt) {
  TOrganiserWorld world;
  auto organiser = world.Start({});

  // The box: "New database file created" and the file's name.
  const auto box = m_display.WaitForWindow(organiser->processId(), "Zelvane", kWindowLimit);
  ASSERT_TRUE(box) << "shown: " << m_display.TitlesOf(organiser->processId()).join(" | ").toStdString();
  const QImage boxShot = m_display.Grab(*box);
  test::SaveScreenshot(boxShot, "program_first_start_box");
  EXPECT_GT(test::InkPixels(boxShot, boxShot.rect()), 200) << "the box shows no text";
  EXPECT_TRUE(QFileInfo::exists(world.File("Default.zlv"))) << "made before the box says so";
  m_display.Close(*box);

  // The window, captioned with the file's name and showing its full name.
  const auto window = MainWindowOf(*organiser, "Default.zlv");
  ASSERT_TRUE(window) << "shown: " << m_display.TitlesOf(organiser->processId()).join(" | ").toStdString();
  const QImage windowShot = m_display.Grab(*window);
  test::SaveScreenshot(windowShot, "program_first_start_window");
  EXPECT_GT(test::InkPixels(windowShot, windowShot.rect()), 100) << "the window shows no file name";

  // "/quit" from another start: the organiser saves and ends.
  world.RunToEnd({"/quit"});
  EXPECT_EQ(test::WaitForEnd(*organiser), 0);
  EXPECT_TRUE(world.Settings().contains("LastDB=" + QFile::encodeName(world.File("Default.zlv"))))
      << world.Settings().toStdString();
  EXPECT_FALSE(QFileInfo::exists(world.SocketName())) << "an organiser that ends removes its socket";
}

TEST_F(OnScreenProgram, AQuitWhileTheFirstStartsBoxIsOpenEndsTheOrganiserOnceTheBoxIsClosed) {
  TOrganiserWorld world;
  auto organiser = world.Start({});
  const auto box = m_display.WaitForWindow(organiser->processId(), "Zelvane", kWindowLimit);
  ASSERT_TRUE(box);
  // Taken at once, acted on when the window is made: it waits for the box.
  world.RunToEnd({"/quit"});
  EXPECT_FALSE(organiser->waitForFinished(300));
  m_display.Close(*box);
  EXPECT_EQ(test::WaitForEnd(*organiser), 0);
  EXPECT_TRUE(world.Settings().contains("LastDB=" + QFile::encodeName(world.File("Default.zlv"))))
      << world.Settings().toStdString();
}

TEST_F(OnScreenProgram, AQuitWhileTheFirstStartQuestionIsOpenEndsTheOrganiser) {
  TOrganiserWorld world;
  world.WriteSettings("[\\Unsorted]\nFirstStart=1\n");
  auto organiser = world.Start({});
  const auto box = m_display.WaitForWindow(organiser->processId(), "Zelvane", kWindowLimit);
  ASSERT_TRUE(box);
  m_display.Close(*box);
  ExpectMainWindow(*organiser, "Default.zlv");
  // The window is shown and asks about update checks; the quit ends both.
  world.RunToEnd({"/quit"});
  EXPECT_EQ(test::WaitForEnd(*organiser), 0);
  EXPECT_TRUE(world.Settings().contains("LastDB=" + QFile::encodeName(world.File("Default.zlv"))))
      << world.Settings().toStdString();
}

TEST_F(OnScreenProgram, ASecondStartHandsItsFileToTheFirstAndQuitLeavesItWhole) {
  TOrganiserWorld world;
  // The clipboard is held by a program that does not answer (this test,
  // waiting on the organiser): the organiser must never wait on it.
  QApplication::clipboard()->setText("held by a busy program");
  auto organiser = StartOrganiserOnFirstOfTwoFiles(world);

  // Named relative to the second start's own folder, which the organiser
  // does not share.
  QDir(world.Folder()).mkdir("elsewhere");
  QFile::rename(world.File("second.zlv"), world.File("elsewhere/second.zlv"));
  const qint64 limit = TOrganiserWorld::HandOverLimit();
  QElapsedTimer clock;
  clock.start();
  auto second = world.Start({"second.zlv"}, world.File("elsewhere"));
  ASSERT_TRUE(second->waitForFinished(30000));
  EXPECT_LT(clock.elapsed(), limit) << "the second start did not end within two seconds";
  EXPECT_EQ(second->exitCode(), 0);
  ExpectMainWindow(*organiser, "second.zlv");

  world.RunToEnd({"/quit"});
  EXPECT_EQ(test::WaitForEnd(*organiser), 0);
  EXPECT_TRUE(world.Settings().contains("LastDB=" + QFile::encodeName(world.File("elsewhere/second.zlv"))))
      << world.Settings().toStdString();

  // The file it had open reopens with every dataset, its system row there.
  TDM dataModule;
  dataModule.DB->SetDatabaseFileName(QFile::encodeName(world.File("elsewhere/second.zlv")).toStdString());
  dataModule.DB->Open();
  dataModule.RefreshAllDatasets();
  EXPECT_EQ(dataModule.T_System->RecordCount(), 1);
  dataModule.DB->Close();
}

TEST_F(OnScreenProgram, StartedMinimisedItIsShownAgainByASecondStart) {
  TOrganiserWorld world;
  MakeDataFile(world.File("first.zlv"));
  world.WriteSettings("[\\General]\nAllowOneInstanceOnly=1\n");
  auto organiser = world.Start({" /M ", world.File("first.zlv")});
  auto window = MainWindowOf(*organiser, "first.zlv");
  ASSERT_TRUE(window);
  EXPECT_TRUE(m_display.AsksToBeIconic(*window));
  ASSERT_TRUE(world.WaitUntilServing());

  world.RunToEnd({});
  QDeadlineTimer deadline(10s);
  while (m_display.AsksToBeIconic(*window) && !deadline.hasExpired()) QThread::msleep(50);
  EXPECT_FALSE(m_display.AsksToBeIconic(*window)) << "the show request did not restore it";
  world.RunToEnd({"/quit"});
  EXPECT_EQ(test::WaitForEnd(*organiser), 0);
}

TEST_F(OnScreenProgram, WhenTheOrganiserWithTheSocketEndsAnotherRunningOneTakesItOver) {
  TOrganiserWorld world;
  MakeDataFile(world.File("first.zlv"));
  MakeDataFile(world.File("second.zlv"));
  // Several may run: the second start runs beside the first.
  auto first = world.Start({world.File("first.zlv")});
  ExpectMainWindow(*first, "first.zlv");
  ASSERT_TRUE(world.WaitUntilServing());
  auto second = world.Start({world.File("second.zlv")});
  ExpectMainWindow(*second, "second.zlv");

  world.RunToEnd({"/quit"});  // reaches the first, which holds the socket
  EXPECT_EQ(test::WaitForEnd(*first), 0);
  EXPECT_EQ(second->state(), QProcess::Running);
  ASSERT_TRUE(world.WaitUntilServing(10000)) << "nobody took the socket over";
  world.RunToEnd({"/quit"});
  EXPECT_EQ(test::WaitForEnd(*second), 0);
}

TEST_F(OnScreenProgram, AFileHandedOverThatCannotOpenIsReportedAndThePreviousStays) {
  TOrganiserWorld world;
  auto organiser = StartOrganiserOnFirstOfTwoFiles(world);
  QFile broken(world.File("broken.zlv"));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write(QByteArray(8192, 'x'));
  broken.close();

  world.RunToEnd({world.File("broken.zlv")});
  const auto box = m_display.WaitForWindow(organiser->processId(), "Zelvane", kWindowLimit);
  ASSERT_TRUE(box) << "shown: " << m_display.TitlesOf(organiser->processId()).join(" | ").toStdString();
  const QImage shot = m_display.Grab(*box);
  test::SaveScreenshot(shot, "program_open_failed_box");
  EXPECT_GT(test::InkPixels(shot, shot.rect()), 200) << "the box gives no reason";
  m_display.Close(*box);

  // The file open before is open again, and the organiser serves on.
  ExpectMainWindow(*organiser, "first.zlv");
  EXPECT_TRUE(world.OrganiserAnswers());
  world.RunToEnd({"/quit"});
  EXPECT_EQ(test::WaitForEnd(*organiser), 0);
  EXPECT_TRUE(world.Settings().contains("LastDB=" + QFile::encodeName(world.File("first.zlv"))))
      << world.Settings().toStdString();
}

TEST_F(OnScreenProgram, QuitWithNobodyRunningEndsAtOnceAndMakesNothing) {
  TOrganiserWorld world;
  // At once: no socket to wait on, no window; how long a bare start takes
  // on a busy machine is no fault of the program (see HandOverLimit).
  const QByteArray settings = world.Settings();
  auto quit = world.Start({"/quit", "/m"});
  EXPECT_EQ(test::WaitForEnd(*quit), 0);
  EXPECT_TRUE(m_display.TitlesOf(quit->processId()).isEmpty());
  EXPECT_FALSE(QFileInfo::exists(world.File("Default.zlv")));
  EXPECT_EQ(world.Settings(), settings) << "the settings file is left as it was";
}

TEST_F(OnScreenProgram, ASocketLeftByAKilledOrganiserGoesToTheNextStart) {
  TOrganiserWorld world;
  auto killed = StartOrganiserOnFirstOfTwoFiles(world);
  ::kill(static_cast<pid_t>(killed->processId()), SIGKILL);
  killed->waitForFinished(10000);
  ASSERT_TRUE(QFileInfo::exists(world.SocketName())) << "a killed organiser leaves its socket";

  // Nobody answers there: the start becomes the organiser and opens its file.
  auto organiser = world.Start({world.File("second.zlv")});
  ExpectMainWindow(*organiser, "second.zlv");
  ASSERT_TRUE(world.WaitUntilServing());
  world.RunToEnd({"/quit"});
  EXPECT_EQ(test::WaitForEnd(*organiser), 0);
}

TEST_F(OnScreenProgram, SilenceAndAMegabyteOfGarbageLeaveTheOrganiserServing) {
  TOrganiserWorld world;
  auto organiser = StartOrganiserOnFirstOfTwoFiles(world);

  const int silent = test::ConnectTo(world.SocketName());
  ASSERT_GE(silent, 0);
  const int garbage = test::ConnectTo(world.SocketName());
  ASSERT_GE(garbage, 0);
  const QByteArray megabyte = test::Garbage();
  EXPECT_LT(test::SendUntilClosed(garbage, megabyte), megabyte.size())
      << "the organiser read on past any request";
  ::close(garbage);

  // With the silent connection still open, a hand-over goes through.
  world.RunToEnd({world.File("second.zlv")});
  ExpectMainWindow(*organiser, "second.zlv");
  ::close(silent);
  world.RunToEnd({"/quit"});
  EXPECT_EQ(test::WaitForEnd(*organiser), 0);
}

TEST_F(OnScreenProgram, AnotherUsersRequestIsRefused) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "needs root to connect as another user; the peer check is tested in-process";
  TOrganiserWorld world;
  MakeDataFile(world.File("first.zlv"));
  world.WriteSettings("[\\DB]\nLastDB=" + QFile::encodeName(world.File("first.zlv")) + "\n");
  auto organiser = world.Start({});
  ExpectMainWindow(*organiser, "first.zlv");
  ASSERT_TRUE(world.WaitUntilServing());

  // Open the way for the other user, as a careless set-up might: only the
  // peer check stands between it and the organiser.
  const QByteArray runtime = QFile::encodeName(world.RuntimeFolder());
  ASSERT_EQ(::chmod(runtime.constData(), 0711), 0);
  ASSERT_EQ(::chmod((runtime + "/zelvane").constData(), 0711), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(world.SocketName()).constData(), 0777), 0);

  // Everything the child needs is made before it is forked: it runs only
  // system calls.
  const QByteArray quit = *EncodeInstanceRequest({TInstanceMessage::Quit, {}});
  const sockaddr_un address = test::LocalAddress(world.SocketName());
  testing_support::ChildProcess stranger([&](testing_support::ChildChannel&) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) return 10;
    const int fd = test::ConnectTo(address);
    if (fd < 0) return 11;
    if (::send(fd, quit.constData(), static_cast<std::size_t>(quit.size()), MSG_NOSIGNAL) != quit.size())
      return 0;
    char reply[16];
    return ::recv(fd, reply, sizeof reply, 0) > 0 ? 1 : 0;  // 0: closed without a word
  });
  EXPECT_EQ(stranger.Wait(), 0) << "10 no other user, 11 no connection, 1 answered";

  ASSERT_EQ(::chmod((runtime + "/zelvane").constData(), 0700), 0);
  ASSERT_EQ(::chmod(runtime.constData(), 0700), 0);
  EXPECT_FALSE(organiser->waitForFinished(300)) << "the stranger's quit was obeyed";
  EXPECT_TRUE(world.OrganiserAnswers());
  world.RunToEnd({"/quit"});
  EXPECT_EQ(test::WaitForEnd(*organiser), 0);
}

}  // namespace
}  // namespace zelvane

namespace zelvane {
namespace {

// The data file closed properly: it opens with no repair asked for and
// holds its TSystem row.
void ExpectFileReopensWhole(const QString& fileName) {
  TDM dataModule;
  bool repairAsked = false;
  dataModule.DB->OnNeedRepair = [&](auto&&, bool& doRepair) {
    repairAsked = true;
    doRepair = false;
  };
  dataModule.DB->SetDatabaseFileName(QFile::encodeName(fileName).toStdString());
  dataModule.DB->Open();
  dataModule.RefreshAllDatasets();
  EXPECT_EQ(dataModule.T_System->RecordCount(), 1);
  EXPECT_FALSE(repairAsked) << "the file was not closed properly";
  dataModule.DB->Close();
}

// SIGTERM and SIGHUP end the organiser as the end of the session does: the
// settings saved, the data file closed properly.
TEST_F(OnScreenProgram, TerminationSignalsSaveAndTheFileReopensWhole) {
  for (const int signalNumber : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signalNumber);
    TOrganiserWorld world;
    auto organiser = StartOrganiserOnFirstOfTwoFiles(world);
    ASSERT_EQ(::kill(static_cast<pid_t>(organiser->processId()), signalNumber), 0);
    EXPECT_EQ(test::WaitForEnd(*organiser), 0);
    EXPECT_TRUE(world.Settings().contains("LastDB=" + QFile::encodeName(world.File("first.zlv"))))
        << world.Settings().toStdString();
    ExpectFileReopensWhole(world.File("first.zlv"));
  }
}

// A termination signal ends the program whatever window is up, a modal
// question or box included (their own loops used to keep it running for
// ever): it ends soon, with code 0, the file closed properly and the
// settings saved. A program that does not end is killed when its QProcess
// goes (SIGKILL in ~QProcess), so a failure never leaves it running.
TEST_F(OnScreenProgram, TerminationEndsTheProgramWhicheverWindowIsUp) {
  // A sanitized start and shut-down on a busy machine: a few seconds, not
  // the minutes of a program that waits for a click.
  constexpr int kEndLimitMs = 15000;
  struct TCase {
    const char* Name;
    // Starts the program and waits until the window of the case is up;
    // the data file it has open then.
    std::function<QString(TOrganiserWorld&, std::unique_ptr<QProcess>&)> Reach;
  };
  const TCase cases[] = {
      {"a new user's first window, whichever it is",
       [this](TOrganiserWorld& world, std::unique_ptr<QProcess>& organiser) {
         QFile::remove(world.SettingsFile());  // no settings at all: splash, box, tips, question
         organiser = world.Start({});
         const QDeadlineTimer deadline(kWindowLimit);
         while (m_display.TitlesOf(organiser->processId()).isEmpty() && !deadline.hasExpired())
           QThread::msleep(20);
         EXPECT_FALSE(m_display.TitlesOf(organiser->processId()).isEmpty()) << "no window came";
         return world.File("Default.zlv");
       }},
      {"the first start's box, before the window",
       [this](TOrganiserWorld& world, std::unique_ptr<QProcess>& organiser) {
         organiser = world.Start({});
         EXPECT_TRUE(m_display.WaitForWindow(organiser->processId(), "Zelvane", kWindowLimit));
         return world.File("Default.zlv");
       }},
      {"the first start's question over the window",
       [this](TOrganiserWorld& world, std::unique_ptr<QProcess>& organiser) {
         world.WriteSettings("[\\Unsorted]\nFirstStart=1\n");
         organiser = world.Start({});
         const auto box = m_display.WaitForWindow(organiser->processId(), "Zelvane", kWindowLimit);
         EXPECT_TRUE(box);
         if (box) m_display.Close(*box);
         ExpectMainWindow(*organiser, "Default.zlv");
         EXPECT_TRUE(m_display.WaitForWindow(organiser->processId(), "Zelvane", kWindowLimit));
         return world.File("Default.zlv");
       }},
      {"an error box over the running window",
       [this](TOrganiserWorld& world, std::unique_ptr<QProcess>& organiser) {
         organiser = StartOrganiserOnFirstOfTwoFiles(world);
         QFile broken(world.File("broken.zlv"));
         EXPECT_TRUE(broken.open(QIODevice::WriteOnly));
         broken.write(QByteArray(8192, 'x'));
         broken.close();
         world.RunToEnd({world.File("broken.zlv")});
         EXPECT_TRUE(m_display.WaitForWindow(organiser->processId(), "Zelvane", kWindowLimit));
         return world.File("first.zlv");
       }},
  };
  for (const TCase& testCase : cases) {
    SCOPED_TRACE(testCase.Name);
    TOrganiserWorld world;
    std::unique_ptr<QProcess> organiser;
    const QString fileName = testCase.Reach(world, organiser);
    ASSERT_TRUE(organiser);
    ASSERT_EQ(::kill(static_cast<pid_t>(organiser->processId()), SIGTERM), 0);
    ASSERT_EQ(test::WaitForEnd(*organiser, kEndLimitMs), 0)
        << "still shown: " << m_display.TitlesOf(organiser->processId()).join(" | ").toStdString();
    EXPECT_TRUE(world.Settings().contains("LastDB=" + QFile::encodeName(fileName))) << world.Settings().toStdString();
    ExpectFileReopensWhole(fileName);
  }
}

}  // namespace
}  // namespace zelvane
