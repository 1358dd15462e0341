// exchange/handheld/handheld_sync_state.h
// THandheldSyncState: what each paired task and handheld record looked like
// after their last synchronisation, so that a later one copies only the side
// that changed since, and leaves a pair changed on both sides to the user.
// Kept per handheld record identifier: the digest (TaskDigest) of the shared
// values of the record as the device holds it and of the task as the
// organiser holds it (the two may differ: the device keeps a due date of its
// own for a task without one), and the moment of that synchronisation.
// File ("HandheldSync.ini" in the settings folder): one line per pair,
// "<record identifier>=<device digest>;<organiser digest>;<date-time number>",
// digests in hex; lines that do not read so are skipped. Saved in one step
// (written beside, renamed over).
// Threads: user-interface thread.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <cstdint>
#include <optional>

#include "data/items/ce_task_record.h"

namespace zelvane {

class TAppointment;

inline const QString kHandheldSyncStateFile = QStringLiteral("HandheldSync.ini");

// The digest of the values a task and a handheld record share: subject, due
// day, notes, reminder flag and minutes, completion.
QByteArray TaskDigest(const TCETaskRecord& record);
QByteArray TaskDigest(TAppointment& task);

struct TPairSyncState {
  QByteArray DeviceDigest;
  QByteArray OrganiserDigest;
  double SyncedAt = 0;
};

class THandheldSyncState {
 public:
  bool Load(const QString& fileName);
  bool Save(const QString& fileName) const;
  std::optional<TPairSyncState> Find(std::uint32_t oid) const;
  void Set(std::uint32_t oid, const TPairSyncState& state) { m_pairs.insert(oid, state); }
  void Remove(std::uint32_t oid) { m_pairs.remove(oid); }
  int Count() const { return static_cast<int>(m_pairs.size()); }

 private:
  QHash<std::uint32_t, TPairSyncState> m_pairs;
};

}  // namespace zelvane
