// data/items/item_types.h
// The small value types of an organiser item: status, priority, the simple
// recurrence block and the reminder block (appointment.h holds the item).
// Date-times are class-library date-time numbers (shared/date_serial.h).
#pragma once

#include <array>
#include <cstdint>

namespace zelvane {

// TItemStatus: 0 Active, 1 Inactive, 2 Delegated, 3 Deferred, 4 Completed.
using TItemStatus = std::uint8_t;
inline constexpr TItemStatus kStatusActive = 0;
inline constexpr TItemStatus kStatusInactive = 1;
inline constexpr TItemStatus kStatusDelegated = 2;
inline constexpr TItemStatus kStatusDeferred = 3;
inline constexpr TItemStatus kStatusCompleted = 4;

// TItemPriority: 0 Highest, 1 Very High, 2 High, 3 Little High, 4 Medium,
// 5 Little Low, 6 Low, 7 Very Low, 8 Lowest.
using TItemPriority = std::uint8_t;
inline constexpr TItemPriority kPriorityHighest = 0;
inline constexpr TItemPriority kPriorityMedium = 4;
inline constexpr TItemPriority kPriorityLowest = 8;

// The simple recurrence of an item as plug-ins and older files see it; the
// data file keeps only Recurring (column "Recurring") and the rule text.
struct TRecurringInfo {
  bool Recurring = false;
  std::uint8_t RecurType = 0;  // 0 daily, 1 weekly on Days, 2 weekly, 3 monthly, 4 yearly
  std::int32_t Every = 1;
  std::array<bool, 8> Days{false, true, true, true, true, true, true, true};  // 1 Sunday .. 7 Saturday
  bool NoEndDate = true;
  double EndDate = 0;

  bool operator==(const TRecurringInfo&) const = default;
};

// An item's reminder; stored in the columns of the same names.
struct TRemindInfo {
  bool Remind = false;
  std::int32_t RemindMinBefore = 0;
  double RemindTime = 0;

  bool operator==(const TRemindInfo&) const = default;
};

}  // namespace zelvane
