// exchange/handheld/rapi_library.h
// The bridge library bound by name: LoadRapiLibraries looks for
// "libzelvane-rapi.so" (the loader's search path: LD_LIBRARY_PATH, then the
// system's) once at program start and keeps one address per entry point it
// uses. Without the library, or without "CeRapiInitEx", every handheld
// command fails to connect; nothing is reported at binding time.
// Also here: the small conversions between date-time numbers and the
// handheld's minute counts, and the volume identifiers.
// Threads: binding runs on the user-interface thread before any handheld use.
#pragma once

#include <QString>
#include <cstdint>

#include "exchange/handheld/rapi_bridge.h"

namespace zelvane {

inline constexpr const char* kRapiLibraryName = "libzelvane-rapi.so";

// The bound entry points; null where the library or the entry is missing.
struct TRapiFunctions {
  PFN_CeRapiInitEx CeRapiInitEx = nullptr;
  PFN_CeRapiUninit CeRapiUninit = nullptr;
  PFN_CeMountDBVol CeMountDBVol = nullptr;
  PFN_CeUnmountDBVol CeUnmountDBVol = nullptr;
  PFN_CeOpenDatabaseEx CeOpenDatabaseEx = nullptr;
  PFN_CeOidGetInfoEx CeOidGetInfoEx = nullptr;
  PFN_CeSeekDatabase CeSeekDatabase = nullptr;
  PFN_CeReadRecordProps CeReadRecordProps = nullptr;
  PFN_CeWriteRecordProps CeWriteRecordProps = nullptr;
  PFN_CeDeleteRecord CeDeleteRecord = nullptr;
  PFN_CeCloseHandle CeCloseHandle = nullptr;
  PFN_CeGetLastError CeGetLastError = nullptr;
};

// Binds once: does nothing when a library was bound already.
void LoadRapiLibraries();
// Binds the library at `path` instead (tests; empty: the library's name),
// dropping what was bound before. False when it cannot be loaded.
bool LoadRapiLibrariesFrom(const QString& path);
bool RapiLoaded();
const TRapiFunctions& Rapi();

// Minutes since 1601-01-01 00:00 of the date-time number; seconds dropped,
// no time-zone conversion.
std::int32_t DateTimeToCEMinutes(double dateTime);
double CEMinutesToDateTime(std::int32_t minutes);
std::uint32_t SwapWords(std::uint32_t value);
// All bits set: no volume. All zero: the device's object store.
void SetInvalidVolume(CEGUID& volume);
void SetSystemVolume(CEGUID& volume);

// Date-time numbers (local time) and file times (100-ns ticks since
// 1601-01-01 UTC), milliseconds kept. 0 stays 0 both ways.
std::uint64_t DateTimeToFileTime(double localDateTime);
double FileTimeToDateTime(std::uint64_t fileTime);

}  // namespace zelvane
