/*
 * Carries one request over a blocking local socket and brings back the decoded reply.
 * HandInstanceRequest reduces that exchange to accepted or not, and FindRunningInstance does the
 * same with a probe. A failure at any step comes back as no reply.
 */
#include "ui/main/instance_client.h"

#include <QDeadlineTimer>
#include <QLocalSocket>

namespace zelvane {

std::optional<TInstanceReply> SendInstanceRequest(const QString& socketName, const TInstanceRequest& request,
                                                  int timeoutMs) {
  const std::optional<QByteArray> bytes = EncodeInstanceRequest(request);
  if (!bytes || socketName.isEmpty()) return std::nullopt;
  // One deadline covers connecting, writing and reading, so each wait gets only the time the
  // earlier ones left.
  const QDeadlineTimer deadline(timeoutMs);
  QLocalSocket socket;
  socket.connectToServer(socketName);
  if (!socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) return std::nullopt;
  socket.write(*bytes);
  QByteArray received;
  while (received.size() < kInstanceReplySize) {
    // write() may only queue the bytes, and no event loop need be running to send them, so they
    // are pushed out here.
    if (socket.bytesToWrite() > 0) socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()));
    if (socket.bytesAvailable() == 0 &&
        (deadline.hasExpired() || !socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())))) {
      break;
    }
    received += socket.read(kInstanceReplySize - received.size());
  }
  socket.abort();
  return DecodeInstanceReply(received);
}

bool HandInstanceRequest(const QString& socketName, const TInstanceRequest& request) {
  const std::optional<TInstanceReply> reply = SendInstanceRequest(socketName, request);
  return reply && reply->Status == TInstanceReplyStatus::Accepted &&
         reply->Message == static_cast<std::uint16_t>(request.Message);
}

bool FindRunningInstance(const QString& socketName) {
  return HandInstanceRequest(socketName, TInstanceRequest{TInstanceMessage::Probe, {}});
}

}  // namespace zelvane
