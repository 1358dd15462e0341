/*
 * Turns requests and replies into their byte form and back, keeping no state between calls. The
 * client encodes a request and decodes the reply; the server does the reverse.
 * DecodeInstanceRequest is called again with the whole buffer as it grows, so it tells a request
 * still arriving from one that cannot become valid, while DecodeInstanceReply gives nothing in
 * both cases.
 */
#include "ui/main/instance_protocol.h"

#include <QFile>

namespace zelvane {

namespace {

constexpr char kRequestMagic[4] = {'Z', 'L', 'V', 'Q'};
constexpr char kReplyMagic[4] = {'Z', 'L', 'V', 'A'};

// Low byte first: 1127 is 0x0467 and goes out as 67 04.
void PutU16(QByteArray& out, std::uint16_t value) {
  out.append(static_cast<char>(value & 0xFF));
  out.append(static_cast<char>(value >> 8));
}

void PutU32(QByteArray& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.append(static_cast<char>((value >> shift) & 0xFF));
}

// Callers check the bound: at least offset + 2 (or 4) bytes.
std::uint16_t GetU16(const QByteArray& in, qsizetype offset) {
  // The casts to unsigned come first: where char is signed, a byte such as 0x80 would otherwise
  // widen to a negative number and set the upper bits.
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(in[offset]) |
                                    (static_cast<std::uint8_t>(in[offset + 1]) << 8));
}

std::uint32_t GetU32(const QByteArray& in, qsizetype offset) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<std::uint8_t>(in[offset + i]);
  return value;
}

bool StartsWithMagic(const QByteArray& bytes, const char (&magic)[4]) {
  // A prefix of the magic still counts while the rest has not arrived.
  const qsizetype length = qMin<qsizetype>(bytes.size(), 4);
  // With no bytes yet this compares two empty arrays, so an empty buffer counts as incomplete, not
  // malformed.
  return bytes.first(length) == QByteArray(magic, length);
}

bool IsKnownMessage(std::uint16_t message) {
  switch (static_cast<TInstanceMessage>(message)) {
    case TInstanceMessage::Probe:
    case TInstanceMessage::OpenFile:
    case TInstanceMessage::Show:
    case TInstanceMessage::Quit:
      return true;
  }
  return false;
}

bool IsUsablePath(const QByteArray& encoded) {
  return !encoded.isEmpty() && encoded.size() <= kMaxInstancePathBytes && encoded.startsWith('/') &&
         !encoded.contains('\0');
}

}  // namespace

std::optional<QByteArray> EncodeInstanceRequest(const TInstanceRequest& request) {
  const bool withFile = request.Message == TInstanceMessage::OpenFile;
  const QByteArray path = withFile ? QFile::encodeName(request.FileName) : QByteArray();
  // This bounds the length too, so the cast to 32 bits below loses nothing.
  if (withFile && !IsUsablePath(path)) return std::nullopt;
  QByteArray bytes(kRequestMagic, 4);
  PutU16(bytes, kInstanceProtocolVersion);
  PutU16(bytes, static_cast<std::uint16_t>(request.Message));
  PutU32(bytes, static_cast<std::uint32_t>(path.size()));
  bytes.append(path);
  return bytes;
}

TRequestReading DecodeInstanceRequest(const QByteArray& bytes) {
  using State = TRequestState;
  TRequestReading reading;
  if (!StartsWithMagic(bytes, kRequestMagic)) return {State::Malformed, {}, 0};
  // The version is judged as soon as its two bytes are in, before any field that another version
  // might lay out differently.
  if (bytes.size() < 6) return reading;
  if (GetU16(bytes, 4) != kInstanceProtocolVersion) return {State::UnsupportedVersion, {}, 0};
  if (bytes.size() < kInstanceRequestHeaderSize) return reading;

  const std::uint16_t message = GetU16(bytes, 6);
  const std::uint32_t payloadSize = GetU32(bytes, 8);
  if (!IsKnownMessage(message)) return {State::Malformed, {}, 0};
  // Set before the checks below, so that a malformed reply can still name the message.
  reading.Message = message;
  const bool withFile = static_cast<TInstanceMessage>(message) == TInstanceMessage::OpenFile;
  // The announced length is judged before the payload arrives, so an oversized one is refused from
  // the header alone.
  if (withFile ? (payloadSize == 0 || payloadSize > kMaxInstancePathBytes) : payloadSize != 0) {
    reading.State = State::Malformed;
    return reading;
  }
  const qsizetype total = kInstanceRequestHeaderSize + static_cast<qsizetype>(payloadSize);
  // Opening "/a" announces 2 bytes, so total is 14: 13 bytes are incomplete, 14 go on and 15 are
  // malformed.
  if (bytes.size() < total) return reading;
  if (bytes.size() > total) {  // one request per connection
    reading.State = State::Malformed;
    return reading;
  }
  const QByteArray path = bytes.mid(kInstanceRequestHeaderSize);
  // A name the local encoding cannot carry would reach us altered and open
  // some other file, so it is refused rather than mended.
  const QString fileName = withFile ? QFile::decodeName(path) : QString();
  if (withFile && (!IsUsablePath(path) || QFile::encodeName(fileName) != path)) {
    reading.State = State::Malformed;
    return reading;
  }
  reading.State = State::Complete;
  reading.Request.Message = static_cast<TInstanceMessage>(message);
  reading.Request.FileName = fileName;
  return reading;
}

QByteArray EncodeInstanceReply(const TInstanceReply& reply) {
  QByteArray bytes(kReplyMagic, 4);
  PutU16(bytes, reply.Version);
  PutU16(bytes, reply.Message);
  PutU16(bytes, static_cast<std::uint16_t>(reply.Status));
  return bytes;
}

std::optional<TInstanceReply> DecodeInstanceReply(const QByteArray& bytes) {
  if (bytes.size() < kInstanceReplySize || !bytes.startsWith(QByteArray(kReplyMagic, 4))) return std::nullopt;
  const std::uint16_t status = GetU16(bytes, 8);
  // Relies on UnsupportedVersion being the highest status and on the values running from 0 without
  // gaps; a status added after it would be refused here.
  if (status > static_cast<std::uint16_t>(TInstanceReplyStatus::UnsupportedVersion)) return std::nullopt;
  return TInstanceReply{GetU16(bytes, 4), GetU16(bytes, 6), static_cast<TInstanceReplyStatus>(status)};
}

}  // namespace zelvane
