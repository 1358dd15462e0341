// hook/grab_thread.h
// TGrabThread: the hook's own X connection and thread. It grabs the
// shortcuts, then sends a report (hook/hook_report.h) to the target window
// for each release of one of them, until stopped. Reports are sent, never
// waited on: the program handles them when it is ready, and the typing
// program never waits for it.
//
// States: starting (Start() waits) -> running -> stopped (Stop()). A start
// that cannot run (no display, no such window, nothing grabbed) ends before
// Start() returns, and no thread is left behind.
// Invariants
//  1. Only the thread touches its X connection, from opening to closing.
//  2. Stop() returns after the thread has released its grabs and closed its
//     connection: another client can grab the keys at once.
// Threads: Post() and Stop() may be called from any thread; Stop() and the
// destructor not from the grab thread itself.
#pragma once

#include <atomic>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "hook/hook_report.h"
#include "hook/key_grabs.h"

namespace tarnwick {

class TGrabThread {
 public:
  struct TStartOutcome {
    bool Running = false;
    std::string Reason;  // why it does not run; empty when it does
    std::vector<TShortcutOutcome> Shortcuts;
  };

  // Starts grabbing `codes` for X window `targetWindow` and waits until the
  // server has answered every grab. Null when it does not run (see Reason).
  static std::unique_ptr<TGrabThread> Start(std::uint32_t targetWindow, std::vector<std::uint32_t> codes,
                                            TStartOutcome& outcome);
  ~TGrabThread();
  TGrabThread(const TGrabThread&) = delete;
  TGrabThread& operator=(const TGrabThread&) = delete;

  // Stops and joins the thread; a second call does nothing.
  void Stop();
  // Queues a report for the target window.
  void Post(const THookReport& report);
  // The shortcuts' states, refreshed when the keyboard map changes.
  std::vector<TShortcutOutcome> Shortcuts() const;

 private:
  TGrabThread(std::uint32_t targetWindow, std::vector<std::uint32_t> codes);
  void Run(std::promise<TStartOutcome> started);
  void Wake();

  const std::uint32_t m_targetWindow;
  const std::vector<std::uint32_t> m_codes;
  int m_wakeFd = -1;  // an eventfd: Stop() and Post() wake the thread's poll
  std::atomic<bool> m_stopping{false};
  mutable std::mutex m_mutex;  // guards the two below
  std::vector<THookReport> m_posted;
  std::vector<TShortcutOutcome> m_shortcuts;
  std::thread m_thread;
};

}  // namespace tarnwick
