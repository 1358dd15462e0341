// data/items/appointment.h
// TAppointment: the one in-memory organiser item, a to-do task (IsATask true;
// a tree by ID_Parent, siblings ordered by TaskOrder) or a scheduled item of
// the calendar (IsATask false). One object stands for one row of table TTask
// with its rows in TTaskCategory and TTaskContact.
//
// Ownership: an item belongs to an owner list (appointment_list.h) through
// which it finds its parent, subtasks and linked items by ID; List() is not
// owned. An item made for a list is not in it until the list adds it (a
// dialog's copy never is); only items in the list count as subtasks or links.
// Date-times are class-library date-time numbers (shared/date_serial.h).
//
// Relations (appointment_hierarchy.cpp)
//  * ID_Parent and ID_Linked are the truth and are stored. The parent and the
//    linked item are looked up by ID in the list's index each time, never
//    kept as a pointer that could outlive its object; only a parent or linked
//    item that has no ID yet (items of an old-format file before they are
//    saved) is held by pointer until it gets one.
//  * The tree has no loops: SetParent, SetID_Parent and Assign refuse the item
//    itself or one of its subtasks (EItemError); a loop in the rows of a file
//    is broken when the list loads them. Every walk up or down is bounded all
//    the same, and none recurses, so a damaged chain cannot hang or overflow.
//  * Subtasks are the tasks in the list whose parent is this item, found
//    through the list's children index.
// Rolled-up values (appointment_rollup.cpp): with AggregateParentPropOn a
// task shows values rolled up from its subtasks; only completion is cached
// (CompletedCache, -1 when stale), reset up the parent chain whenever a
// child's completion, duration or parent changes.
// Recurrence: a non-empty rule text keeps a TRecurringSeries, expanded only as
// far as a question needs (recurring_series.h).
// Saving: operations that save (scheduling a task, moving, relinking on
// removal) go through the list's item store (item_store.h).
// Threads: user-interface thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "data/items/item_types.h"
#include "data/shared/int_array.h"
#include "platform/exception.h"

namespace platform {
class TDataSet;
}
namespace vsx {
class TVSXQuery;
}

namespace zelvane {

class TAppointmentList;
class TMyFileStream;
class TRecurrencyHandler;
class TRecurringSeries;
struct TCETaskRecord;
struct TItemColumns;

// A refused change of the item model (a task moved under itself).
class EItemError : public platform::Exception {
 public:
  using platform::Exception::Exception;
};

// The time of day of the next whole hour after ClockNow(), as a fraction of a
// day; from 23:00 on it is 0.0, and NewItemBeginDate() is then tomorrow.
double NextWholeHour();
// The day a new item starts on: today, or tomorrow from 23:00 on.
double NewItemBeginDate();

class TAppointment {
 public:
  // A new item with the defaults of a new row, for `list` but not added to it.
  explicit TAppointment(TAppointmentList* list);
  ~TAppointment();
  TAppointment(const TAppointment&) = delete;
  TAppointment& operator=(const TAppointment&) = delete;

  // --- Fields (plain values; the setters below add the effects)
  QString UID;
  double DateCreated = 0;
  std::int32_t Color = 0xFFFFFF;
  bool IsATask = false;
  std::int64_t Duration = 0;  // minutes; SetDuration keeps the roll-ups right
  std::int32_t Completed = 0;  // own percentage; SetCompleted keeps the rest right
  QString Description;
  double BeginDate = 0;
  bool WholeDay = false;
  double NextAlarm = 0;
  TRecurringInfo RecurringInfo;
  TRemindInfo RemindInfo;
  QStringList Notes;  // lines of rich text
  TItemPriority Priority = kPriorityMedium;
  double Time = 0;  // time of day of the start
  double DateCompleted = 0;
  QString LegacyAssignee;
  QString LegacyProject;
  double LastChanged = 0;
  double TaskOrder = 0;
  bool AlwaysVisible = false;
  TItemStatus Status = kStatusActive;
  std::int32_t NrAttachments = 0;

