/*
 * Runs one handheld database as a cursor over its records, calling the bridge through the function
 * table that Rapi() returns. Open makes the connection, picks a volume and gets the handle that
 * reads, writes and deletes need. ReadRecord turns the record at m_position into m_props and has
 * the descendant decode it, while WriteProps goes the other way through EncodeRecord. Moving
 * changes m_position but not m_currentOid, which follows with the next read.
 */
#include "exchange/handheld/ce_database.h"

#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>

#include "exchange/handheld/rapi_library.h"

namespace zelvane {
namespace {

constexpr char16_t kVolumeFile[] = u"\\Storage\\mxip_initdb.vol";

// Waits for one byte on fd for at most timeOut milliseconds.
bool WaitForEvent(int fd, int timeOut) {
  // The deadline is fixed once, so a wait cut short by a signal resumes with the time left: of
  // 5000 ms, an interruption after 1200 leaves 3800.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeOut);
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    // A negative time-out would make poll wait without limit, so an expired deadline must end
    // here.
    if (left < 0) return false;
    pollfd entry{fd, POLLIN, 0};
    const int ready = poll(&entry, 1, static_cast<int>(left));
    if (ready > 0) return (entry.revents & POLLIN) != 0;
    if (ready == 0) return false;
    if (errno != EINTR) return false;
  }
}

}  // namespace

TCECustomDatabase::TCECustomDatabase(const QString& databaseName) : m_databaseName(databaseName) {}

// A virtual call in a destructor stays in this class, so a descendant's own Close override does
// not run here.
TCECustomDatabase::~TCECustomDatabase() { Close(); }

// The bridge gets the pipe's write end as its event, and this side waits on the read end. The
// tests run left to right, so init.Result is read only once the event has arrived.
bool TCECustomDatabase::Connect() {
  const TRapiFunctions& api = Rapi();
  if (api.CeRapiInitEx == nullptr) return false;
  std::array<int, 2> pipeEnds{};
  if (pipe(pipeEnds.data()) != 0) return false;
  RAPIINIT init{sizeof(RAPIINIT), pipeEnds[1], -1};
  bool connected = api.CeRapiInitEx(&init) == 0 && WaitForEvent(pipeEnds[0], TimeOut) && init.Result == 0;
  // A failed or timed-out start is undone here, because Open then leaves m_connected false and
  // Close makes no CeRapiUninit call for it.
  if (!connected && api.CeRapiUninit != nullptr) api.CeRapiUninit();
  // The bridge is done with the event once the connection has ended or is made.
  close(pipeEnds[0]);
  close(pipeEnds[1]);
  return connected;
}

// Closing first releases what an earlier Open held. When the connection succeeds but the database
// does not open, the result is false without OnConnectError, and the connection stays up until
// Close.
bool TCECustomDatabase::Open() {
  Close();
  m_connected = false;
  m_volumeMounted = false;
  if (Rapi().CeRapiInitEx == nullptr || !Connect()) {
    if (OnConnectError) OnConnectError();
    return false;
  }
  m_connected = true;
  const TRapiFunctions& api = Rapi();
  SetInvalidVolume(m_volume);
  if (api.CeMountDBVol != nullptr && api.CeMountDBVol(&m_volume, kVolumeFile, rapi::kCeOpenExisting) != 0) {
    m_volumeMounted = true;
  } else {
    // The system volume is the fallback when the file does not mount. m_volumeMounted stays false
    // for it, so Close does not try to unmount it.
    SetSystemVolume(m_volume);
  }
  if (api.CeOpenDatabaseEx == nullptr) return false;
  m_databaseOid = 0;
  const std::u16string name = m_databaseName.toStdU16String();
  m_handle = api.CeOpenDatabaseEx(&m_volume, &m_databaseOid, name.c_str(), 0, 0, nullptr);
  // Both failure values are folded into kCeInvalidHandle, the one value Active() compares with.
  if (m_handle == rapi::kCeInvalidHandle || m_handle == 0) {
    m_handle = rapi::kCeInvalidHandle;
    return false;
  }
  CEOIDINFO info{};
  if (api.CeOidGetInfoEx != nullptr && api.CeOidGetInfoEx(&m_volume, m_databaseOid, &info) != 0 &&
      info.ObjectType == rapi::kCeObjectDatabase) {
    m_recordCount = info.RecordCount;
    m_databaseSize = info.Size;
    m_lastModified = FileTimeToDateTime(info.LastModified);
  }
  m_position = 0;
  return true;
}

