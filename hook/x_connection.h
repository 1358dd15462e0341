// hook/x_connection.h
// TXConnection: one X connection of our own. Its protocol errors (a grab
// another client holds, a window that is gone) are kept for the owner to read
// instead of reaching the process's error handler, which belongs to the
// program (Qt) and would, by Xlib's default, end the process. A broken
// connection marks it lost instead of ending the process.
//
// Contract
//  * Open() connects to the display DISPLAY names; a failure gives the reason.
//  * Errors of requests sent from a serial on are read with ErrorsSince()
//    after Sync(), which waits until the server has handled all requests.
//  * The destructor closes the connection; the server then drops every grab
//    and resource of it.
// Threads: one thread at a time uses a connection; different connections may
// be used on different threads at once.
#pragma once

#include <X11/Xlib.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace tarnwick {

class TXConnection {
 public:
  struct TError {
    unsigned long Serial = 0;  // of the request that failed
    int ErrorCode = 0;         // BadAccess, BadWindow...
    int RequestCode = 0;       // X_GrabKey, X_SendEvent...
  };

  static std::unique_ptr<TXConnection> Open(std::string& reason);
  ~TXConnection();
  TXConnection(const TXConnection&) = delete;
  TXConnection& operator=(const TXConnection&) = delete;

  Display* display() const { return m_display; }
  // The serial the next request will have.
  unsigned long NextSerial() const;
  void Sync();
  std::vector<TError> ErrorsSince(unsigned long firstSerial) const;
  // The connection broke (the server went away); every later call does nothing.
  bool Lost() const { return m_lost.load(); }

 private:
  friend struct TXConnectionHooks;  // Xlib's call-backs, in the .cpp
  explicit TXConnection(Display* display);

  Display* m_display;
  std::vector<TError> m_errors;  // the latest few, by the thread using the connection
  std::atomic<bool> m_lost{false};
};

}  // namespace tarnwick
