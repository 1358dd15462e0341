/*
 * Scan turns the device's records and the organiser's tasks into a list of pairs, each with a
 * proposed action, and Synchronize later carries those actions out. In between, SetAction lets the
 * user change a proposal. The two calls share m_pairs and m_state: Decide compares both sides with
 * digests kept from an earlier run, and the copy methods store new digests once a pair is written.
 * Synchronize works on whatever the last Scan left, so Scan has to come first.
 */
#include "exchange/handheld/handheld_sync.h"

#include <QHash>
#include <QSet>

#include "data/dm/data_module.h"
#include "data/items/appointment.h"
#include "data/items/appointment_list.h"
#include "data/items/item_save_batch.h"
#include "data/shared/clock.h"
#include "engine/sql/components/query.h"
#include "exchange/exchange_error.h"
#include "exchange/handheld/ce_tasks.h"

namespace zelvane {
namespace {

const QString kUIDPrefix = QStringLiteral("PDA");

// Closes the database however a run ends.
class TOpenTasks {
 public:
  explicit TOpenTasks(TCETasks& tasks) : m_tasks(tasks) {}
  ~TOpenTasks() { m_tasks.Close(); }
  TOpenTasks(const TOpenTasks&) = delete;
  TOpenTasks& operator=(const TOpenTasks&) = delete;

