// data/oldformat/legacy_file_stream.h
// TMyFileStream: the read-only stream over a data file or backup of the
// organiser's versions before the database (legacy_file.h has the layout),
// with the key trailer such a file may end with:
//
//   offset from the end   size  meaning
//   -(n + 11)             4     n, signed little-endian
//   -(n + 7)              n     the key, each byte XOR kKeyTransformByte
//   -7                    4     n again
//   -3                    3     the signature 44 55 66 (hexadecimal)
//
// With the trailer, every byte before it was XORed with the key's bytes as
// it was written, starting again at the key's first byte for each write:
// a reader must read in the same pieces as the values were written (one
// read per value of legacy_readers.h, 40 bytes for a section header).
//
// Contract
//  * Made over a file (opened for reading only; a file that cannot be opened
//    raises ELegacyFormatError with the system's reason) or over bytes.
//  * HasKey: the file ends with the signature; its trailer's lengths then
//    must agree and lie within the file, else ELegacyFormatError (IDS_24).
//    StoredKey is the trailer's key after UnscrambleKey. The position starts
//    at 0.
//  * The payload is every byte before the trailer: Read never returns
//    trailer bytes, and Remaining() is what is left of the payload.
//  * Read(Buffer, Count): at most Count bytes; with HasKey and a Key set,
//    the bytes read are XORed with Key from its first byte (a file without
//    the trailer is never unscrambled, whatever Key holds).
//  * Write and SetSize raise: the program never writes this format.
// Threads: one thread at a time.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

#include "platform/exception.h"
#include "platform/stream.h"

class QIODevice;

namespace zelvane {

// A file of the old format that cannot be read: its message is IDS_24
// "Database file format invalid" (or the reason the file did not open).
class ELegacyFormatError : public platform::Exception {
 public:
  using platform::Exception::Exception;
};

// Raises ELegacyFormatError with IDS_24's text.
[[noreturn]] void RaiseLegacyFormatInvalid();

// The one-byte constant the trailer's key is stored with. Files written by
// the earlier versions can be read only with the value those versions used;
// this is ours.
inline constexpr std::uint8_t kKeyTransformByte = 0xA7;
// XOR of each byte with kKeyTransformByte; its own inverse.
QByteArray UnscrambleKey(const QByteArray& stored);

class TMyFileStream : public platform::TStream {
 public:
  static constexpr std::uint16_t fmOpenRead = 0x0000;
  static constexpr std::uint16_t fmShareDenyWrite = 0x0020;

  TMyFileStream(const QString& fileName, std::uint16_t mode);
  // The same over bytes in memory (tests, fuzzing, benchmarks).
  static std::unique_ptr<TMyFileStream> FromBytes(const QByteArray& bytes);
  ~TMyFileStream() override;

  std::uint16_t Mode = fmOpenRead;
  bool HasKey = false;
  QByteArray StoredKey;
  // The key the payload is unscrambled with: Windows-1252 bytes.
  QByteArray Key;
  // Key from typed text; false (Key unchanged) when the text has a character
  // Windows-1252 cannot hold.
  bool SetKeyText(const QString& text);

  std::int32_t Read(void* buffer, std::int32_t count) override;
  std::int32_t Write(const void* buffer, std::int32_t count) override;
  std::int64_t Seek(std::int64_t offset, int origin) override;
  void SetSize(std::int64_t newSize) override;
  // The payload's size (the trailer excluded).
  std::int64_t GetSize() override { return m_payloadSize; }
  std::int64_t Remaining() const { return m_payloadSize - m_position; }

 private:
  explicit TMyFileStream(std::unique_ptr<QIODevice> device);
  void ReadTrailer();

  std::unique_ptr<QIODevice> m_device;
  std::int64_t m_payloadSize = 0;
  std::int64_t m_position = 0;
};

}  // namespace zelvane
