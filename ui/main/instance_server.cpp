#include "ui/main/instance_server.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include "platform/lock_file.h"
#include "platform/socket_peer.h"

namespace zelvane {

TInstanceServer::TInstanceServer(TInstancePlace place, QObject* parent)
    : QObject(parent),
      m_place(std::move(place)),
      m_server(new QLocalServer(this)),
      m_allowedUserId(platform::CurrentUserId()) {
  // The folder is private already; the socket itself is made the same.
  m_server->setSocketOptions(QLocalServer::UserAccessOption);
  m_server->setMaxPendingConnections(kMaxOpenConnections);
  connect(m_server, &QLocalServer::newConnection, this, &TInstanceServer::AcceptConnections);
  m_takeOverTimer.setInterval(kTakeOverInterval);
  connect(&m_takeOverTimer, &QTimer::timeout, this, &TInstanceServer::TryToListen);
}

TInstanceServer::~TInstanceServer() {
  // Socket first, lock after: whoever takes the lock finds no live socket.
  // The connections go with the server, while this object is still whole.
  m_server->close();
  delete m_server;
  m_lock.reset();
}

void TInstanceServer::Start() {
  if (!TryToListen() && m_lock == nullptr) m_takeOverTimer.start();
}

bool TInstanceServer::IsListening() const {
  return m_server->isListening();
}

bool TInstanceServer::TryToListen() {
  if (m_server->isListening()) return true;
  m_lock = platform::TLockFile::TryAcquire(QFile::encodeName(m_place.LockFileName).toStdString());
  if (m_lock == nullptr) return false;
  m_takeOverTimer.stop();
  // Holding the lock, no live organiser listens here: what lies at the
  // socket's name is left over from one that crashed.
  QLocalServer::removeServer(m_place.SocketName);
  if (!m_server->listen(m_place.SocketName)) {
    qWarning("Zelvane: cannot listen on %s: %s", qPrintable(m_place.SocketName),
             qPrintable(m_server->errorString()));
    return false;  // the lock stays held, so no other organiser tries in vain
  }
  return true;
}

void TInstanceServer::AcceptConnections() {
  while (QLocalSocket* socket = m_server->nextPendingConnection()) {
    if (m_openConnections >= kMaxOpenConnections || !PeerAllowed(*socket)) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    ++m_openConnections;
    connect(socket, &QObject::destroyed, this, [this] { --m_openConnections; });
    socket->setReadBufferSize(kMaxInstanceRequestSize + 1);
    auto* timeout = new QTimer(socket);
    timeout->setSingleShot(true);
    connect(timeout, &QTimer::timeout, socket, [socket] {
      socket->abort();
      socket->deleteLater();
    });
    timeout->start(kRequestTimeout);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { ReadRequest(*socket); });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    ReadRequest(*socket);
  }
}

bool TInstanceServer::PeerAllowed(QLocalSocket& socket) const {
  const std::optional<std::uint32_t> peer =
      platform::SocketPeerUserId(static_cast<int>(socket.socketDescriptor()));
  return peer && *peer == m_allowedUserId;
}

void TInstanceServer::ReadRequest(QLocalSocket& socket) {
  if (socket.state() != QLocalSocket::ConnectedState) return;
  const TRequestReading reading = DecodeInstanceRequest(socket.peek(kMaxInstanceRequestSize + 1));
  switch (reading.State) {
    case TRequestState::Incomplete:
      return;
    case TRequestState::Complete:
      Reply(socket, {kInstanceProtocolVersion, reading.Message, TInstanceReplyStatus::Accepted});
      // A probe is answered and done with. Anything else is handled from the
      // event loop: the handler may open windows and run loops of its own,
      // which must not run inside this socket's signal.
      if (reading.Request.Message != TInstanceMessage::Probe) {
        QMetaObject::invokeMethod(
            this, [this, request = reading.Request] { Deliver(request); }, Qt::QueuedConnection);
      }
      return;
    case TRequestState::Malformed:
      Reply(socket, {kInstanceProtocolVersion, reading.Message, TInstanceReplyStatus::Malformed});
      return;
    case TRequestState::UnsupportedVersion:
      Reply(socket, {kInstanceProtocolVersion, 0, TInstanceReplyStatus::UnsupportedVersion});
      return;
  }
}

void TInstanceServer::Reply(QLocalSocket& socket, const TInstanceReply& reply) {
  // Whatever else the peer sent is never read: one request per connection.
  socket.write(EncodeInstanceReply(reply));
  socket.flush();
  socket.disconnectFromServer();
  socket.deleteLater();
}

void TInstanceServer::SetRequestHandler(TRequestHandler handler) {
  m_handler = std::move(handler);
  // From the event loop, as every delivery: the caller may not be in it yet.
  if (m_handler && !m_waiting.empty()) {
    QMetaObject::invokeMethod(this, &TInstanceServer::DeliverWaiting, Qt::QueuedConnection);
  }
}

void TInstanceServer::Deliver(const TInstanceRequest& request) {
  if (m_waiting.size() < kMaxWaitingRequests) m_waiting.push_back(request);
  DeliverWaiting();
}

void TInstanceServer::DeliverWaiting() {
  if (m_delivering) return;  // the running handler's loop: it comes back here
  m_delivering = true;
  while (m_handler && !m_waiting.empty()) {
    const TInstanceRequest request = m_waiting.front();
    m_waiting.pop_front();
    m_handler(request);
  }
  m_delivering = false;
}

}  // namespace zelvane
