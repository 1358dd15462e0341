// The running organiser's socket in one process: the server on the test's
// event loop, its clients on other threads (the real client, and raw
// sockets for clients that misbehave).
#include "ui/main/instance_server.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <functional>
#include <future>
#include <vector>

#include "platform/lock_file.h"
#include "platform/socket_peer.h"
#include "tests/ui/controls/qt_test_app.h"
#include "tests/ui/main/raw_socket.h"
#include "ui/main/instance_client.h"
#include "ui/main/instance_place.h"

namespace zelvane {
namespace {

using namespace std::chrono_literals;
using test::ConnectTo;
using test::ReadUntilClosed;

// Runs work on another thread while this one serves events; its result.
template <typename T>
T WhileServing(std::function<T()> work, std::chrono::milliseconds limit = 10s) {
  // launch::async forces a real thread. Deferred work would never become ready in the loop below
  // and would run only inside get(), on the very thread that has to serve it.
  std::future<T> result = std::async(std::launch::async, std::move(work));
  const QDeadlineTimer deadline(limit);
  while (result.wait_for(0ms) != std::future_status::ready) {
    // Passing the limit fails the test but does not leave the loop: the future's destructor would
    // wait for the thread anyway, with nobody serving its client any more.
    if (deadline.hasExpired()) ADD_FAILURE() << "the client did not finish";
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return result.get();
}

// Serves events until done() or the limit; whether done() came true.
bool ServeUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  // done() is asked before the deadline, so success in the last round still counts. A done() that
  // stays false turns this into serving for a fixed time, which shows that something does not
  // happen.
  const QDeadlineTimer deadline(limit);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(5);
  }
  return true;
}

// Gives each test a fresh directory, and with it a socket and lock file of its own. The handler
// runs from the event loop on the test's thread, so m_handled needs no lock, but nothing arrives
// there unless the test serves events.
class InstanceServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    auto place = InstancePlaceIn(m_dir.filePath("zelvane"));
    ASSERT_TRUE(place);
    m_place = *place;
  }
  // The server may come back without listening when another one owns the place, so callers check
  // IsListening(). Its handler captures the fixture, so the server must not outlive it.
  std::unique_ptr<TInstanceServer> StartedServer() {
    auto server = std::make_unique<TInstanceServer>(m_place);
    server->SetRequestHandler([this](const TInstanceRequest& request) { m_handled.push_back(request); });
    server->Start();
    return server;
  }
  // The probe blocks until it is answered, and the answer comes from this thread's loop, so it has
  // to run on another thread.
  bool Probe() {
    return WhileServing<bool>([this] { return FindRunningInstance(m_place.SocketName); });
  }

  QTemporaryDir m_dir;
  TInstancePlace m_place;
  std::vector<TInstanceRequest> m_handled;
};

TEST_F(InstanceServerTest, AnswersAndHandsRequestsOverInTheirOrder) {
  EXPECT_FALSE(Probe()) << "nobody listens yet";
  auto server = StartedServer();
  ASSERT_TRUE(server->IsListening());
  const std::vector<TInstanceRequest> sent = {{TInstanceMessage::Probe, {}},
                                              {TInstanceMessage::Show, {}},
                                              {TInstanceMessage::OpenFile, "/data/Zelvane files/a b.zlv"},
                                              {TInstanceMessage::Quit, {}}};
  const bool allAccepted = WhileServing<bool>([&] {
    bool accepted = true;
    // Each request goes out after the one before was answered, which fixes the order; &= does not
    // short-circuit, so a refusal does not stop the rest.
    for (const TInstanceRequest& request : sent) accepted &= HandInstanceRequest(m_place.SocketName, request);
    return accepted;
  });
  EXPECT_TRUE(allAccepted);
  // Every request but the probe, which is only answered.
  const std::vector<TInstanceRequest> handled(sent.begin() + 1, sent.end());
  ASSERT_TRUE(ServeUntil([&] { return m_handled.size() == handled.size(); }, 2s));
  EXPECT_EQ(m_handled, handled);
}

