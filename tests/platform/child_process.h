// tests/platform/child_process.h
// A forked child process for multi-process tests, driven step by step over
// two pipes: the parent sends a one-byte command, the child answers one byte.
// No sleeps: every hand-over waits on a pipe read.
//
//   ChildProcess child([](ChildChannel& ch) { ...; ch.Send('L'); ch.Receive(); return 0; });
//   EXPECT_EQ(child.Receive(), 'L');
//
// The child runs the body and leaves with _exit(body's result), so no test
// framework state runs twice; an exception in the body exits with 99. A
// Receive that finds the other side gone answers '\0'.
// Also: TempDir, a fresh directory removed with its contents at the end.
#pragma once

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

namespace testing_support {

class ChildChannel {
 public:
  ChildChannel(int readFd, int writeFd) : m_readFd(readFd), m_writeFd(writeFd) {}
  void Send(char c) const {
    while (::write(m_writeFd, &c, 1) < 0 && errno == EINTR) {
    }
  }
  char Receive() const {
    char c = 0;
    ssize_t got;
    do {
      got = ::read(m_readFd, &c, 1);
    } while (got < 0 && errno == EINTR);
    return got == 1 ? c : '\0';
  }

 private:
  int m_readFd;
  int m_writeFd;
};

class ChildProcess {
 public:
  explicit ChildProcess(const std::function<int(ChildChannel&)>& body) {
    int toChild[2];
    int toParent[2];
    if (::pipe(toChild) != 0 || ::pipe(toParent) != 0) throw std::runtime_error("pipe failed");
    m_pid = ::fork();
    if (m_pid < 0) throw std::runtime_error("fork failed");
    if (m_pid == 0) {
      ::close(toChild[1]);
      ::close(toParent[0]);
      ChildChannel channel(toChild[0], toParent[1]);
      int result = 99;
      try {
        result = body(channel);
      } catch (...) {
      }
      ::_exit(result);
    }
    ::close(toChild[0]);
    ::close(toParent[1]);
    m_writeFd = toChild[1];
    m_readFd = toParent[0];
  }
  ~ChildProcess() {
    if (m_pid > 0) {
      ::kill(m_pid, SIGKILL);
      Wait();
    }
    ::close(m_readFd);
    ::close(m_writeFd);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The child's process id while it has not been reaped, else -1.
  pid_t Pid() const noexcept { return m_pid; }
  void Send(char c) const { ChildChannel(m_readFd, m_writeFd).Send(c); }
  char Receive() const { return ChildChannel(m_readFd, m_writeFd).Receive(); }

  // Waits for the child; its exit code, or 128 + signal when it was killed.
  int Wait() {
    if (m_pid <= 0) return m_status;
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_pid = -1;
    m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return m_status;
  }
  // kill -9, then reap: once this returns the kernel has dropped the child's
  // descriptors and their locks.
  int KillHard() {
    if (m_pid > 0) ::kill(m_pid, SIGKILL);
    return Wait();
  }

 private:
  pid_t m_pid = -1;
  int m_status = -1;
  int m_readFd = -1;
  int m_writeFd = -1;
};

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zlvtestXXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(m_path, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string File(const std::string& name) const { return (m_path / name).string(); }

 private:
  std::filesystem::path m_path;
};

}  // namespace testing_support
