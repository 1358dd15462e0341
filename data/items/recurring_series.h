// data/items/recurring_series.h
// TRecurringSeries: the occurrences of one item's recurrence rule, expanded
// only as far as the questions asked so far need. The item keeps one while it
// has a rule text; its handler (Handler()) is the item's TRecurrencyHandler.
//
// Contract
//  * Reset sets the rule and the first occurrence (start, end) and forgets
//    every expansion; nothing is expanded until a question needs it.
//  * Each question widens the expansion window through the handler's
//    SpanLimit (never past the 100 years an open rule runs) and answers
//    exactly as a full expansion would: the known occurrences are always a
//    prefix of the full list, Complete() says the prefix is the whole list.
//  * Known() holds the occurrences expanded so far (after exclusions), in
//    ascending start order, all of the same length; it covers every
//    occurrence starting at or before Through().
// Times are wall-clock milliseconds (recurrence/wall_time.h); SerialToWall and
// WallToSerial convert from and to the class library's date-time numbers.
// Errors: a rule text the handler cannot read (platform::EConvertError)
// propagates from the question that expands it.
// Threads: one owner; not thread-safe.
#pragma once

#include <QString>
#include <vector>

#include "data/recurrence/recurrence_handler.h"
#include "data/recurrence/wall_time.h"

namespace zelvane {

// kNoTime for a number outside the years 1 to 9999.
wall::Ms SerialToWall(double serial);
double WallToSerial(wall::Ms time);

class TRecurringSeries {
 public:
  using Range = TDateItems::Range;

  void Reset(const QString& rule, wall::Ms start, wall::Ms end);
  TRecurrencyHandler& Handler() { return m_handler; }
  const QString& Rule() const { return m_handler.Rule; }

  // The first `count` occurrences are known, or all when the series has fewer.
  void EnsureCount(int count);
  // Every occurrence starting at or before `limit` is known.
  void EnsureThrough(wall::Ms limit);

  bool Complete() const { return m_complete; }
  wall::Ms Through() const { return m_through; }
  const std::vector<Range>& Known() const { return m_handler.Dates.Ranges(); }

  // The start of the first occurrence whose end is at or after `from`,
  // provided some occurrence ends after `from`; kNoTime otherwise.
  wall::Ms NextStart(wall::Ms from);

  // The first occurrence that starts at or after `from` and is not skipped,
  // when it starts at or before `through`; false otherwise.
  template <class Skip>
  bool FirstStartingFrom(wall::Ms from, wall::Ms through, Skip skip, Range& found) {
    EnsureThrough(through);
    for (const Range& o : Known()) {
      if (o.first > through) break;
      if (o.first < from || skip(o)) continue;
      found = o;
      return true;
    }
    return false;
  }

 private:
  void Expand(wall::Ms limit);

  TRecurrencyHandler m_handler;
  wall::Ms m_start = wall::kNoTime;
  wall::Ms m_end = wall::kNoTime;
  wall::Ms m_through = wall::kNoTime;  // nothing known yet
  bool m_expanded = false;
  bool m_complete = false;
};

}  // namespace zelvane
