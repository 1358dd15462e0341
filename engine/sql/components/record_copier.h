// engine/sql/components/record_copier.h
// CopyRecords: copies every record of one dataset into another, field by
// field, with a log, progress and cancel: the core of table copy, import and
// restructure (and so of compact, repair and change of settings).
//
// Per Source record: Dest.Insert; each field definition of Source copied into
// Dest's field (by field number across a restructure, else by name; none:
// not copied); Dest.Post. Problems become lines of Log, each ending "\r\n":
//  * a source field missing for a definition: a line naming the table and
//    the field (10499 unless ignoreErrors);
//  * a field that fails to copy: "Error copying table "T". Record #n, field
//    'F' was copied with Null value due to error: E" (the field is cleared);
//  * a post that fails: "Error copying table "T". Record #n was not imported
//    due to error: E" and an empty line (Dest is cancelled).
// With ignoreErrors every problem is a line and the copy goes on (result
// false); without, the first problem passes on after its line, Dest is
// cancelled first (never left holding a half-written record) and a last
// line tells how many records were copied.
// Progress: after the first record and then every Min(Step, 30) records,
// Step = RecordCount div (max - min) + 1 (1 when max = min); Percent =
// min + round-half-even((n - 1) * (max - min) / RecordCount). A handler that
// clears continueWork ends the copy: "Terminated by User." and false.
// Source goes back to the record it was on, in every case. copiedCount (when given) receives the number of
// records posted into Dest.
// Threads: the caller's; both datasets belong to it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/data_access/data_set.h"

namespace vsx {

// PercentDone 0-100; setting Continue false stops the work.
using TVSXProgressEvent = std::function<void(platform::TObject* sender, std::int32_t percentDone, bool& continueWork)>;

// How a destination field is found across a restructure: the index in
// Dest's fields for Source's field, or -1 to match by name.
using TVSXDestFieldByNumber = std::function<int(const platform::TField& sourceField)>;

struct TVSXRecordCopy {
  std::string_view TableName;  // names the table in Log lines
  bool IgnoreErrors = false;
  TVSXDestFieldByNumber DestFieldByNumber;  // empty: by name only
  TVSXProgressEvent ProgressEvent;
  std::int32_t ProgressMin = 0;
  std::int32_t ProgressMax = 0;
};

bool CopyRecords(platform::TDataSet& source, platform::TDataSet& dest, const TVSXRecordCopy& settings,
                 std::string& log, bool& continueWork, std::int64_t* copiedCount = nullptr);

}  // namespace vsx
