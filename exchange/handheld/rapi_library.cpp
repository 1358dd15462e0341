/*
 * Loads the bridge library with dlopen and keeps its entry points in one process-wide table, which
 * Rapi() hands out. Binding fills that table and has to happen before a caller uses it; a missing
 * entry point stays null. The conversions below it are independent of the library and share the
 * 1601 starting point.
 */
#include "exchange/handheld/rapi_library.h"

#include <dlfcn.h>

#include <QDateTime>
#include <cstring>

#include "data/shared/date_serial.h"

namespace zelvane {
namespace {

struct TRapiModule {
  void* handle = nullptr;
  bool loaded = false;
  TRapiFunctions functions;
};

TRapiModule& Module() {
  static TRapiModule module;
  return module;
}

template <typename T>
void Bind(void* handle, const char* name, T& address) {
  // A name the library lacks gives null, which is stored without an error.
  address = reinterpret_cast<T>(dlsym(handle, name));
}

bool Bind(const QByteArray& path) {
  TRapiModule& module = Module();
  // RTLD_NOW makes unresolved symbols fail here rather than at a later call; RTLD_LOCAL keeps the
  // library's symbols from serving other libraries.
  void* handle = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return false;
  module.handle = handle;
  // Means that the library is open, not that each entry point was found.
  module.loaded = true;
  TRapiFunctions& f = module.functions;
  Bind(handle, "CeRapiInitEx", f.CeRapiInitEx);
  Bind(handle, "CeRapiUninit", f.CeRapiUninit);
  Bind(handle, "CeMountDBVol", f.CeMountDBVol);
  Bind(handle, "CeUnmountDBVol", f.CeUnmountDBVol);
  Bind(handle, "CeOpenDatabaseEx", f.CeOpenDatabaseEx);
  Bind(handle, "CeOidGetInfoEx", f.CeOidGetInfoEx);
  Bind(handle, "CeSeekDatabase", f.CeSeekDatabase);
  Bind(handle, "CeReadRecordProps", f.CeReadRecordProps);
  Bind(handle, "CeWriteRecordProps", f.CeWriteRecordProps);
  Bind(handle, "CeDeleteRecord", f.CeDeleteRecord);
  Bind(handle, "CeCloseHandle", f.CeCloseHandle);
  Bind(handle, "CeGetLastError", f.CeGetLastError);
  return true;
}

const QDate kDate1601{1601, 1, 1};
constexpr std::int64_t kFileTimeTicksPerMs = 10000;
// The 134774 days between the two epochs, times 86400000 ms.
constexpr std::int64_t kMsFrom1601To1970 = 11644473600000LL;

}  // namespace

void LoadRapiLibraries() {
  // A failed attempt leaves this false, so a later call tries again.
  if (Module().loaded) return;
  Bind(QByteArray(kRapiLibraryName));
}

bool LoadRapiLibrariesFrom(const QString& path) {
  TRapiModule& module = Module();
  // The old library stays mapped: a component may still hold its addresses.
  module.functions = {};
  module.loaded = false;
  module.handle = nullptr;
  return Bind(path.isEmpty() ? QByteArray(kRapiLibraryName) : path.toLocal8Bit());
}

bool RapiLoaded() { return Module().loaded; }
const TRapiFunctions& Rapi() { return Module().functions; }

// 1601-01-02 01:30 gives 1 * 1440 + 90 = 1530. An invalid date gives 0, the same as the starting
// moment itself.
std::int32_t DateTimeToCEMinutes(double dateTime) {
  const QDateTime value = SerialToDateTime(dateTime);
  if (!value.isValid()) return 0;
  const qint64 days = kDate1601.daysTo(value.date());
  return static_cast<std::int32_t>(days * 1440 + value.time().hour() * 60 + value.time().minute());
}

// The reverse: 1530 splits into day 1 and 90 minutes, so 01:30. UTC keeps local daylight-saving
// rules from touching the time.
double CEMinutesToDateTime(std::int32_t minutes) {
  const std::int32_t dayMinutes = minutes % 1440;
  return DateTimeToSerial(
      QDateTime(kDate1601.addDays(minutes / 1440), QTime(dayMinutes / 60, dayMinutes % 60), Qt::UTC));
}

// 0x12345678 becomes 0x56781234; a second swap restores it.
std::uint32_t SwapWords(std::uint32_t value) { return (value << 16) | (value >> 16); }

void SetInvalidVolume(CEGUID& volume) { std::memset(volume.Data, 0xFF, sizeof volume.Data); }
void SetSystemVolume(CEGUID& volume) { std::memset(volume.Data, 0, sizeof volume.Data); }

std::uint64_t DateTimeToFileTime(double localDateTime) {
  if (localDateTime == 0) return 0;
  const QDateTime wall = SerialToDateTime(localDateTime);
  if (!wall.isValid()) return 0;
  // The same clock reading is taken as local time, so the UTC offset valid on that date applies.
  const QDateTime local(wall.date(), wall.time(), Qt::LocalTime);
  const std::int64_t ms = local.toMSecsSinceEpoch() + kMsFrom1601To1970;
  // Moments at or before the 1601 start become 0, as a negative count would wrap in the unsigned
  // result.
  return ms <= 0 ? 0 : static_cast<std::uint64_t>(ms) * kFileTimeTicksPerMs;
}

double FileTimeToDateTime(std::uint64_t fileTime) {
  if (fileTime == 0) return 0;
  // 116444736000000000 ticks are 11644473600000 ms, which leaves 0: the start of 1970 in UTC.
  const std::int64_t ms = static_cast<std::int64_t>(fileTime / kFileTimeTicksPerMs) - kMsFrom1601To1970;
  return DateTimeToSerial(QDateTime::fromMSecsSinceEpoch(ms).toLocalTime());
}

}  // namespace zelvane
