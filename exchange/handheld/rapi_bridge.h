// exchange/handheld/rapi_bridge.h
// The handheld bridge library's interface: the entry points the organiser
// binds by name from "libzelvane-rapi.so" and the records they exchange.
// The bridge stands between the organiser and a connected handheld; the
// organiser never links against it, so it runs unchanged without one.
//
// Everything here is plain C with fixed-width fields, so that a bridge built
// by anyone (and the fake device of the tests) agrees on it byte for byte.
//
// Record buffer (CeReadRecordProps, CeWriteRecordProps), little-endian:
//   an array of property values, 16 bytes each, from offset 0:
//     0  u32  tag: value type in the low 16 bits, property id in the high 16
//     4  u16  length (unused, 0)
//     6  u16  flags (kCePropNotFound: the record lacks this property)
//     8  8 bytes value:
//          16- and 32-bit integers, Boolean: in the low bytes, sign-extended
//          file time: u64, 100-ns ticks since 1601-01-01 UTC
//          UTF-16 text: u32 offset, u32 byte count (no terminator)
//          blob: u32 byte count, u32 offset
//   then the texts and blobs the offsets point to. Offsets count from the
//   start of the buffer, never pointers, so a buffer means the same in any
//   process; a reader checks every offset and count against the buffer's end.
#pragma once

#include <cstdint>

extern "C" {

using CEOID = std::uint32_t;
using CEHANDLE = std::int64_t;  // kCeInvalidHandle when none

struct CEGUID {
  std::uint32_t Data[4];
};

// The asynchronous start: the bridge writes one byte to EventFd (the write
// end of a pipe the caller owns) once the connection is made or has failed,
// and leaves the outcome in Result (0 success). 12 bytes.
struct RAPIINIT {
  std::uint32_t cbSize;
  std::int32_t EventFd;
  std::int32_t Result;
};

// What CeOidGetInfoEx tells of a database object.
struct CEOIDINFO {
  std::uint16_t ObjectType;  // kCeObjectDatabase for a database
  std::uint16_t RecordCount;
  std::uint32_t Size;
  std::uint64_t LastModified;  // file time, UTC
};

using PFN_CeRapiInitEx = std::int32_t (*)(RAPIINIT* init);
using PFN_CeRapiUninit = std::int32_t (*)();
using PFN_CeMountDBVol = std::int32_t (*)(CEGUID* volume, const char16_t* fileName, std::uint32_t flags);
using PFN_CeUnmountDBVol = std::int32_t (*)(CEGUID* volume);
using PFN_CeOpenDatabaseEx = CEHANDLE (*)(CEGUID* volume, CEOID* oid, const char16_t* name, std::uint32_t sortProperty,
                                          std::uint32_t flags, void* notify);
using PFN_CeOidGetInfoEx = std::int32_t (*)(CEGUID* volume, CEOID oid, CEOIDINFO* info);
using PFN_CeSeekDatabase = CEOID (*)(CEHANDLE database, std::uint32_t seekType, std::uint32_t value,
                                     std::uint32_t* index);
// Fills buffer (capacity *bufferSize) with the whole record at the current
// position and moves past it; returns its identifier, or 0 with
// CeGetLastError() kCeErrorInsufficientBuffer and *bufferSize the size needed.
using PFN_CeReadRecordProps = CEOID (*)(CEHANDLE database, std::uint32_t flags, std::uint16_t* propCount,
                                        std::uint8_t* buffer, std::uint32_t* bufferSize);
// Writes propCount values of buffer into record oid (0: a new record);
// returns the record's identifier, 0 on failure.
using PFN_CeWriteRecordProps = CEOID (*)(CEHANDLE database, CEOID oid, std::uint16_t propCount,
                                         const std::uint8_t* buffer, std::uint32_t bufferSize);
using PFN_CeDeleteRecord = std::int32_t (*)(CEHANDLE database, CEOID oid);
using PFN_CeCloseHandle = std::int32_t (*)(CEHANDLE handle);
using PFN_CeGetLastError = std::uint32_t (*)();

}  // extern "C"

namespace zelvane::rapi {

inline constexpr CEHANDLE kCeInvalidHandle = -1;
inline constexpr std::uint16_t kCeObjectDatabase = 2;
inline constexpr std::uint32_t kCeSeekByOid = 0x00000001;
inline constexpr std::uint32_t kCeSeekBeginning = 0x00000002;
inline constexpr std::uint16_t kCePropNotFound = 0x0400;
inline constexpr std::uint32_t kCeErrorInsufficientBuffer = 122;
inline constexpr std::uint32_t kCeOpenExisting = 3;

inline constexpr std::uint32_t kPropValueSize = 16;

// Value types of a property tag's low 16 bits.
enum TCeValueType : std::uint16_t {
  kCeInt16 = 2,
  kCeInt32 = 3,
  kCeBoolean = 11,
  kCeUInt16 = 18,
  kCeUInt32 = 19,
  kCeText = 31,
  kCeFileTime = 64,
  kCeBlob = 65,
};

inline constexpr std::uint32_t MakeTag(std::uint16_t id, std::uint16_t type) {
  return (static_cast<std::uint32_t>(id) << 16) | type;
}
inline constexpr std::uint16_t TagId(std::uint32_t tag) { return static_cast<std::uint16_t>(tag >> 16); }
inline constexpr std::uint16_t TagType(std::uint32_t tag) { return static_cast<std::uint16_t>(tag & 0xFFFF); }

}  // namespace zelvane::rapi
