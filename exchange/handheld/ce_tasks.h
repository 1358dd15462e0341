// exchange/handheld/ce_tasks.h
// TCETasks: the handheld's "Tasks Database", one TCETaskRecord
// (data/items/ce_task_record.h) at a time.
// Decoding: the record is zeroed, then each property of the task's table
// fills its field; other properties are ignored.
// Encoding (a write or an append) writes every field, empty ones too, in the
// device's order, with the constant properties the device expects. A zero
// StartDate becomes the current moment, and a DueDate not at or after
// StartDate becomes StartDate + 14 days, before they are written (the record
// keeps the values written).
// Threads: as TCECustomDatabase.
#pragma once

#include "data/items/ce_task_record.h"
#include "exchange/handheld/ce_database.h"

namespace zelvane {

inline const QString kTasksDatabaseName = QStringLiteral("Tasks Database");

class TCETasks : public TCECustomDatabase {
 public:
  TCETasks() : TCECustomDatabase(kTasksDatabaseName) {}
  TCETaskRecord Record;

  // The record's properties as written (tests, the fake device).
  static TCEPropValues EncodeTask(TCETaskRecord& record);
  static TCETaskRecord DecodeTask(const TCEPropValues& props);

 protected:
  void DecodeRecord() override { Record = DecodeTask(Props()); }
  void EncodeRecord(TCEPropValues& props) override { props = EncodeTask(Record); }
  void ZeroRecord() override { Record = {}; }
};

}  // namespace zelvane
