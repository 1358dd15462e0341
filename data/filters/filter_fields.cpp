/*
 * Maps a field number to its kind, and the kind to its number of relations and its value control.
 * The kind is the only link between these answers, so fields of one kind behave alike. A field
 * number out of range becomes None, which has no relations and no control.
 */
#include "data/filters/filter_fields.h"

#include <array>

namespace zelvane {

namespace {

// Indexed by field number, so the order must match TFilterField. An entry left out at the end
// would still compile and read as None, whose value is 0.
constexpr std::array<TFilterKind, kFilterFieldCount> kFieldKinds = {
    TFilterKind::Text,       TFilterKind::YesNo,    TFilterKind::Duration,   TFilterKind::Duration,
    TFilterKind::Date,       TFilterKind::Date,     TFilterKind::Date,       TFilterKind::YesNo,
    TFilterKind::Date,       TFilterKind::YesNo,    TFilterKind::Categories, TFilterKind::Assignees,
    TFilterKind::YesNo,      TFilterKind::Percentage, TFilterKind::Priority, TFilterKind::Status,
    TFilterKind::Text,       TFilterKind::Colour,
};

}  // namespace

bool IsFilterField(int field) {
  return field >= 0 && field < kFilterFieldCount;
}

TFilterKind FilterFieldKind(int field) {
  return IsFilterField(field) ? kFieldKinds[static_cast<std::size_t>(field)] : TFilterKind::None;
}

// The count is the highest relation number plus one. For dates it takes in the empty entries 6 and
// 17, so IsRelationOf accepts them.
int RelationCount(TFilterKind kind) {
  switch (kind) {
    case TFilterKind::Text:
    case TFilterKind::Categories:
    case TFilterKind::Assignees:
      return 4;
    case TFilterKind::Duration:
    case TFilterKind::Percentage:
    case TFilterKind::Priority:
      return 6;
    case TFilterKind::Date:
      return 20;
    case TFilterKind::YesNo:
    case TFilterKind::Status:
    case TFilterKind::Colour:
      return 2;
    case TFilterKind::None:
      break;
  }
  return 0;
}

bool IsRelationOf(TFilterKind kind, int relation) {
  return relation >= 0 && relation < RelationCount(kind);
}

TValueControl ValueControlFor(TFilterKind kind, int relation) {
  switch (kind) {
    case TFilterKind::Text:
    case TFilterKind::Percentage:
      return TValueControl::Edit;
    case TFilterKind::Duration:
    case TFilterKind::Categories:
    case TFilterKind::Assignees:
    case TFilterKind::Priority:
    case TFilterKind::Status:
      return TValueControl::Combo;
    case TFilterKind::Date:
      // A relation of -1 is also below kRelDateGap and keeps the date control.
      return relation < kRelDateGap ? TValueControl::Date : TValueControl::None;
    case TFilterKind::Colour:
      return TValueControl::Color;
    case TFilterKind::YesNo:
    case TFilterKind::None:
      break;
  }
  return TValueControl::None;
}

bool ValueComboIsList(TFilterKind kind) {
  return kind != TFilterKind::Duration;
}

}  // namespace zelvane
