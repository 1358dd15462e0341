// data/datafile/legacy_conversion.h
// Turning items and notes read from a file of the organiser's older,
// pre-database format (data/items' LoadFromStream readers) into rows of a
// data file: when such a data file is converted on opening, and when an old
// backup (".zbu") is restored.
//
//  * LegacyBackupName: where the old file goes before its name is taken by
//    the new data file: FileName + ".v2", or when that is taken FileName +
//    ".v2-001", "-002"... the first free one.
//  * FindOrAddAssigneeContact: the contact for an old assignee name, split
//    at its first blank into first and last name (no blank: all of it is the
//    first name), found by both names or added as an assignee with DisplayAs
//    "Last, First" (or the one name there is) and the initials of the two.
//  * FindOrAddCategory: the category of that exact name, found or added.
//  * LegacyRecurrenceRule: the rule text of an old item's simple recurrence
//    (empty when it does not recur): daily, weekly on its day flags, weekly,
//    monthly or yearly, every n, until its end date (the whole end day
//    included) unless it has none.
//  * WriteLegacyItems: writes the notes, then the items (rule, reminder,
//    TaskOrder, assignee and category links), then the items' parents and
//    links, which the old file gave by position, as the new rows' IDs. The
//    caller runs it inside a transaction of dm's database, so that all of it
//    is written or none. Items keep their order: item f of the list gets
//    TaskOrder firstTaskOrder + f x 100. A reminder whose next time lies in
//    the past is switched off. Afterwards every item and note has its ID.
//  * SoftDeleteAllItems: marks every item and note of the data file deleted
//    (restorable as any deleted item), LastChanged stamped with now.
// Errors: the engine's errors pass to the caller, which rolls back.
// Threads: user-interface thread only.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

namespace zelvane {

class TAppointment;
class TAppointmentList;
class TDM;
class TNoteList;

QString LegacyBackupName(const QString& fileName, const std::function<bool(const QString&)>& exists);

std::int32_t FindOrAddAssigneeContact(TDM& dm, const QString& name);
std::int32_t FindOrAddCategory(TDM& dm, const QString& name);
QString LegacyRecurrenceRule(const TAppointment& item);

// What WriteLegacyItems reports as it goes: the part it starts (1 notes, 2
// items; the links pass counts with the items) and one step per note, item
// and linked row written.
struct TLegacyWriteProgress {
  std::function<void(int part)> PartStarts;
  std::function<void()> Step;
};

void WriteLegacyItems(TDM& dm, TAppointmentList& items, TNoteList& notes, double firstTaskOrder,
                      const TLegacyWriteProgress& progress);

// The highest TaskOrder of the data file's undeleted tasks, 0 when none.
double HighestTaskOrder(TDM& dm);

void SoftDeleteAllItems(TDM& dm);

}  // namespace zelvane
