// ui/main/instance_protocol.h
// The requests a starting program hands to the running organiser over its
// local socket (instance_server.h, instance_client.h), in place of the
// window messages one instance would post to another: show (1127), quit
// (1128) and open a data file (74, the copy-data message), and a probe (0)
// that only asks whether an organiser answers.
//
// One request per connection, one reply, then the server closes.
// Byte order: little-endian throughout.
//
// Request: 12 bytes, then the payload
//   offset size  meaning
//   0      4     magic "ZLVQ"
//   4      2     protocol version, kInstanceProtocolVersion
//   6      2     message: 0 probe, 1127 show, 1128 quit, 74 open a file
//   8      4     payload length n: 0 for probe, show and quit; 1 to
//                kMaxInstancePathBytes for open
//   12     n     open: the data file's absolute path in the file system's
//                encoding (QFile::encodeName); no zero byte
// Reply: 10 bytes
//   0      4     magic "ZLVA"
//   4      2     the server's protocol version
//   6      2     the message answered (0 when the request could not be read)
//   8      2     status: 0 accepted, 1 malformed, 2 unsupported version
//
// A request is malformed when its magic, message or length is wrong, when
// more bytes follow it, or when its path is empty, relative or holds a zero
// byte: a relative path would name a file of the receiver's folder. A reply
// says the request was taken, not that it worked: the organiser opens the
// file afterwards and reports a failure itself.
// Threads: pure functions.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace zelvane {

inline constexpr std::uint16_t kInstanceProtocolVersion = 1;
inline constexpr qsizetype kInstanceRequestHeaderSize = 12;
inline constexpr qsizetype kInstanceReplySize = 10;
inline constexpr qsizetype kMaxInstancePathBytes = 4096;
inline constexpr qsizetype kMaxInstanceRequestSize = kInstanceRequestHeaderSize + kMaxInstancePathBytes;

// The program's own message numbers.
enum class TInstanceMessage : std::uint16_t {
  Probe = 0,      // the null message: only asks for an answer
  OpenFile = 74,  // the copy-data message with a file name
  Show = 1127,    // WM_SHOWINSTANCE
  Quit = 1128,    // WM_QUITINSTANCE
};

struct TInstanceRequest {
  TInstanceMessage Message = TInstanceMessage::Probe;
  QString FileName;  // OpenFile only: an absolute path
  bool operator==(const TInstanceRequest&) const = default;
};

enum class TInstanceReplyStatus : std::uint16_t {
  Accepted = 0,
  Malformed = 1,
  UnsupportedVersion = 2,
};

struct TInstanceReply {
  std::uint16_t Version = kInstanceProtocolVersion;
  std::uint16_t Message = 0;
  TInstanceReplyStatus Status = TInstanceReplyStatus::Accepted;
  bool operator==(const TInstanceReply&) const = default;
};

// What the bytes received so far make of a request.
enum class TRequestState { Incomplete, Complete, Malformed, UnsupportedVersion };
struct TRequestReading {
  TRequestState State = TRequestState::Incomplete;
  TInstanceRequest Request;  // Complete only
  // The message to echo in the reply: the one read, or 0.
  std::uint16_t Message = 0;
};

// Nothing when the request cannot be written (an open without a file, a
// relative path or one longer than kMaxInstancePathBytes).
std::optional<QByteArray> EncodeInstanceRequest(const TInstanceRequest& request);
TRequestReading DecodeInstanceRequest(const QByteArray& bytes);

QByteArray EncodeInstanceReply(const TInstanceReply& reply);
// Nothing while fewer than kInstanceReplySize bytes are there, or when they
// are no reply.
std::optional<TInstanceReply> DecodeInstanceReply(const QByteArray& bytes);

}  // namespace zelvane
