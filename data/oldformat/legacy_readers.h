// data/oldformat/legacy_readers.h
// The values of the old format, each read from a TMyFileStream with one
// read call, as each was written (all little-endian):
//
//   kind          bytes
//   Boolean       1 (0 false, any other true)
//   Integer       4, signed
//   Int64         8, signed
//   Real          8, IEEE double
//   Date-time     8, IEEE double: days since 1899-12-30, time as the fraction
//   String        Integer n, then n bytes of Windows-1252 text (a second read)
//   Strings       Integer count, then count Strings
//   section header  40 bytes: a short string (length byte, up to 31
//                 characters, the rest unused) and a Real version at 32
//
// Every reader trusts nothing: a value the payload does not hold whole, a
// negative length or count, or a length or count the remaining bytes cannot
// hold (at least 4 bytes per String of a Strings) raises ELegacyFormatError
// (IDS_24) before anything is allocated. A Real that is not finite reads as
// 0, so no date or version built from it is undefined.
// Threads: as the stream.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

namespace zelvane {

class TMyFileStream;

bool StreamReadBoolean(TMyFileStream& stream);
std::int32_t StreamReadInteger(TMyFileStream& stream);
std::int64_t StreamReadInt64(TMyFileStream& stream);
double StreamReadReal(TMyFileStream& stream);
double StreamReadDateTime(TMyFileStream& stream);
QString StreamReadString(TMyFileStream& stream);
QStringList StreamReadStrings(TMyFileStream& stream);
// count bytes in one read (a record written whole, such as the reminder).
void StreamReadBytes(TMyFileStream& stream, void* buffer, std::int32_t count);

struct TLegacySectionHeader {
  QString Name;  // empty when the length byte is above 31
  double Version = 0;
};
TLegacySectionHeader StreamReadSectionHeader(TMyFileStream& stream);
// The name is exactly `name` and the version at most highest + 0.001.
bool SectionFits(const TLegacySectionHeader& header, const QString& name, double highest);

// A count of records, each at least minRecordBytes long: refused when the
// remaining bytes cannot hold them.
std::int32_t StreamReadCount(TMyFileStream& stream, std::int64_t minRecordBytes);

}  // namespace zelvane
