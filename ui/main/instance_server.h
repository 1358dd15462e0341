// ui/main/instance_server.h
// TInstanceServer: the running organiser's side of the local socket
// (instance_protocol.h), our stand-in for the application window that other
// starts post their messages to.
//
// Owning the socket: one running organiser at a time owns it, the one that
// holds the place's lock file (platform/lock_file.h). Start() takes the lock
// when it is free, removes a socket a crashed organiser left and listens.
// When another organiser holds it (several run when "AllowOneInstanceOnly"
// is off), Start() tries again every kTakeOverInterval, so that when the
// owner ends, however it ends, a running organiser takes the socket over.
//
// Serving, per connection, all on the user-interface thread, never blocking:
//  1. A peer of another user is closed at once without a reply (the
//     kernel's credentials, platform/socket_peer.h); so is any connection
//     beyond kMaxOpenConnections.
//  2. At most kMaxInstanceRequestSize + 1 bytes are ever buffered; the
//     request must be complete within kRequestTimeout, else the connection
//     is dropped. A malformed request (garbage, a second request, a
//     relative path) gets its reply and the connection is closed.
//  3. An accepted request is answered first and handed to the request
//     handler afterwards, from the event loop, in the order of arrival; a
//     probe is only answered. One at a time: a request that comes while the
//     handler runs (its message boxes run loops of their own) waits until
//     it returns, and so do requests that come before a handler is set (the
//     main window is still being made). At most kMaxWaitingRequests wait;
//     later ones are answered and dropped.
// States: Idle (before Start), Watching (another holds the lock; the timer
// runs), Listening (lock held, socket open). Destroying the server closes
// the socket (its file is removed) and then releases the lock.
// Threads: user-interface thread only.
#pragma once

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

#include "ui/main/instance_place.h"
#include "ui/main/instance_protocol.h"

class QLocalServer;
class QLocalSocket;

namespace platform {
class TLockFile;
}

namespace zelvane {

class TInstanceServer : public QObject {
  Q_OBJECT

 public:
  static constexpr int kTakeOverInterval = 1000;  // milliseconds
  static constexpr int kRequestTimeout = 1000;    // milliseconds
  static constexpr int kMaxOpenConnections = 16;
  static constexpr std::size_t kMaxWaitingRequests = 16;

  using TRequestHandler = std::function<void(const TInstanceRequest&)>;

  explicit TInstanceServer(TInstancePlace place, QObject* parent = nullptr);
  ~TInstanceServer() override;

  void Start();
  bool IsListening() const;
  const TInstancePlace& Place() const { return m_place; }

  void SetRequestHandler(TRequestHandler handler);
  // The user whose connections are served: this process's by default (tests
  // name another to see their own connections refused).
  void SetAllowedPeerUserId(std::uint32_t userId) { m_allowedUserId = userId; }

 private:
  bool TryToListen();
  void AcceptConnections();
  bool PeerAllowed(QLocalSocket& socket) const;
  void ReadRequest(QLocalSocket& socket);
  void Reply(QLocalSocket& socket, const TInstanceReply& reply);
  void Deliver(const TInstanceRequest& request);
  void DeliverWaiting();

  TInstancePlace m_place;
  QLocalServer* m_server;
  QTimer m_takeOverTimer;
  std::unique_ptr<platform::TLockFile> m_lock;
  std::uint32_t m_allowedUserId;
  int m_openConnections = 0;
  TRequestHandler m_handler;
  std::deque<TInstanceRequest> m_waiting;
  bool m_delivering = false;
};

}  // namespace zelvane
