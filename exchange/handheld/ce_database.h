// exchange/handheld/ce_database.h
// TCECustomDatabase: a record-at-a-time view of one database of a connected
// handheld, through the bridge library (rapi_library.h). Descendants name the
// database and translate between the property values and a plain record
// (ce_tasks.h, ce_appointments.h).
//
// States: closed --Open--> open (connected, the volume file mounted when the
//   device has one, a database handle) --Close--> closed. Destroying the
//   component closes what it opened.
// Open waits at most TimeOut milliseconds for the connection; a time-out or a
//   failed start fires OnConnectError once and returns false. Without the
//   bridge library every Open fails so, at once.
// Reading reads the whole record into a buffer of kPropBufferSize bytes. A
//   record larger than that, or one whose values point past the bytes read,
//   is unreadable: ReadRecord then returns false with RecordReadable() false
//   and the descendant's record zeroed, so no earlier record's values stand
//   in for it. A read the bridge refuses otherwise returns false with
//   RecordReadable() true: a failure of the connection, not of the record.
// Reads and writes on a closed component return false and change nothing.
// Threads: user-interface thread; the only wait is the bounded connection wait.
#pragma once

#include <cstdint>
#include <functional>

#include "exchange/handheld/ce_prop_buffer.h"
#include "exchange/handheld/rapi_bridge.h"

namespace zelvane {

inline constexpr std::uint32_t kPropBufferSize = 4096;

class TCECustomDatabase {
 public:
  explicit TCECustomDatabase(const QString& databaseName);
  virtual ~TCECustomDatabase();
  TCECustomDatabase(const TCECustomDatabase&) = delete;
  TCECustomDatabase& operator=(const TCECustomDatabase&) = delete;

  int TimeOut = 5000;
  std::function<void()> OnConnectError;

  const QString& DatabaseName() const { return m_databaseName; }
  bool Connected() const { return m_connected; }
  bool Active() const { return m_handle != rapi::kCeInvalidHandle; }
  int RecordCount() const { return m_recordCount; }
  std::uint32_t DatabaseSize() const { return m_databaseSize; }
  double LastModified() const { return m_lastModified; }
  int Position() const { return m_position; }
  CEOID CurrentOid() const { return m_currentOid; }
  bool RecordReadable() const { return m_readable; }
  const TCEPropValues& Props() const { return m_props; }

  virtual bool Open();
  virtual void Close();
  virtual bool ReadRecord();
  virtual bool WriteRecord();
  virtual bool Prior();
  virtual bool Next();
  virtual bool AppendRecord();
  virtual bool DeleteRecord();
  virtual void ClearRecord();
  virtual void First();
  virtual void Last();
  virtual bool MoveBy(int distance);
  // The record number of the record with that identifier, -1 when not open
  // or not found; the next read reads it.
  int SeekToOid(CEOID oid);

 protected:
  // The descendant's record from Props(), and into props.
  virtual void DecodeRecord() = 0;
  virtual void EncodeRecord(TCEPropValues& props) = 0;
  virtual void ZeroRecord() = 0;

 private:
  bool Connect();
  bool WriteProps(CEOID oid);

  QString m_databaseName;
  bool m_connected = false;
  bool m_volumeMounted = false;
  CEGUID m_volume{};
  CEHANDLE m_handle = rapi::kCeInvalidHandle;
  CEOID m_databaseOid = 0;
  int m_recordCount = 0;
  std::uint32_t m_databaseSize = 0;
  double m_lastModified = 0;
  int m_position = 0;
  CEOID m_currentOid = 0;
  bool m_readable = true;
  TCEPropValues m_props;
};

}  // namespace zelvane
