/*
 * Presents an old-format file as a read-only stream that ends where its key trailer begins. Both
 * constructors run ReadTrailer(), which sets the payload size and the stored key; Read() and
 * Seek() then stay within that size. Bytes are unscrambled while being read, once the caller has
 * supplied a key, so Key has to be set before the first read of a scrambled file.
 */
#include "data/oldformat/legacy_file_stream.h"

#include <QBuffer>
#include <QFile>
#include <algorithm>

#include "data/texts/data_module_texts.h"
#include "engine/storage/base/byte_codec.h"
#include "platform/code_page.h"

namespace zelvane {

namespace {

constexpr std::int64_t kSignatureSize = 3;
constexpr std::int64_t kTrailerOverhead = 4 + 4 + kSignatureSize;
const char kSignature[kSignatureSize] = {'\x44', '\x55', '\x66'};

}  // namespace

void RaiseLegacyFormatInvalid() { throw ELegacyFormatError(siLang_DM().Text(24).toStdString()); }

// XOR with one fixed byte is its own inverse, so the same step also turns a plain key into its
// stored form.
QByteArray UnscrambleKey(const QByteArray& stored) {
  QByteArray key = stored;
  for (char& c : key) c = static_cast<char>(static_cast<std::uint8_t>(c) ^ kKeyTransformByte);
  return key;
}

TMyFileStream::TMyFileStream(const QString& fileName, std::uint16_t mode) : m_device(std::make_unique<QFile>(fileName)) {
  Mode = mode;
  if (!m_device->open(QIODevice::ReadOnly)) {
    throw ELegacyFormatError(QStringLiteral("Cannot open file \"%1\". %2")
                                 .arg(fileName, m_device->errorString())
                                 .toStdString());
  }
  ReadTrailer();
}

TMyFileStream::TMyFileStream(std::unique_ptr<QIODevice> device) : m_device(std::move(device)) { ReadTrailer(); }

std::unique_ptr<TMyFileStream> TMyFileStream::FromBytes(const QByteArray& bytes) {
  auto buffer = std::make_unique<QBuffer>();
  // QBuffer ignores setData() while it is open, so the bytes go in first.
  buffer->setData(bytes);
  buffer->open(QIODevice::ReadOnly);
  return std::unique_ptr<TMyFileStream>(new TMyFileStream(std::move(buffer)));
}

TMyFileStream::~TMyFileStream() = default;

// The trailer is length, key, length again, signature. With 100 bytes and a 5-byte key it starts
// at 100 - 11 - 5 = 84: length at 84, key at 88, second length at 93, signature at 97, leaving 84
// bytes of payload. Without the signature the whole file is payload.
void TMyFileStream::ReadTrailer() {
  const std::int64_t size = m_device->size();
  m_payloadSize = size;
  m_position = 0;
  if (size <= kSignatureSize) return;
  m_device->seek(size - kSignatureSize);
  if (m_device->read(kSignatureSize) != QByteArray(kSignature, kSignatureSize)) {
    m_device->seek(0);
    return;
  }
  HasKey = true;
  // The lengths come from the file: both must agree and lie inside it.
  if (size < kTrailerOverhead) RaiseLegacyFormatInvalid();
  m_device->seek(size - kSignatureSize - 4);
  const QByteArray last = m_device->read(4);
  if (last.size() != 4) RaiseLegacyFormatInvalid();
  const std::int32_t length = vsx::codec::LoadI32LE(reinterpret_cast<const std::byte*>(last.constData()));
  // This bound also keeps start from going below zero.
  if (length < 0 || length > size - kTrailerOverhead) RaiseLegacyFormatInvalid();
  const std::int64_t start = size - kTrailerOverhead - length;
  m_device->seek(start);
  const QByteArray first = m_device->read(4);
  if (first.size() != 4 || vsx::codec::LoadI32LE(reinterpret_cast<const std::byte*>(first.constData())) != length)
    RaiseLegacyFormatInvalid();
  const QByteArray stored = m_device->read(length);
  if (stored.size() != length) RaiseLegacyFormatInvalid();
  StoredKey = UnscrambleKey(stored);
  m_payloadSize = start;
  m_device->seek(0);
}

// Refuses text with a character outside Windows-1252 and then leaves the previous Key in place.
bool TMyFileStream::SetKeyText(const QString& text) {
  for (QChar c : text)
    if (!platform::IsCp1252Char(c.unicode())) return false;
  const std::string bytes = platform::Utf16ToCp1252(
      std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())));
  Key = QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
  return true;
}

// May return fewer bytes than asked for, and 0 at the end of the payload or on a device error, so
// callers must check the count.
std::int32_t TMyFileStream::Read(void* buffer, std::int32_t count) {
  if (count <= 0) return 0;
  const std::int64_t wanted = std::min<std::int64_t>(count, Remaining());
  if (wanted <= 0) return 0;
  const qint64 got = m_device->read(static_cast<char*>(buffer), wanted);
  if (got <= 0) return 0;
  m_position += got;
  if (HasKey && !Key.isEmpty()) {
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    // The key starts again at its first byte on every call, not at the file position, so splitting
    // one read into two can change the result.
    for (qint64 i = 0; i < got; ++i) bytes[i] ^= static_cast<std::uint8_t>(Key[i % Key.size()]);
  }
  return static_cast<std::int32_t>(got);
}

std::int32_t TMyFileStream::Write(const void*, std::int32_t) {
  throw platform::Exception("Files of the old format are read, never written.");
}

std::int64_t TMyFileStream::Seek(std::int64_t offset, int origin) {
  std::int64_t target = offset;
  if (origin == kFromCurrent) target = m_position + offset;
  else if (origin == kFromEnd) target = m_payloadSize + offset;
  // Targets outside the payload are pulled to its nearest end: with 84 bytes, 10 past the end
  // gives 84.
  target = std::clamp<std::int64_t>(target, 0, m_payloadSize);
  m_device->seek(target);
  m_position = target;
  return m_position;
}

void TMyFileStream::SetSize(std::int64_t) {
  throw platform::Exception("Files of the old format are read, never written.");
}

}  // namespace zelvane