  TAppointmentList* List() const { return m_list; }
  bool InList() const { return m_inList; }
  std::int32_t ID() const { return m_id; }
  std::int32_t ID_Parent() const { return m_idParent; }
  std::int32_t ID_Linked() const { return m_idLinked; }
  const TArrayOfInteger& AssigneeIDs() const { return m_assigneeIDs; }
  const TArrayOfInteger& CategoryIDs() const { return m_categoryIDs; }
  const QString& RecurringString() const { return m_recurringString; }
  std::int32_t CompletedCache() const { return m_completedCache; }

  // Copies every value of `source` but ID, UID, NextAlarm, LastChanged and
  // TaskOrder (see appointment.cpp for the order and the completion state).
  void Assign(TAppointment& source);

  // --- Plain setters and getters
  // Enters the item in the list's ID index (replacing the object of an entry
  // for the same ID); an ID that changes leaves its old entry.
  void SetID(std::int32_t id);
  void SetBeginDate(double value) { BeginDate = value; }
  void SetDescription(const QString& value) { Description = value; }
  void SetIsATask(bool value);
  void SetPriority(TItemPriority value) { Priority = value; }
  void SetTime(double value) { Time = value; }
  void SetNextAlarm(double value) { NextAlarm = value; }
  void SetDateCompleted(double value) { DateCompleted = value; }
  void SetLastChanged(double value) { LastChanged = value; }
  double GetLastChanged() const { return LastChanged; }
  void SetRecurringInfo(const TRecurringInfo& value) { RecurringInfo = value; }
  void SetRemindInfo(const TRemindInfo& value) { RemindInfo = value; }
  // Present exactly while the rule text is not empty. Its Dates hold only the
  // occurrences expanded so far.
  TRecurrencyHandler* GetRecurrencyHandler() const;
  // 0 for a whole-day item, else Time.
  double GetTime() const { return WholeDay ? 0.0 : Time; }
  // A scheduled item lasts at least 1 minute; resets the parent chain's cache.
  void SetDuration(std::int64_t minutes);
  // Take the IDs when they differ, and then forget the cached names.
  void SetCategoryIDs(const TArrayOfInteger& ids);
  void SetAssigneeIDs(const TArrayOfInteger& ids);

  // --- Completion and status
  void SetCompleted(std::int32_t percent);
  // Brings Status into agreement with the rolled-up completion and returns it.
  TItemStatus GetStatus();
  QString GetStatusText();
  // The first status name equal to `text`; other texts leave Status alone.
  void SetStatusText(const QString& text);

  // --- Recurrence: sets the rule text and moves a start that the rule does
  // not give (a Monday for a rule on Tuesdays) onto the first real
  // occurrence; a rule without weekdays, months or hours to match always
  // gives its start.
  void SetRecurringString(const QString& text);

  // --- Persistence (appointment_persistence.cpp)
  // Reads the current row (with `locate`, first the row of this item's ID;
  // nothing when it is not found).
  void LoadFromDataset(platform::TDataSet& dataSet, bool locate);
  // Writes the item into Q_Task or Q_App: edits its row, else appends one
  // (also when its row has gone: the item then takes the new row's ID).
  void SaveToDataset(vsx::TVSXQuery& query);
  void LoadAssigneeIDs(platform::TDataSet& query, TArrayOfInteger& ids) const;
  void LoadCategoryIDs(platform::TDataSet& query, TArrayOfInteger& ids) const;
  // One item record of an old-format tasks section, of the version in
  // LegacyFileVersion (data/oldformat/legacy_file.h); returns the record's
  // parent and link positions in the file (negative: none).
  std::pair<std::int32_t, std::int32_t> LoadFromStream(TMyFileStream& stream);
  void SaveAssigneeIDs(vsx::TVSXQuery& query, const TArrayOfInteger& ids) const;
  void SaveCategoryIDs(vsx::TVSXQuery& query, const TArrayOfInteger& ids) const;

  // --- Names of categories and assignees (item_names.cpp)
  QString GetCategoriesText();
  QString GetAssigneesText();
  void SetCategoriesText(const QString& text, bool askToAdd, bool fromEditor);
  void SetAssigneesText(const QString& text, bool askToAdd, bool fromEditor);

  // --- Handheld task records (appointment_ce_task.cpp)
  void AssignToCETask(TCETaskRecord& record);
  void AssignFromCETask(const TCETaskRecord& record);
  bool SameAsCETask(const TCETaskRecord& record);

