// platform/socket_peer.h
// Who is at the other end of a connected local (Unix-domain) socket: the
// effective user id the kernel recorded when the peer connected
// (SO_PEERCRED), which the peer cannot forge; and who we are.
// Threads: any.
#pragma once

#include <cstdint>
#include <optional>

namespace platform {

// The peer's effective user id, or nothing when the descriptor is no
// connected local socket.
std::optional<std::uint32_t> SocketPeerUserId(int fd) noexcept;
// This process's effective user id, the one its own connections carry.
std::uint32_t CurrentUserId() noexcept;

}  // namespace platform
