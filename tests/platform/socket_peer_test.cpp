#include "platform/socket_peer.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {
namespace {

TEST(SocketPeer, AConnectedLocalSocketNamesItsPeersUser) {
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  EXPECT_EQ(SocketPeerUserId(pair[0]), CurrentUserId());
  ::close(pair[0]);
  ::close(pair[1]);
}

TEST(SocketPeer, NoPeerForOtherDescriptors) {
  int lonely = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(lonely, 0);
  EXPECT_EQ(SocketPeerUserId(lonely), std::nullopt);
  ::close(lonely);
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  EXPECT_EQ(SocketPeerUserId(pipeEnds[0]), std::nullopt);
  ::close(pipeEnds[0]);
  ::close(pipeEnds[1]);
  EXPECT_EQ(SocketPeerUserId(-1), std::nullopt);
}

}  // namespace
}  // namespace platform
