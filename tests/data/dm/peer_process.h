// tests/data/dm/peer_process.h
// TPeerProcess: one running dm_peer (tests/data/dm/peer/dm_peer.cpp), an
// organiser instance without a window, driven line by line. Every wait is
// bounded: a peer that stops answering fails the test instead of hanging
// it, and is killed when the object goes.
//
//   TPeerProcess a;                       // started, "ready" seen
//   a.Ok("open " + file);                 // a command that must answer "ok"
//   EXPECT_EQ(a.Ok("count"), "3");        // the text after "ok "
//   EXPECT_TRUE(a.WaitFor("overlay", 5000));  // an event line (kept until seen)
//   a.Send("answer yes");                 // a line without an answer (a box's)
//   EXPECT_EQ(a.Quit(), 0);               // exit code; ASan reports make it fail
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace zelvane::dmtest {

class TPeerProcess {
 public:
  static constexpr int kAnswerMs = 30000;

  TPeerProcess() {
    int toPeer[2];
    int fromPeer[2];
    if (::pipe2(toPeer, O_CLOEXEC) != 0 || ::pipe2(fromPeer, O_CLOEXEC) != 0) {
      ADD_FAILURE() << "pipe failed";
      return;
    }
    m_pid = ::fork();
    if (m_pid == 0) {
      ::dup2(toPeer[0], 0);
      ::dup2(fromPeer[1], 1);
      ::execl(ZELVANE_DM_PEER, ZELVANE_DM_PEER, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(toPeer[0]);
    ::close(fromPeer[1]);
    m_in = toPeer[1];
    m_out = fromPeer[0];
    const std::string ready = NextLine(kAnswerMs);
    EXPECT_EQ(ready, "ready") << "the peer did not start";
  }
  ~TPeerProcess() {
    if (m_pid > 0) {
      ::kill(m_pid, SIGKILL);
      Reap();
    }
    if (m_in >= 0) ::close(m_in);
    if (m_out >= 0) ::close(m_out);
  }
  TPeerProcess(const TPeerProcess&) = delete;
  TPeerProcess& operator=(const TPeerProcess&) = delete;

  void Send(const std::string& line) {
    const std::string bytes = line + "\n";
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t written = ::write(m_in, bytes.data() + done, bytes.size() - done);
      if (written <= 0) return;
      done += static_cast<std::size_t>(written);
    }
  }

  // Sends a command and returns its answer line ("ok ...", "err ..."); event
  // lines before it are kept for WaitFor. "" when none came in time.
  std::string Command(const std::string& line, int timeoutMs = kAnswerMs) {
    Send(line);
    return Answer(timeoutMs);
  }
  // The answer to a command sent before (a command whose box was answered).
  std::string Answer(int timeoutMs = kAnswerMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      const std::string got = NextLine(Remaining(deadline));
      if (got.empty()) {
        ADD_FAILURE() << "no answer in " << timeoutMs << " ms";
        return {};
      }
      if (got == "ok" || got.rfind("ok ", 0) == 0 || got.rfind("err ", 0) == 0) return got;
      m_events.push_back(got);
    }
  }
  // A command that must succeed; the text after "ok ".
  std::string Ok(const std::string& line, int timeoutMs = kAnswerMs) {
    const std::string answer = Command(line, timeoutMs);
    EXPECT_TRUE(answer == "ok" || answer.rfind("ok ", 0) == 0) << line << " -> " << answer;
    return answer.size() > 3 ? answer.substr(3) : std::string();
  }

  // Waits for an event line starting with prefix; true when it came. Events
  // before it are dropped; an answer line meanwhile is kept as an event.
  bool WaitFor(const std::string& prefix, int timeoutMs, std::string* line = nullptr) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      while (!m_events.empty()) {
        std::string event = std::move(m_events.front());
        m_events.pop_front();
        if (event.rfind(prefix, 0) == 0) {
          if (line) *line = event;
          return true;
        }
      }
      const std::string got = NextLine(Remaining(deadline));
      if (got.empty()) return false;
      m_events.push_back(got);
    }
  }
  // Whether an event line starting with prefix has come (without waiting).
  bool Saw(const std::string& prefix) {
    DrainAvailable();
    for (const std::string& event : m_events)
      if (event.rfind(prefix, 0) == 0) return true;
    return false;
  }
  void ClearEvents() {
    DrainAvailable();
    m_events.clear();
  }

  // Asks the peer to end; its exit code (128 + signal when it died).
  int Quit() {
    Command("quit", 10000);
    return Reap(10000);
  }
  // Sends a signal (SIGSTOP: a peer that no longer answers; SIGCONT: it goes on).
  void Signal(int signal) {
    if (m_pid > 0) ::kill(m_pid, signal);
  }
  int KillHard() {
    if (m_pid > 0) ::kill(m_pid, SIGKILL);
    return Reap();
  }

 private:
  using Clock = std::chrono::steady_clock;

  static int Remaining(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
  }

  // The next line within timeoutMs, or "" (the peer is quiet or gone).
  std::string NextLine(int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      const std::size_t end = m_buffer.find('\n');
      if (end != std::string::npos) {
        std::string line = m_buffer.substr(0, end);
        m_buffer.erase(0, end + 1);
        return line;
      }
      pollfd fd{m_out, POLLIN, 0};
      if (::poll(&fd, 1, Remaining(deadline)) <= 0) return {};
      char chunk[4096];
      const ssize_t got = ::read(m_out, chunk, sizeof chunk);
      if (got <= 0) return {};
      m_buffer.append(chunk, static_cast<std::size_t>(got));
    }
  }
  void DrainAvailable() {
    for (std::string line = NextLine(0); !line.empty(); line = NextLine(0)) m_events.push_back(line);
  }

  int Reap(int timeoutMs = 10000) {
    if (m_pid <= 0) return m_status;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    for (;;) {
      const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
      if (done == m_pid) break;
      if (Clock::now() >= deadline) {
        ADD_FAILURE() << "the peer did not end; killed";
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, &status, 0);
        break;
      }
      ::usleep(10000);
    }
    m_pid = -1;
    m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return m_status;
  }

  pid_t m_pid = -1;
  int m_status = -1;
  int m_in = -1;
  int m_out = -1;
  std::string m_buffer;
  std::deque<std::string> m_events;
};

}  // namespace zelvane::dmtest