 private:
  TCETasks& m_tasks;
};

// Throws without an open data file; opens the query when it is not active, so callers need not
// prepare it.
void SaveTask(TAppointment& task) {
  if (DM == nullptr) throw EExchangeError("No data file is open");
  if (!DM->Q_Task->Active()) DM->Q_Task->Open();
  task.SaveToDataset(*DM->Q_Task);
}

}  // namespace

QString PairActionText(TPairAction action) {
  switch (action) {
    case kPairNothing: return QStringLiteral("=");
    case kPairToOrganiser: return QStringLiteral("<<");
    case kPairToHandheld: return QStringLiteral(">>");
    case kPairConflict: return QStringLiteral("?");
    case kPairUnreadable: return QStringLiteral("!");
  }
  // Reached only for a value outside TPairAction.
  return QString();
}

QString HandheldTaskUID(std::uint32_t oid) { return kUIDPrefix + QString::number(oid); }

THandheldSync::THandheldSync(TAppointmentList& lookupList, TAppointmentList& scanList, const QString& stateFileName)
    : m_lookupList(lookupList), m_scanList(scanList), m_stateFileName(stateFileName) {}

// Equality is tested first, so the same edit made on both sides is no conflict. Without kept state
// there is no telling which side changed, so the choice goes to the user. If only the record's
// digest differs from DeviceDigest, the result is kPairToOrganiser.
TPairAction THandheldSync::Decide(const TTaskPair& pair) const {
  if (pair.LocalItem == nullptr) return kPairToOrganiser;
  if (pair.LocalItem->SameAsCETask(pair.Remote)) return kPairNothing;
  const std::optional<TPairSyncState> last = m_state.Find(static_cast<std::uint32_t>(pair.RemoteOid));
  if (!last) return kPairConflict;
  const bool handheldChanged = TaskDigest(pair.Remote) != last->DeviceDigest;
  const bool organiserChanged = TaskDigest(*pair.LocalItem) != last->OrganiserDigest;
  if (handheldChanged && organiserChanged) return kPairConflict;
  if (handheldChanged) return kPairToOrganiser;
  if (organiserChanged) return kPairToHandheld;
  // The sides differ, yet neither changed since the last run, as when the device keeps a due date
  // of its own.
  return kPairNothing;
}

bool THandheldSync::Scan(TCETasks& tasks) {
  // Cleared before opening, so a device that cannot be opened leaves an empty list.
  m_pairs.clear();
  m_state.Load(m_stateFileName);
  if (!tasks.Open()) return false;
  TOpenTasks closer(tasks);
  QHash<QString, TAppointment*> byUID;
  for (TAppointment* item : m_lookupList) {
    // When two tasks carry the same UID, the first in the list gets the record.
    if (item->UID.startsWith(kUIDPrefix) && !byUID.contains(item->UID)) byUID.insert(item->UID, item);
  }
  if (OnStart) OnStart(tasks.RecordCount());
  bool cancelled = false;
  m_pairs.reserve(static_cast<std::size_t>(tasks.RecordCount()));
  QSet<const TAppointment*> paired;
  tasks.First();
  for (int i = 0; i < tasks.RecordCount() && !cancelled; ++i) {
    TTaskPair pair;
    const bool read = tasks.ReadRecord();
    // A failed read of a record that counts as readable ends the scan; otherwise just this record
    // is marked unreadable.
    if (!read && tasks.RecordReadable()) throw EExchangeError("The handheld did not give its task records");
    pair.Remote = tasks.Record;
    pair.RemoteOid = tasks.CurrentOid();
    pair.LocalItem = byUID.value(HandheldTaskUID(tasks.CurrentOid()), nullptr);
    pair.Action = read ? Decide(pair) : kPairUnreadable;
    if (!read) pair.Remote = {};
    // Done for unreadable records too, or the loop below would send their task as a new record.
    if (pair.LocalItem != nullptr) paired.insert(pair.LocalItem);
    m_pairs.push_back(std::move(pair));
    tasks.Next();
    if (OnStep) cancelled = OnStep();
  }
  for (TAppointment* item : m_scanList) {
    if (cancelled) break;
    if (!item->IsATask || item->HasSubtasks() || paired.contains(item)) continue;
    TTaskPair pair;
    pair.LocalItem = item;
    pair.Action = kPairToHandheld;
    m_pairs.push_back(std::move(pair));
  }
  if (cancelled) m_pairs.clear();
  return true;
}

bool THandheldSync::SetAction(std::size_t index, TPairAction action) {
  if (index >= m_pairs.size()) return false;
  TTaskPair& pair = m_pairs[index];
  if (pair.Action == kPairUnreadable || action == kPairUnreadable) return false;
  // RemoteOid is 64 bits wide, so -1 can mean no record without colliding with a 32-bit
  // identifier.
  if (action == kPairToOrganiser && pair.RemoteOid < 0) return false;
  if (action == kPairToHandheld && pair.LocalItem == nullptr) return false;
  pair.Action = action;
  return true;
}

void THandheldSync::CopyToOrganiser(TCETasks& tasks, TTaskPair& pair, double now) {
  // The record is read afresh; if that fails, the pair is skipped and its kept state stays as it
  // was.
  if (tasks.SeekToOid(static_cast<CEOID>(pair.RemoteOid)) < 0 || !tasks.ReadRecord()) return;
  TAppointment* task = pair.LocalItem;
  const bool created = task == nullptr;
  if (created) {
    task = new TAppointment(&m_lookupList);
    task->SetIsATask(true);
    task->DateCreated = ClockToday();
    m_lookupList.Add(task);
  }
  try {
    task->AssignFromCETask(tasks.Record);
    task->UID = HandheldTaskUID(tasks.CurrentOid());
    SaveTask(*task);
  } catch (...) {
    // A new task that could not be filled or saved leaves the list again and is freed;
    // pair.LocalItem has not been pointed at it yet.
    if (created) delete m_lookupList.Extract(task);
    throw;
  }
  pair.LocalItem = task;
  // Stored only after the save succeeded, so the digests never describe a copy that failed.
  m_state.Set(tasks.CurrentOid(), {TaskDigest(tasks.Record), TaskDigest(*task), now});
}

void THandheldSync::CopyToHandheld(TCETasks& tasks, TTaskPair& pair, double now) {
  if (pair.RemoteOid < 0) {
    pair.Remote = {};
  } else {
    // The task's values are laid over the device's current record, so whatever AssignToCETask
    // leaves alone goes back unchanged.
    if (tasks.SeekToOid(static_cast<CEOID>(pair.RemoteOid)) < 0 || !tasks.ReadRecord()) return;
    pair.Remote = tasks.Record;
  }
  pair.LocalItem->AssignToCETask(pair.Remote);
  // A start after the due date would move the due date on the device (an
  // overdue task 14 days on from now): the record starts when it is due.
  if (pair.Remote.DueDate != 0 && (pair.Remote.StartDate == 0 || pair.Remote.StartDate > pair.Remote.DueDate)) {
    // With a due date of 45000 and a start of 45010, the start becomes 45000. TaskDigest leaves
    // the start out, so this does not count as a change.
    pair.Remote.StartDate = pair.Remote.DueDate;
  }
  tasks.Record = pair.Remote;
  if (pair.RemoteOid < 0) {
    if (!tasks.AppendRecord()) throw EExchangeError("The handheld did not take a new task record");
    pair.RemoteOid = tasks.CurrentOid();
    // Set before SaveTask, so the saved task is matched to its new record at the next scan.
    pair.LocalItem->UID = HandheldTaskUID(tasks.CurrentOid());
  } else if (!tasks.WriteRecord()) {
    throw EExchangeError("The handheld did not take a changed task record");
  }
  SaveTask(*pair.LocalItem);
  m_state.Set(tasks.CurrentOid(), {TaskDigest(tasks.Record), TaskDigest(*pair.LocalItem), now});
}

bool THandheldSync::Synchronize(TCETasks& tasks) {
  if (OnStart) OnStart(static_cast<int>(m_pairs.size()));
  if (!tasks.Open()) return false;
  const double now = ClockNow();
  {
    // Declared before the batch, so the batch ends first and the device is closed after it.
    TOpenTasks closer(tasks);
    TItemSaveBatch batch;  // one refresh of the task query for every pair
    try {
      for (TTaskPair& pair : m_pairs) {
        switch (pair.Action) {
          case kPairToOrganiser: CopyToOrganiser(tasks, pair, now); break;
          case kPairToHandheld: CopyToHandheld(tasks, pair, now); break;
          case kPairNothing:
            if (pair.LocalItem != nullptr) {
              SaveTask(*pair.LocalItem);
              const auto oid = static_cast<std::uint32_t>(pair.RemoteOid);
              // Equal pairs seen for the first time get digests here, so a later edit on one side
              // has something to be compared with.
              if (pair.RemoteOid >= 0 && !m_state.Find(oid)) {
                m_state.Set(oid, {TaskDigest(pair.Remote), TaskDigest(*pair.LocalItem), now});
              }
            }
            break;
          case kPairConflict:
          case kPairUnreadable: break;
        }
        // The answer is ignored: OnStep cannot cancel a synchronisation.
        if (OnStep) OnStep();
      }
    } catch (...) {
      // Pairs copied before the error keep their new digests on file.
      m_state.Save(m_stateFileName);
      throw;
    }
  }
  m_state.Save(m_stateFileName);
  return true;
}

}  // namespace zelvane