// A request accepted before a handler is set must be kept: the first processEvents has nobody to
// hand it to, and the pass after SetRequestHandler delivers it.
TEST_F(InstanceServerTest, RequestsWaitForTheMainWindow) {
  TInstanceServer server(m_place);
  server.Start();
  EXPECT_TRUE(WhileServing<bool>([&] {
    return HandInstanceRequest(m_place.SocketName, {TInstanceMessage::Show, {}});
  }));
  QCoreApplication::processEvents();
  server.SetRequestHandler([this](const TInstanceRequest& request) { m_handled.push_back(request); });
  EXPECT_TRUE(m_handled.empty()) << "handed over from the event loop, not inside the call";
  QCoreApplication::processEvents();
  ASSERT_EQ(m_handled.size(), 1u);
  EXPECT_EQ(m_handled[0].Message, TInstanceMessage::Show);
}

TEST_F(InstanceServerTest, ARequestWaitsWhileTheOneBeforeIsStillBeingHandled) {
  TInstanceServer server(m_place);
  server.Start();
  std::vector<QString> events;
  server.SetRequestHandler([&](const TInstanceRequest& request) {
    events.push_back("begin " + request.FileName);
    if (request.FileName == "/first.zlv") {
      // What a message box does: a loop of its own, in which the next
      // request arrives.
      const bool accepted = WhileServing<bool>([&] {
        return HandInstanceRequest(m_place.SocketName, {TInstanceMessage::OpenFile, "/second.zlv"});
      });
      EXPECT_TRUE(accepted);
      // Keeps the inner loop running a little longer, so that a server handing over the second
      // request too early would be caught.
      ServeUntil([] { return false; }, 100ms);
    }
    events.push_back("end " + request.FileName);
  });
  EXPECT_TRUE(WhileServing<bool>([&] {
    return HandInstanceRequest(m_place.SocketName, {TInstanceMessage::OpenFile, "/first.zlv"});
  }));
  ASSERT_TRUE(ServeUntil([&] { return events.size() == 4; }, 3s));
  EXPECT_EQ(events, (std::vector<QString>{"begin /first.zlv", "end /first.zlv", "begin /second.zlv",
                                          "end /second.zlv"}));
}

TEST_F(InstanceServerTest, ASilentClientNeitherBlocksOthersNorStays) {
  auto server = StartedServer();
  const int silent = ConnectTo(m_place.SocketName);
  ASSERT_GE(silent, 0);
  QElapsedTimer clock;
  clock.start();
  EXPECT_TRUE(Probe()) << "a silent connection holds nobody up";
  EXPECT_LT(clock.elapsed(), 500);
  // The server drops it once its time is up, without a reply.
  const QByteArray received = WhileServing<QByteArray>([&] { return ReadUntilClosed(silent); });
  EXPECT_TRUE(received.isEmpty());
  // The clock starts only after the connection is made, and timers may fire slightly early; the
  // 100 ms allow for both.
  EXPECT_GE(clock.elapsed(), TInstanceServer::kRequestTimeout - 100);
  EXPECT_LT(clock.elapsed(), 2900) << "dropped by the server, not by the reader's own limit";
  ::close(silent);
}

TEST_F(InstanceServerTest, AMegabyteOfGarbageIsRefusedAndServingGoesOn) {
  auto server = StartedServer();
  const int garbage = ConnectTo(m_place.SocketName);
  ASSERT_GE(garbage, 0);
  const QByteArray received = WhileServing<QByteArray>([&] {
    test::SendUntilClosed(garbage, test::Garbage());  // the server closes: the rest is never read
    return ReadUntilClosed(garbage);
  });
  ::close(garbage);
  // Answered as malformed when the reply came before the close.
  if (!received.isEmpty()) {
    // No message could be read from the garbage, so the reply names 0.
    EXPECT_EQ(DecodeInstanceReply(received), (TInstanceReply{1, 0, TInstanceReplyStatus::Malformed}));
  }
  EXPECT_TRUE(Probe());
  QCoreApplication::processEvents();
  EXPECT_TRUE(m_handled.empty()) << "the garbage reached the handler";
}

