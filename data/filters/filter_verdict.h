// data/filters/filter_verdict.h
// TFilterVerdict: a filter's rules made ready to test items: the values of
// each rule read once (texts folded, lengths parsed, date windows built for
// today), then ItemPasses answers for one item at a time.
//
// Match all (0): every row must pass; match any (1): one row must; testing
// stops once the answer is known; with no rows the answer is true for all,
// false for any. A row without a field, or with no relation, passes every
// item. Rows have no effect on the item, so the answer does not depend on
// their order: cheap rows (flags, numbers, ID lists) are tested before dates,
// and those before texts and notes, so that most items are decided before
// their notes are read.
// Rows by kind (the item's value against the rule's):
//  * text: compared without regard to case over all of Unicode
//    (shared/case_fold.h); "contains" never finds an empty value; "is"
//    compares whole texts. Notes are their plain text (notes_text_cache.h).
//  * yes/no: the item's flag, or its negation.
//  * duration (the value read by ParseDuration), percentage (the value's
//    number, 0 when none): the item's value on the left.
//  * priority: the chosen entry's number on the left, the item's on the right
//    (greater than High passes Highest and Very High); -1 with none chosen.
//  * status, colour: equal or not; status -1 with none chosen.
//  * categories, assignees: none chosen passes; "Empty" (0): "contains" and
//    "is" pass items with no IDs, the other two items with some; an ID:
//    contains / does not contain it; "is" the list is exactly that one ID.
//  * dates as whole days (date_windows.h): Created, Completed Date, By /
//    Begin Date (a recurring item's occurrences through IsInPeriod), and
//    Reminder Date: the reminder time's day, or else the day of the start
//    less the lead time.
// The verdict borrows the notes cache, which must outlive it (null: notes
// are converted on every test). Rules are copied in; the verdict is a value
// and can be rebuilt whenever the rules, the day or the settings change.
// Threads: user-interface thread only (items are read through their getters).
#pragma once

#include <QString>
#include <cstdint>
#include <span>
#include <vector>

#include "data/filters/date_windows.h"
#include "data/filters/rule_text.h"

namespace zelvane {

class TAppointment;
class TNotesTextCache;

enum TMatchType : int { kMatchAll = 0, kMatchAny = 1 };

class TFilterVerdict {
 public:
  // No rows, match all: every item passes.
  TFilterVerdict() = default;
  TFilterVerdict(int matchType, std::span<const TFilterRule> rules, const TFilterContext& context,
                 TNotesTextCache* notesCache);

  bool ItemPasses(TAppointment& item) const;
  bool RowPasses(std::size_t row, TAppointment& item) const;
  std::size_t RowCount() const { return m_rows.size(); }
  int MatchType() const { return m_matchAny ? kMatchAny : kMatchAll; }
  const TFilterContext& Context() const { return m_context; }

 private:
  struct TRow {
    TFilterRule rule;
    bool passesAll = false;  // no field or no relation
    QString folded;          // text rules
    std::int64_t number = 0;  // duration, percentage, priority, status, colour, ID
    TDayWindow days{-1, 0, {}};
  };
  bool TextPasses(const TRow& row, const QString& foldedText) const;
  bool DatePasses(const TRow& row, TAppointment& item) const;

  bool m_matchAny = false;
  std::vector<TRow> m_rows;
  std::vector<std::size_t> m_testOrder;  // row indexes, cheapest first
  TFilterContext m_context;
  TNotesTextCache* m_notesCache = nullptr;
};

// One rule against one item, as a filter of that one row tests it.
bool RowPasses(const TFilterRule& rule, TAppointment& item, const TFilterContext& context,
               TNotesTextCache* notesCache = nullptr);

}  // namespace zelvane
