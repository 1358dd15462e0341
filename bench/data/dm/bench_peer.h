// bench/data/dm/bench_peer.h
// TBenchPeer: an organiser instance a benchmark starts beside itself (a
// small program of bench/data/), with its stdin and stdout on pipes. The
// peer runs while its stdin is open; the destructor closes it and waits for
// the peer (killing it after 5 s), and tells its CPU time.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace zelvane::bench {

class TBenchPeer {
 public:
  // program and its arguments, as execv takes them.
  explicit TBenchPeer(const std::vector<std::string>& command) {
    int toPeer[2];
    int fromPeer[2];
    if (::pipe2(toPeer, O_CLOEXEC) != 0 || ::pipe2(fromPeer, O_CLOEXEC) != 0) return;
    std::vector<char*> argv;
    for (const std::string& part : command) argv.push_back(const_cast<char*>(part.c_str()));
    argv.push_back(nullptr);
    m_pid = ::fork();
    if (m_pid == 0) {
      ::dup2(toPeer[0], 0);
      ::dup2(fromPeer[1], 1);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(toPeer[0]);
    ::close(fromPeer[1]);
    m_in = toPeer[1];
    m_out = fromPeer[0];
  }
  ~TBenchPeer() { Finish(); }
  TBenchPeer(const TBenchPeer&) = delete;
  TBenchPeer& operator=(const TBenchPeer&) = delete;

  // Reads lines until `word` (true) or `seconds` pass.
  bool WaitFor(const std::string& word, int seconds = 30) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
      const std::size_t end = m_buffer.find('\n');
      if (end != std::string::npos) {
        const std::string line = m_buffer.substr(0, end);
        m_buffer.erase(0, end + 1);
        if (line == word) return true;
        continue;
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      pollfd fd{m_out, POLLIN, 0};
      if (left <= 0 || ::poll(&fd, 1, static_cast<int>(left)) <= 0) return false;
      char chunk[256];
      const ssize_t got = ::read(m_out, chunk, sizeof chunk);
      if (got <= 0) return false;
      m_buffer.append(chunk, static_cast<std::size_t>(got));
    }
  }
  // Writes one byte to the peer's stdin.
  bool Send(char byte) { return m_in >= 0 && ::write(m_in, &byte, 1) == 1; }
  // Closes its stdin and waits for it; its user and system CPU seconds.
  double Finish() {
    if (m_in >= 0) ::close(m_in);
    if (m_out >= 0) ::close(m_out);
    m_in = m_out = -1;
    if (m_pid > 0) {
      int status = 0;
      rusage usage{};
      pid_t done = 0;
      for (int i = 0; i < 500 && (done = ::wait4(m_pid, &status, WNOHANG, &usage)) == 0; ++i) ::usleep(10000);
      if (done == 0) {
        ::kill(m_pid, SIGKILL);
        ::wait4(m_pid, &status, 0, &usage);
      }
      m_pid = -1;
      m_cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    return m_cpuSeconds;
  }

 private:
  pid_t m_pid = -1;
  int m_in = -1;
  int m_out = -1;
  double m_cpuSeconds = 0;
  std::string m_buffer;
};

}  // namespace zelvane::bench
