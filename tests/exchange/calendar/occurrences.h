// tests/exchange/calendar/occurrences.h
// The starts of an item's occurrences up to a moment, as its rule text gives
// them (excluded ranges applied): what the calendar tests check rules by.
#pragma once

#include <vector>

#include "data/items/appointment.h"
#include "data/recurrence/recurrence_handler.h"
#include "data/shared/date_serial.h"
#include "platform/date_time.h"

namespace zelvane {

inline std::vector<platform::TDateTime> Occurrences(const TAppointment& item, platform::TDateTime until) {
  TRecurrencyHandler handler;
  handler.Rule = item.RecurringString();
  const double start = item.BeginDate + item.Time;
  handler.StartTime = SerialToDateTime(start);
  handler.EndTime = SerialToDateTime(start + item.Duration / 1440.0);
  handler.SpanLimit = SerialToDateTime(until);
  handler.Generate();
  std::vector<platform::TDateTime> starts;
  for (int i = 0; i < handler.Dates.Count(); ++i) {
    const double s = DateTimeToSerial(handler.Dates.GetItem(i).StartDate);
    if (s <= until) starts.push_back(s);
  }
  return starts;
}

}  // namespace zelvane
