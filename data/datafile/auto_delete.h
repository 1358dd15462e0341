// data/datafile/auto_delete.h
// Automatic deletion of old items, run when the program shuts down: the
// rules (settings "AutoDeleteTasks", "AutoDeleteScheduledTasks",
// "SchTasksOlderThan", "AutoDeleteNotes", "NotesOlderThan" of section
// "\General") and the soft delete they lead to. Deleted rows stay in the
// data file, marked deleted, and can be restored from the deleted items.
//
// An item is due (ItemIsDue), with cutoff = today - SchTasksOlderThan days:
//  * a task when "AutoDeleteTasks" is on, its completion (as shown, rolled
//    up from its subtasks) is 100, and it is not recurring or its last
//    occurrence ends (whole days) before the cutoff: a finished task that
//    does not recur goes at the first shut-down, whatever its age;
//  * a scheduled item when "AutoDeleteScheduledTasks" is on, it begins
//    (whole days) before the cutoff, and it is not recurring or its last
//    occurrence ends before the cutoff.
// Deleting an item takes its subtasks with it, so an item is deleted only
// when every item below it is due as well: a finished parent keeps a
// subtask that is still open, and both stay. All due items are marked in
// one transaction (one flush).
// A quick note is due when "AutoDeleteNotes" is on and its date (whole
// days) lies before today - NotesOlderThan days; due notes are marked in
// one transaction too.
// Threads: user-interface thread only.
#pragma once

#include <vector>

namespace zelvane {

class TAppointment;
class TAppointmentList;
class TKeyValues;
class TNote;
class TNoteList;

struct TAutoDeleteRules {
  bool Tasks = false;
  bool ScheduledItems = false;
  int ItemsOlderThan = 30;  // days
  bool Notes = false;
  int NotesOlderThan = 30;  // days

  static TAutoDeleteRules FromSettings(const TKeyValues& settings);
};

bool ItemIsDue(const TAppointment& item, const TAutoDeleteRules& rules, double today);
bool NoteIsDue(const TNote& note, const TAutoDeleteRules& rules, double today);

// The due items whose whole subtree is due and whose parent is not deleted
// with them: deleting these deletes every item the rules allow.
std::vector<TAppointment*> ItemsToAutoDelete(const TAppointmentList& items, const TAutoDeleteRules& rules,
                                             double today);

// Soft-deletes what the rules make due (today: a whole day number). Returns
// how many items and notes left the lists.
int AutoDeleteOldItems(TAppointmentList& items, TNoteList& notes, const TAutoDeleteRules& rules, double today);

}  // namespace zelvane
