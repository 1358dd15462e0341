#include "data/window/program_version.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#ifndef ZELVANE_VERSION_MAJOR
#define ZELVANE_VERSION_MAJOR 0
#endif
#ifndef ZELVANE_VERSION_MINOR
#define ZELVANE_VERSION_MINOR 0
#endif
#ifndef ZELVANE_VERSION_RELEASE
#define ZELVANE_VERSION_RELEASE 0
#endif
#ifndef ZELVANE_VERSION_BUILD
#define ZELVANE_VERSION_BUILD 0
#endif
#ifndef ZELVANE_VERSION_FLAGS
#define ZELVANE_VERSION_FLAGS 0
#endif

namespace zelvane {

namespace {

constexpr char kMagic[8] = {'Z', 'L', 'V', 'V', 'E', 'R', 'S', '1'};
constexpr char kSectionName[] = ".zelvane_version";
constexpr std::uint16_t kPreReleaseFlag = 2;

#define ZLV_LE16(value) static_cast<unsigned char>((value) & 0xFF), static_cast<unsigned char>(((value) >> 8) & 0xFF)

// The record itself; `used` and `retain` keep it in every file that links
// this layer, even where nothing reads it.
[[gnu::used, gnu::retain, gnu::section(".zelvane_version")]] const unsigned char kVersionRecord[18] = {
    'Z', 'L', 'V', 'V', 'E', 'R', 'S', '1',
    ZLV_LE16(ZELVANE_VERSION_MAJOR), ZLV_LE16(ZELVANE_VERSION_MINOR), ZLV_LE16(ZELVANE_VERSION_RELEASE),
    ZLV_LE16(ZELVANE_VERSION_BUILD), ZLV_LE16(ZELVANE_VERSION_FLAGS)};

#undef ZLV_LE16

std::uint64_t Le(const QByteArray& bytes, qsizetype offset, int size) {
  std::uint64_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
  return value;
}

TFileVersion DecodeRecord(const unsigned char* record) {
  auto number = [record](int index) { return record[8 + 2 * index] | (record[9 + 2 * index] << 8); };
  return {number(0), number(1), number(2), number(3), (number(4) & kPreReleaseFlag) != 0};
}

[[noreturn]] void Fail(const QString& fileName) {
  throw std::runtime_error(("Can't get file version information for " + fileName).toStdString());
}

}  // namespace

TFileVersion ReadFileVersion(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) Fail(fileName);
  const QByteArray header = file.read(64);
  // 64-bit ("\x7F" "ELF", class 2), little-endian (data 1).
  if (header.size() < 64 || !header.startsWith("\x7F" "ELF") || header[4] != 2 || header[5] != 1) Fail(fileName);
  const std::uint64_t tableOffset = Le(header, 0x28, 8);
  const std::uint64_t entrySize = Le(header, 0x3A, 2);
  const std::uint64_t count = Le(header, 0x3C, 2);
  const std::uint64_t namesIndex = Le(header, 0x3E, 2);
  if (entrySize < 64 || count == 0 || namesIndex >= count || count > 65535) Fail(fileName);
  if (!file.seek(static_cast<qint64>(tableOffset))) Fail(fileName);
  const QByteArray table = file.read(static_cast<qint64>(entrySize * count));
  if (static_cast<std::uint64_t>(table.size()) != entrySize * count) Fail(fileName);
  auto entry = [&](std::uint64_t index, int field, int size) {
    return Le(table, static_cast<qsizetype>(index * entrySize) + field, size);
  };
  // The section names.
  const std::uint64_t namesOffset = entry(namesIndex, 0x18, 8);
  const std::uint64_t namesSize = entry(namesIndex, 0x20, 8);
  if (namesSize > (1u << 24) || !file.seek(static_cast<qint64>(namesOffset))) Fail(fileName);
  const QByteArray names = file.read(static_cast<qint64>(namesSize));
  for (std::uint64_t index = 0; index < count; ++index) {
    const std::uint64_t nameAt = entry(index, 0, 4);
    if (nameAt >= static_cast<std::uint64_t>(names.size())) continue;
    if (std::strcmp(names.constData() + nameAt, kSectionName) != 0) continue;
    const std::uint64_t offset = entry(index, 0x18, 8);
    const std::uint64_t size = entry(index, 0x20, 8);
    if (size < sizeof(kVersionRecord) || !file.seek(static_cast<qint64>(offset))) Fail(fileName);
    const QByteArray record = file.read(sizeof(kVersionRecord));
    if (record.size() != sizeof(kVersionRecord) || std::memcmp(record.constData(), kMagic, sizeof(kMagic)) != 0) {
      Fail(fileName);
    }
    return DecodeRecord(reinterpret_cast<const unsigned char*>(record.constData()));
  }
  Fail(fileName);
}

TFileVersion CompiledVersion() { return DecodeRecord(kVersionRecord); }

QString GetProgramVersionText() {
  TFileVersion version = CompiledVersion();
  try {
    if (QCoreApplication::instance() != nullptr) version = ReadFileVersion(QCoreApplication::applicationFilePath());
  } catch (const std::runtime_error&) {
    // The compiled record says the same.
  }
  return QStringLiteral("%1.%2.%3.%4").arg(version.Major).arg(version.Minor).arg(version.Release).arg(version.Build);
}

QString VersionLine(const QString& caption, const TFileVersion& version, const QString& buildText) {
  QString line = caption + QLatin1Char(' ') + QString::number(version.Major) + QLatin1Char('.') +
                 QString::number(version.Minor);
  if (version.Release != 0) line += QLatin1Char('.') + QString::number(version.Release);
  if (version.Build != 0) {
    QString build = buildText;
    build.replace(QStringLiteral("%d"), QString::number(version.Build));
    line += QLatin1Char(' ') + build;
  }
  return line;
}

}  // namespace zelvane