// Releases in the reverse order of Open: handle, volume, connection. Each step has its own guard,
// so a second call or one after a partial Open releases nothing twice.
void TCECustomDatabase::Close() {
  const TRapiFunctions& api = Rapi();
  if (m_handle != rapi::kCeInvalidHandle && api.CeCloseHandle != nullptr) api.CeCloseHandle(m_handle);
  m_handle = rapi::kCeInvalidHandle;
  if (m_volumeMounted && api.CeUnmountDBVol != nullptr) api.CeUnmountDBVol(&m_volume);
  m_volumeMounted = false;
  if (m_connected && api.CeRapiUninit != nullptr) api.CeRapiUninit();
  m_connected = false;
  m_recordCount = 0;
}

bool TCECustomDatabase::ReadRecord() {
  if (!Active() || Rapi().CeReadRecordProps == nullptr) return false;
  ClearRecord();
  CEOID seeked = 0;
  if (m_position < m_recordCount && Rapi().CeSeekDatabase != nullptr) {
    std::uint32_t index = 0;
    seeked = Rapi().CeSeekDatabase(m_handle, rapi::kCeSeekBeginning, static_cast<std::uint32_t>(m_position), &index);
  }
  std::array<std::uint8_t, kPropBufferSize> buffer{};
  std::uint32_t size = kPropBufferSize;
  std::uint16_t count = 0;
  m_currentOid = Rapi().CeReadRecordProps(m_handle, 0, &count, buffer.data(), &size);
  if (m_currentOid == 0) {
    // Too large for the buffer: the record is there but cannot be read.
    if (Rapi().CeGetLastError != nullptr && Rapi().CeGetLastError() == rapi::kCeErrorInsufficientBuffer) {
      // Keeping the identifier from the seek lets DeleteRecord remove a record that is too large
      // to read.
      m_currentOid = seeked;
      m_readable = false;
    }
    return false;
  }
  // The reported size is capped at the buffer's length, so decoding cannot run past the local
  // array.
  std::optional<TCEPropValues> values =
      DecodePropValues(std::span<const std::uint8_t>(buffer.data(), std::min(size, kPropBufferSize)), count);
  if (!values) {
    m_readable = false;
    return false;
  }
  m_props = std::move(*values);
  DecodeRecord();
  return true;
}

// An oid of 0 appends a record; another value names the record to write. The identifier the bridge
// returns becomes the current one.
bool TCECustomDatabase::WriteProps(CEOID oid) {
  if (Rapi().CeWriteRecordProps == nullptr) return false;
  m_props.clear();
  EncodeRecord(m_props);
  const QByteArray bytes = EncodePropValues(m_props);
  const CEOID written = Rapi().CeWriteRecordProps(m_handle, oid, static_cast<std::uint16_t>(m_props.size()),
                                                  reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                                  static_cast<std::uint32_t>(bytes.size()));
  if (written == 0) return false;
  m_currentOid = written;
  return true;
}

// Writes to the record last read or written, not to the one at m_position, so after a move call
// ReadRecord first.
bool TCECustomDatabase::WriteRecord() {
  if (!Active()) return false;
  return WriteProps(m_currentOid);
}

bool TCECustomDatabase::AppendRecord() {
  if (!Active() || !WriteProps(0)) return false;
  ++m_recordCount;
  return true;
}

bool TCECustomDatabase::DeleteRecord() {
  if (!Active() || m_recordCount == 0 || Rapi().CeDeleteRecord == nullptr) return false;
  // Refreshes m_currentOid for m_position. The result is ignored because an unreadable record can
  // still have an identifier to delete by.
  ReadRecord();
  if (m_currentOid == 0 || Rapi().CeDeleteRecord(m_handle, m_currentOid) == 0) return false;
  --m_recordCount;
  return true;
}

void TCECustomDatabase::ClearRecord() {
  m_props.clear();
  m_readable = true;
  ZeroRecord();
}

void TCECustomDatabase::First() { m_position = 0; }
void TCECustomDatabase::Last() { m_position = m_recordCount; }

bool TCECustomDatabase::Next() {
  // With three records the last index is 2, so Next stops there; with none the limit is -1 and
  // position 0 already fails.
  if (m_position >= m_recordCount - 1) return false;
  ++m_position;
  return true;
}

bool TCECustomDatabase::Prior() {
  if (m_position <= 0) return false;
  --m_position;
  return true;
}

bool TCECustomDatabase::MoveBy(int distance) {
  const int target = m_position + distance;
  if (target <= 0 || target >= m_recordCount) return false;
  m_position = target;
  return true;
}

int TCECustomDatabase::SeekToOid(CEOID oid) {
  if (!Active()) return -1;
  std::uint32_t index = 0;
  if (Rapi().CeSeekDatabase == nullptr || Rapi().CeSeekDatabase(m_handle, rapi::kCeSeekByOid, oid, &index) == 0) {
    return -1;
  }
  // The position changes only after a successful seek, so a failed search leaves the cursor where
  // it was.
  m_position = static_cast<int>(index);
  return m_position;
}

}  // namespace zelvane
