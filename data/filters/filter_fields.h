// data/filters/filter_fields.h
// The fields a filter rule can test, their kinds, the relations of each kind
// and which value control a rule row shows. Field and relation numbers are
// the numbers stored in rule texts (rule_text.h) and the indexes of the rule
// row's drop-down lists.
//
// Fields (number: caption, kind, item value compared)
//   0 Task Description  text         Description
//   1 Finished          yes/no       GetCompleted = 100
//   2 Duration          duration     GetDuration (minutes)
//   3 Sch. Duration     duration     GetScheduledDuration
//   4 Created           date         DateCreated
//   5 Completed Date    date         GetDateCompleted
//   6 By / Begin Date   date         GetBeginDate; occurrences when recurring
//   7 Reminder          yes/no       the reminder switch
//   8 Reminder Date     date         reminder time, or start minus lead time
//   9 Whole Day Event   yes/no       WholeDay
//  10 Categories        categories   CategoryIDs
//  11 Assignees         assignees    AssigneeIDs
//  12 Scheduled         yes/no       IsScheduled
//  13 Completed         percentage   GetCompleted
//  14 Priority          priority     GetPriority
//  15 Status            status       GetStatus
//  16 Notes             text         plain text of the notes
//  17 Color             colour       Color
// Relations by kind (number: meaning)
//   text, categories, assignees: 0 contains, 1 does not contain, 2 is, 3 is not
//   duration, percentage, priority: 0 =, 1 <>, 2 >, 3 <, 4 >=, 5 <=
//   date: 0-5 as duration; 6 empty entry; 7 Past, 8 Today, 9 Tomorrow,
//         10 Next 3 days, 11-13 Last/This/Next Week, 14-16 Last/This/Next
//         Month; 17 empty entry; 18 Blank, 19 Not blank
//   yes/no: 0 is True, 1 is False      status, colour: 0 is, 1 is not
// A field outside 0-17 is no field (kind None, no relations); a relation
// outside its kind's range is no relation. Threads: pure functions.
#pragma once

namespace zelvane {

enum class TFilterKind : int {
  None = 0,
  Text = 1,
  Date = 2,
  Duration = 4,
  YesNo = 5,
  Percentage = 6,
  Categories = 7,
  Assignees = 8,
  Priority = 9,
  Status = 10,
  Colour = 12,
};

enum TFilterField : int {
  kFieldDescription = 0,
  kFieldFinished = 1,
  kFieldDuration = 2,
  kFieldScheduledDuration = 3,
  kFieldCreated = 4,
  kFieldCompletedDate = 5,
  kFieldBeginDate = 6,
  kFieldReminder = 7,
  kFieldReminderDate = 8,
  kFieldWholeDay = 9,
  kFieldCategories = 10,
  kFieldAssignees = 11,
  kFieldScheduled = 12,
  kFieldCompleted = 13,
  kFieldPriority = 14,
  kFieldStatus = 15,
  kFieldNotes = 16,
  kFieldColor = 17,
};
inline constexpr int kFilterFieldCount = 18;

// Text, categories and assignees.
enum TListRelation : int { kRelContains = 0, kRelNotContains = 1, kRelIs = 2, kRelIsNot = 3 };
// Duration, percentage, priority, and the first six of dates.
enum TCompareRelation : int {
  kRelEqual = 0,
  kRelNotEqual = 1,
  kRelGreater = 2,
  kRelLess = 3,
  kRelGreaterOrEqual = 4,
  kRelLessOrEqual = 5,
};
enum TDateRelation : int {
  kRelDateGap = 6,
  kRelPast = 7,
  kRelToday = 8,
  kRelTomorrow = 9,
  kRelNext3Days = 10,
  kRelLastWeek = 11,
  kRelThisWeek = 12,
  kRelNextWeek = 13,
  kRelLastMonth = 14,
  kRelThisMonth = 15,
  kRelNextMonth = 16,
  kRelDateGap2 = 17,
  kRelBlank = 18,
  kRelNotBlank = 19,
};
enum TFlagRelation : int { kRelTrue = 0, kRelFalse = 1 };
// Status and colour.
enum TSameRelation : int { kRelSame = 0, kRelDifferent = 1 };

// The control a rule row shows for its value.
enum class TValueControl { None, Edit, Combo, Date, Color };

TFilterKind FilterFieldKind(int field);
bool IsFilterField(int field);
int RelationCount(TFilterKind kind);
bool IsRelationOf(TFilterKind kind, int relation);
// Edit for text and percentage; Combo for duration, categories, assignees,
// priority and status; Date for dates while the relation is below 6 (no
// relation included); Color for colour; None for yes/no and no field.
TValueControl ValueControlFor(TFilterKind kind, int relation);
// The value combo is a fixed list for every kind but duration, where a
// length can be typed too.
bool ValueComboIsList(TFilterKind kind);

}  // namespace zelvane
