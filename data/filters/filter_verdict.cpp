/*
 * Decides whether items pass a filter, in two stages. The constructor turns each rule into a row
 * with its comparison value already parsed, folded or masked, and sorts the row indexes by cost.
 * ItemPasses then walks that order and asks RowPasses, which picks the item's value by the rule's
 * kind and hands it to TextPasses, DatePasses or one of the helpers for numbers, flags and IDs.
 * Rows are not changed after construction, so a changed rule needs a new verdict.
 */
#include "data/filters/filter_verdict.h"

#include <algorithm>
#include <cmath>

#include "data/filters/notes_text_cache.h"
#include "data/items/appointment.h"
#include "data/items/item_text.h"
#include "data/shared/case_fold.h"
#include "data/shared/durations.h"
#include "data/shared/int_array.h"

namespace zelvane {

namespace {

// Dates are counted in days, so a minute is 1/1440 of one.
constexpr double kOneMinute = 1.0 / 1440.0;
// Keeps the low 24 bits. Rule and item colours are both masked with it, so a difference in the
// higher bits does not make them unequal.
constexpr std::int32_t kColorMask = 0xFFFFFF;

bool Compare(int relation, std::int64_t left, std::int64_t right) {
  switch (relation) {
    case kRelEqual:
      return left == right;
    case kRelNotEqual:
      return left != right;
    case kRelGreater:
      return left > right;
    case kRelLess:
      return left < right;
    case kRelGreaterOrEqual:
      return left >= right;
    case kRelLessOrEqual:
      return left <= right;
    // An unknown relation lets the item through, in line with rows that have no relation.
    default:
      return true;
  }
}

bool YesNoFlag(int field, TAppointment& item) {
  switch (field) {
    case kFieldFinished:
      return item.GetCompleted() == 100;
    case kFieldReminder:
      return item.RemindInfo.Remind;
    case kFieldWholeDay:
      return item.WholeDay;
    case kFieldScheduled:
      return item.IsScheduled();
    default:
      return false;
  }
}

// Id 0 asks for an empty list, so "contains" and "is" agree there. Otherwise they can differ: for
// id 3 and the list {3, 7}, holds is true and exactly is false, so both "contains" and "is not"
// pass.
bool IDsPass(int relation, int id, const TArrayOfInteger& ids) {
  const bool holds = id == 0 ? ids.empty() : IntArrayContains(id, ids);
  const bool exactly = id == 0 ? ids.empty() : ids.size() == 1 && ids.front() == id;
  switch (relation) {
    case kRelContains:
      return holds;
    case kRelNotContains:
      return !holds;
    case kRelIs:
      return exactly;
    case kRelIsNot:
      return !exactly;
    default:
      return true;
  }
}

// How much testing a row costs, roughly: the order rows are tried in.
int TestCost(const TFilterRule& rule) {
  switch (rule.Kind()) {
    case TFilterKind::Date:
    case TFilterKind::Duration:
      return 1;  // roll-ups over subtasks, occurrences
    case TFilterKind::Text:
      return rule.Field == kFieldNotes ? 3 : 2;
    default:
      return 0;
  }
}

}  // namespace

TFilterVerdict::TFilterVerdict(int matchType, std::span<const TFilterRule> rules, const TFilterContext& context,
                               TNotesTextCache* notesCache)
    : m_matchAny(matchType == kMatchAny), m_context(context), m_notesCache(notesCache) {
  m_rows.reserve(rules.size());
  for (const TFilterRule& rule : rules) {
    // The values follow the member order of TRow, so a member added there must be added here as
    // well. The day window is built for every kind, though only date rows consult it.
    TRow row{rule, false, {}, 0, TDayWindow(rule.Relation, rule.Day, context)};
    const TFilterKind kind = rule.Kind();
    // Set before the switch, because the categories and assignees cases may still turn it on.
    row.passesAll = kind == TFilterKind::None || !IsRelationOf(kind, rule.Relation);
    switch (kind) {
      case TFilterKind::Text:
        row.folded = FoldCase(rule.Text);
        break;
      case TFilterKind::Duration:
        row.number = ParseDuration(rule.Text);
        break;
      case TFilterKind::Percentage: {
        bool ok = false;
        row.number = rule.Text.trimmed().toLongLong(&ok);
        if (!ok) row.number = 0;
        break;
      }
      case TFilterKind::Priority:
      case TFilterKind::Status:
        row.number = rule.ListValue.value_or(-1);
        break;
      case TFilterKind::Categories:
      case TFilterKind::Assignees:
        // No choice at all differs from choosing "Empty", which is the value 0; without this the
        // fallback of 0 below would test for an empty list.
        if (!rule.ListValue) row.passesAll = true;
        row.number = rule.ListValue.value_or(0);
        break;
      case TFilterKind::Colour:
        row.number = rule.Color & kColorMask;
        break;
      default:
        break;
    }
    m_rows.push_back(std::move(row));
  }
  // Sorts indexes and leaves the rows in place, so RowPasses still takes the caller's row numbers.
  // Rows of notes, date and priority cost 3, 1 and 0 and are tried as 2, 1, 0; the stable sort
  // keeps rules of equal cost in their given order.
  m_testOrder.resize(m_rows.size());
  for (std::size_t i = 0; i < m_rows.size(); ++i) m_testOrder[i] = i;
  std::stable_sort(m_testOrder.begin(), m_testOrder.end(), [this](std::size_t a, std::size_t b) {
    return TestCost(m_rows[a].rule) < TestCost(m_rows[b].rule);
  });
}

// A row that passes everything settles a match-any filter for every item, while in a match-all
// filter it has no influence.
bool TFilterVerdict::ItemPasses(TAppointment& item) const {
  for (const std::size_t i : m_testOrder) {
    const bool passes = RowPasses(i, item);
    if (m_matchAny && passes) return true;
    if (!m_matchAny && !passes) return false;
  }
  return !m_matchAny;
}

bool TFilterVerdict::TextPasses(const TRow& row, const QString& foldedText) const {
  // With an empty rule text this is false, so "does not contain" passes every item. "is" compares
  // directly and so finds items whose text is empty.
  const bool contains = !row.folded.isEmpty() && foldedText.contains(row.folded);
  switch (row.rule.Relation) {
    case kRelContains:
      return contains;
    case kRelNotContains:
      return !contains;
    case kRelIs:
      return foldedText == row.folded;
    case kRelIsNot:
      return foldedText != row.folded;
    default:
      return true;
  }
}

bool TFilterVerdict::DatePasses(const TRow& row, TAppointment& item) const {
  switch (row.rule.Field) {
    case kFieldCreated:
      return row.days.PassesDay(WholeDay(item.DateCreated));
    case kFieldCompletedDate:
      return row.days.PassesDay(WholeDay(item.GetDateCompleted()));
    case kFieldBeginDate:
      // A recurring item is tested by its occurrences, with the window supplying the period to ask
      // about, since its begin date alone would stand for one day only.
      if (!item.RecurringString().isEmpty()) {
        return row.days.PassesRecurring([&item](double from, double to) { return item.IsInPeriod(from, to); });
      }
      return row.days.PassesDay(WholeDay(item.GetBeginDate()));
    case kFieldReminderDate: {
      if (row.days.PassesDay(WholeDay(item.RemindInfo.RemindTime))) return true;
      // The start's day and time of day, less the lead time. The day alone
      // is taken: a recurring task's begin date carries its occurrence's time.
      const double start = std::trunc(item.GetBeginDate()) + item.GetTime();
      // The subtraction can cross midnight: a start at 00:10 with a lead of 30 minutes gives
      // 23:40, and so the day before.
      return row.days.PassesDay(WholeDay(start - item.RemindInfo.RemindMinBefore * kOneMinute));
    }
    default:
      return true;
  }
}

// An index outside the rows makes at() throw std::out_of_range.
bool TFilterVerdict::RowPasses(std::size_t index, TAppointment& item) const {
  const TRow& row = m_rows.at(index);
  if (row.passesAll) return true;
  const int relation = row.rule.Relation;
  switch (row.rule.Kind()) {
    case TFilterKind::Text:
      if (row.rule.Field == kFieldNotes) {
        if (m_notesCache != nullptr) return TextPasses(row, m_notesCache->FoldedText(item));
        return TextPasses(row, FoldCase(NotesPlainText(item.GetNotes())));
      }
      return TextPasses(row, FoldCase(item.Description));
    case TFilterKind::YesNo:
      // Passes when the flag equals what the relation asks for, so a clear flag passes "is False".
      return YesNoFlag(row.rule.Field, item) == (relation == kRelTrue);
    case TFilterKind::Duration: {
      const std::int64_t minutes =
          row.rule.Field == kFieldDuration ? item.GetDuration() : item.GetScheduledDuration();
      return Compare(relation, minutes, row.number);
    }
    case TFilterKind::Percentage:
      return Compare(relation, item.GetCompleted(), row.number);
    case TFilterKind::Priority:
      // Operands are swapped because a smaller number is a higher priority. For "is less than"
      // Medium (4), an item of priority 6 gives 4 < 6 and passes.
      return Compare(relation, row.number, item.GetPriority());
    case TFilterKind::Status:
      return (item.GetStatus() == row.number) == (relation == kRelSame);
    case TFilterKind::Colour:
      return ((item.Color & kColorMask) == row.number) == (relation == kRelSame);
    case TFilterKind::Categories:
      return IDsPass(relation, static_cast<int>(row.number), item.CategoryIDs());
    case TFilterKind::Assignees:
      return IDsPass(relation, static_cast<int>(row.number), item.AssigneeIDs());
    case TFilterKind::Date:
      return DatePasses(row, item);
    case TFilterKind::None:
      break;
  }
  return true;
}

bool RowPasses(const TFilterRule& rule, TAppointment& item, const TFilterContext& context,
               TNotesTextCache* notesCache) {
  // Prepares the rule afresh on each call; to test many items against one rule, keep a
  // TFilterVerdict instead.
  return TFilterVerdict(kMatchAll, std::span<const TFilterRule>(&rule, 1), context, notesCache).RowPasses(0, item);
}

}  // namespace zelvane
