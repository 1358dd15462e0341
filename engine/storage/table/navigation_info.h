// engine/storage/table/navigation_info.h
// TVSXNavigationInfo: the request record of a record manager's and an index's
// GetRecord. The caller fills the mode, the index, the position and the
// buffer; the callee moves, fills the buffer and reports in Result.
//
//   GetRecordMode  grmCurrent 0 (read at RecordID), grmNext 1, grmPrior 2
//   IndexID        object id of the index whose order applies; -1 = the
//                  record manager's own (physical) order
//   RecordID       the position to move from (in), the position reached (out)
//   RecordBuffer   receives the row in memory form (record_forms.h); null when
//                  only the position is wanted. Borrowed: the caller owns it
//                  and keeps it alive for the call.
//   Bof, Eof       the position is before the first / after the last row; on
//                  output they describe the new position. (Spelt so because
//                  EOF is a macro of the C library.)
//   Result         0 row read, 1 beginning reached (no prior row), 2 end
//                  reached (no next row), 3 no row at the position (deleted or
//                  never there)
// Threads: a plain value owned by the caller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/storage/table/record_forms.h"

namespace vsx {

enum TVSXGetRecordMode : std::uint8_t {
  grmCurrent = 0,
  grmNext = 1,
  grmPrior = 2,
};

// Result codes of a GetRecord request.
enum TVSXGetRecordResult : std::uint8_t {
  grrRecordRead = 0,
  grrBeginningReached = 1,
  grrEndReached = 2,
  grrNoRecord = 3,
};

struct TVSXNavigationInfo {
  std::uint8_t GetRecordMode = grmCurrent;
  std::int32_t IndexID = -1;
  TVSXRecordID RecordID;
  std::byte* RecordBuffer = nullptr;
  bool Bof = false;
  bool Eof = false;
  std::uint8_t Result = grrRecordRead;
  // The only fields the reader uses (table numbering), or null for all: an
  // index that holds each of them whole may answer a step from its key
  // alone, every other field then reads NULL.
  const std::vector<std::int32_t>* KeyOnlyFields = nullptr;
};

}  // namespace vsx
