#include "platform/socket_peer.h"

#include <sys/socket.h>
#include <unistd.h>

namespace platform {

std::optional<std::uint32_t> SocketPeerUserId(int fd) noexcept {
  struct ucred credentials {};
  socklen_t size = sizeof credentials;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof credentials) {
    return std::nullopt;
  }
  // An unconnected socket reports the "overflow" id (uid_t)-1.
  if (credentials.uid == static_cast<uid_t>(-1)) return std::nullopt;
  return static_cast<std::uint32_t>(credentials.uid);
}

std::uint32_t CurrentUserId() noexcept {
  return static_cast<std::uint32_t>(::geteuid());
}

}  // namespace platform