TEST_F(InstanceServerTest, AnotherUsersConnectionIsClosedWithoutAReply) {
  auto server = StartedServer();
  // The test cannot connect as another user, so it moves the allowed id by one, which makes its
  // own connection the foreign one.
  server->SetAllowedPeerUserId(platform::CurrentUserId() + 1);
  const auto reply = WhileServing<std::optional<TInstanceReply>>([&] {
    return SendInstanceRequest(m_place.SocketName, {TInstanceMessage::Quit, {}});
  });
  EXPECT_EQ(reply, std::nullopt);
  QCoreApplication::processEvents();
  EXPECT_TRUE(m_handled.empty());
  server->SetAllowedPeerUserId(platform::CurrentUserId());
  EXPECT_TRUE(Probe());
}

TEST_F(InstanceServerTest, ASocketLeftByACrashedOrganiserIsRemovedAndTaken) {
  // What a killed organiser leaves: the socket's file, with nobody behind it.
  {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un address = test::LocalAddress(m_place.SocketName);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(fd, 1), 0);
    ::close(fd);
  }
  // Closing the descriptor does not unlink a bound socket's file, and a new bind to that path
  // fails while the file exists, so the server has to remove it before it can listen.
  ASSERT_TRUE(QFile::exists(m_place.SocketName));
  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(Probe());
  EXPECT_LT(clock.elapsed(), 500) << "a dead socket refuses at once";
  auto server = StartedServer();
  EXPECT_TRUE(server->IsListening());
  EXPECT_TRUE(Probe());
}

TEST_F(InstanceServerTest, AnOrganiserThatDoesNotAnswerIsNotFoundOnceTheAnswerTimeRunsOut) {
  // Alive (it holds the lock and the socket) but never serving: a hung one.
  auto lock = platform::TLockFile::TryAcquire(QFile::encodeName(m_place.LockFileName).toStdString());
  ASSERT_NE(lock, nullptr);
  QLocalServer hung;
  // The kernel queues connections to a listening socket even if nobody accepts them, so the client
  // gets through and then waits in vain, where a dead socket would refuse it.
  ASSERT_TRUE(hung.listen(m_place.SocketName));
  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(FindRunningInstance(m_place.SocketName));  // nobody serves this thread's loop: no answer
  EXPECT_GE(clock.elapsed(), kInstanceAnswerTime - 50);
  EXPECT_LT(clock.elapsed(), kInstanceAnswerTime + 500);
  // A new organiser leaves the live one's socket alone and waits its turn.
  auto server = StartedServer();
  // The held lock makes the difference from the crashed organiser above, whose socket file was
  // removed because nobody held the lock.
  EXPECT_FALSE(server->IsListening());
  EXPECT_TRUE(QFile::exists(m_place.SocketName));
}

TEST_F(InstanceServerTest, WhenTheOwnerEndsARunningOrganiserTakesTheSocketOver) {
  auto owner = StartedServer();
  ASSERT_TRUE(owner->IsListening());
  auto other = StartedServer();
  EXPECT_FALSE(other->IsListening());
  ServeUntil([] { return false; }, 1200ms);
  EXPECT_FALSE(other->IsListening()) << "the owner still runs";
  owner.reset();
  // Start() is not called again: the waiting server takes over by itself from the event loop, so
  // the loop has to run meanwhile.
  EXPECT_TRUE(ServeUntil([&] { return other->IsListening(); }, 3s));
  EXPECT_TRUE(Probe());
}

}  // namespace
}  // namespace zelvane
