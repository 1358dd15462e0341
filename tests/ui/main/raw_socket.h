// tests/ui/main/raw_socket.h
// A client of the organiser's socket that speaks no Qt and keeps to no
// protocol: for tests of clients that stay silent, send garbage or come
// from another user (a forked child may use only system calls: build the
// address before forking).
#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <algorithm>
#include <cstring>

namespace zelvane::test {

inline sockaddr_un LocalAddress(const QString& socketName) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray path = QFile::encodeName(socketName);
  std::memcpy(address.sun_path, path.constData(),
              std::min(sizeof address.sun_path - 1, static_cast<std::size_t>(path.size())));
  return address;
}

// A connected descriptor, or -1.
inline int ConnectTo(const sockaddr_un& address) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

inline int ConnectTo(const QString& socketName) {
  return ConnectTo(LocalAddress(socketName));
}

// Sends what it can of bytes until the peer closes; how much went.
inline qsizetype SendUntilClosed(int fd, const QByteArray& bytes) {
  qsizetype sent = 0;
  while (sent < bytes.size()) {
    const ssize_t done =
        ::send(fd, bytes.constData() + sent, static_cast<std::size_t>(bytes.size() - sent), MSG_NOSIGNAL);
    if (done <= 0) break;
    sent += done;
  }
  return sent;
}

// A megabyte of bytes that mean nothing.
inline QByteArray Garbage() {
  QByteArray bytes(1 << 20, '\0');
  for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
  return bytes;
}

// Everything the peer sends until it closes (or 3 s pass).
inline QByteArray ReadUntilClosed(int fd) {
  timeval limit{3, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  QByteArray received;
  char buffer[256];
  for (;;) {
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got <= 0) break;
    received.append(buffer, static_cast<qsizetype>(got));
  }
  return received;
}

}  // namespace zelvane::test
