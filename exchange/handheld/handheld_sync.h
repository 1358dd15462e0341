// exchange/handheld/handheld_sync.h
// THandheldSync: pairs the organiser's to-do tasks with the task records of
// a connected handheld, decides for each pair which way it is copied, and
// copies. A task and a record belong together when the task's UID is "PDA"
// followed by the record's identifier in decimal.
//
// Scan (the list):
//  1. Every handheld record becomes a pair, with the task of LookupList
//     whose UID names it (an index built once, not a search per record).
//  2. The action of each pair:
//       unreadable record (too large, damaged)   kPairUnreadable, never copied
//       no task                                    kPairToOrganiser
//       task and record equal (SameAsCETask)       kPairNothing
//       otherwise, against the state of the last synchronisation
//       (handheld_sync_state.h): only the record changed: kPairToOrganiser;
//       only the task: kPairToHandheld; both, or no state kept for the pair:
//       kPairConflict, copied neither way until the user picks a direction.
//  3. Then each to-do task of ScanList without subtasks that no pair holds
//     becomes a pair with no record and kPairToHandheld. A parent task is
//     never sent.
//  Cancelled (the callback), the list is empty.
// Synchronize copies each pair in its action's direction and saves the
// task into Q_Task; equal pairs are saved too and their state kept. A record
// sent starts on its due day when it has one (a start of now would push an
// overdue task's due date 14 days on, on the device). The
// state file is written afterwards. The pairs are then stale: the caller
// scans again before another Synchronize, so no task is sent twice.
// Errors: Open failing returns false (the connection error was fired); a
// bridge failure while reading raises EExchangeError; during Synchronize the
// database is closed before an error passes on.
// Requires: DM set with its database connected (saving tasks).
// Threads: user-interface thread.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "data/items/ce_task_record.h"
#include "exchange/handheld/handheld_sync_state.h"

namespace zelvane {

class TAppointment;
class TAppointmentList;
class TCETasks;

enum TPairAction : std::uint8_t {
  kPairNothing = 0,
  kPairToOrganiser = 1,
  kPairToHandheld = 2,
  kPairConflict = 3,
  kPairUnreadable = 4,
};

// "=", "<<", ">>", "?" and "!".
QString PairActionText(TPairAction action);
QString HandheldTaskUID(std::uint32_t oid);

struct TTaskPair {
  TCETaskRecord Remote;
  std::int64_t RemoteOid = -1;
  TAppointment* LocalItem = nullptr;
  TPairAction Action = kPairNothing;
};

class THandheldSync {
 public:
  // Both lists borrowed; the main window passes its Appointments for both.
  THandheldSync(TAppointmentList& lookupList, TAppointmentList& scanList, const QString& stateFileName);

  // Called with the number of steps before a scan or a synchronisation, and
  // after each step; a step answering true cancels the scan.
  std::function<void(int steps)> OnStart;
  std::function<bool()> OnStep;

  std::vector<TTaskPair>& Pairs() { return m_pairs; }
  const std::vector<TTaskPair>& Pairs() const { return m_pairs; }

  // False when the device could not be opened (list empty).
  bool Scan(TCETasks& tasks);
  // False when the device could not be opened (nothing changed).
  bool Synchronize(TCETasks& tasks);
  // The user's choice for a pair: only a direction a pair can take (a pair
  // without record or task cannot be copied from the missing side; an
  // unreadable record never).
  bool SetAction(std::size_t index, TPairAction action);

 private:
  TPairAction Decide(const TTaskPair& pair) const;
  void CopyToOrganiser(TCETasks& tasks, TTaskPair& pair, double now);
  void CopyToHandheld(TCETasks& tasks, TTaskPair& pair, double now);

  TAppointmentList& m_lookupList;
  TAppointmentList& m_scanList;
  QString m_stateFileName;
  THandheldSyncState m_state;
  std::vector<TTaskPair> m_pairs;
};

}  // namespace zelvane