  // --- Tree (appointment_hierarchy.cpp)
  TAppointment* GetParent();
  void SetParent(TAppointment* parent);
  void SetID_Parent(std::int32_t id);
  bool HasSubtasks() const;
  QString GetParentPath();
  int GetIndex() const;
  // CompletedCache := -1 on `item` and on each of its ancestors.
  static void ResetCompletedCache(TAppointment* item);

  // --- Links
  TAppointment* GetLinked();
  void SetLinked(TAppointment* item);
  void SetID_Linked(std::int32_t id);
  bool IsScheduled() const { return m_idLinked != 0; }
  TAppointment* FindLinkingItem(const TAppointment* exclude) const;
  void RelinkExcept(const TAppointment* exclude);
  int GetScheduledNumber() const;
  std::int64_t GetScheduledDuration();
  QStringList& GetNotes();
  QString GetLegacyProject();
  QString GetLegacyAssignee();

  // --- Rolled-up values (appointment_rollup.cpp)
  std::int32_t GetCompleted() const;
  std::int64_t GetDuration() const;
  double GetBeginDate() const;
  double GetDateCompleted() const;
  TItemPriority GetPriority() const;

  // --- Copies and conversions (appointment_copy.cpp)
  TAppointment* CreateScheduledItem(double start);
  void ConvertToTask(bool& deleteIt);
  // A copy of this task and its subtree under newParent, each copy saved
  // at once; the copies join the end of the list (each after its own
  // subtasks' copies) with keys above the last task's, in that order.
  TAppointment* CopyWithSubtasks(TAppointment* newParent);

  // --- Dates (appointment_dates.cpp)
  double NextOccurrence(double from) const;
  double NextOccurrenceFromNow() const;
  bool OccursBetween(double from, double to) const;
  bool IsInPeriod(double from, double to) const;
  // The (start, end) date-time numbers of the occurrences that overlap the
  // span from..to (an occurrence of no length counts when it starts in it),
  // in start order: the item itself when it has no rule. A series expands
  // only through `to`.
  std::vector<std::pair<double, double>> OccurrencesOverlapping(double from, double to) const;
  void UpdateNextAlarm(bool clearIfPast, bool afterCurrent);
  // After an item was moved, copied or lost an occurrence: the next reminder
  // still to come. A one-time item's past reminder is cleared; a series moves
  // on to the first occurrence whose reminder is not past yet, instead of
  // dropping the reminders of every later occurrence with the one gone by
  // (an occurrence in progress, or a lead longer than the gap to the next).
  void UpdateComingAlarm();

 private:
  friend class TAppointmentList;

  // The row's plain values (all but ID, ID_Parent and ID_Linked), and back.
  void ReadRowValues(const TItemColumns& columns);
  void WriteRowValues(const TItemColumns& columns);
  // Moves the item in the list's children index; no loop check.
  void StoreParent(std::int32_t id, TAppointment* pendingParent);
  void StoreLinked(std::int32_t id, TAppointment* pendingLinked);
  // Throws EItemError when `parent` is this item or lies below it.
  void CheckParent(const TAppointment* parent, std::int32_t parentID) const;
  TAppointment* ParentObject() const;  // the parent, without adopting an ID
  TAppointment* LinkedObject() const;  // the linked item, without adopting an ID
  TRecurringSeries* Series() const { return m_series.get(); }
  void ResetSeries();
  bool IsRecurringTask() const;
  void ResetParentCaches();

  TAppointmentList* m_list;
  bool m_inList = false;
  int m_position = -1;  // kept by the list
  std::int32_t m_id = 0;
  std::int32_t m_idParent = 0;
  std::int32_t m_idLinked = 0;
  // Parent or linked item that had no ID when it was set (ID_Parent or
  // ID_Linked is then 0); taken over as an ID once it has one.
  TAppointment* m_pendingParent = nullptr;
  TAppointment* m_pendingLinked = nullptr;
  TArrayOfInteger m_assigneeIDs;
  TArrayOfInteger m_categoryIDs;
  QString m_assigneesText;
  QString m_categoriesText;
  QString m_recurringString;
  std::unique_ptr<TRecurringSeries> m_series;
  mutable std::int32_t m_completedCache = -1;
};

}  // namespace zelvane
