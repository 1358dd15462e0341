// data/items/ce_task_record.h
// TCETaskRecord: one task record of a handheld's tasks database, as the
// handheld synchronisation reads and writes it and the item model fills it
// (TAppointment::AssignToCETask / AssignFromCETask / SameAsCETask).
// Texts hold what the handheld's 8-bit form can: the item model passes them
// through Windows-1252. Date-times are class-library date-time numbers.
#pragma once

#include <QString>
#include <cstdint>

namespace zelvane {

struct TCETaskRecord {
  QString Subject;              // property 0x0037
  std::int32_t Priority = 0;    // 0x0026
  double StartDate = 0;         // 0x4104
  double DueDate = 0;           // 0x4105
  std::int32_t ReminderSet = 0;  // 0x4503, 0 or 1
  std::int32_t ReminderMinutes = 0;  // 0x4501
  std::int16_t Value4126 = 0;   // 0x4126
  std::int16_t Value0004 = 0;   // 0x0004
  std::int16_t Complete = 0;    // 0x410F, 0 or 1
  QString NotesText;            // 0x0017, plain text
  std::int32_t Value0016 = 0;   // 0x0016
  QString Text4509;             // 0x4509

  bool operator==(const TCETaskRecord&) const = default;
};

}  // namespace zelvane
