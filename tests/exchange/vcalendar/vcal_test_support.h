// tests/exchange/vcalendar/vcal_test_support.h
// What the calendar tests share: readable events (and QStrings) in GoogleTest
// failure messages, and date-times written out.
#pragma once

#include <ostream>

#include "tests/data/qstring_printer.h"
#include "exchange/vcalendar/vcal_date_time.h"
#include "exchange/vcalendar/vcal_enums.h"
#include "exchange/vcalendar/vevent.h"

namespace zelvane {

// Leaving out the time gives midnight, so At(2024, 7, 15) also serves as the value for a whole
// day; milliseconds are fixed at zero.
inline platform::TDateTime At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  return platform::ComposeDateTime(platform::EncodeDate(year, month, day),
                                   platform::EncodeTime(hour, minute, second, 0));
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TvEventProperties. Without it a failed comparison would show raw bytes.
inline void PrintTo(const TvEventProperties& e, std::ostream* os) {
  // Brackets and bars keep the entry borders visible: {"x", "y"} prints as [x|y], while one entry
  // holding a line break prints without a bar.
  auto list = [](const QStringList& l) { return "[" + l.join(QStringLiteral("|")).toStdString() + "]"; };
  *os << "{DTStart " << DateTimeToVCalText(e.DTStart) << " DTEnd " << DateTimeToVCalText(e.DTEnd)
      << " Summary \"" << e.Summary.toStdString() << "\" Location \"" << e.Location.toStdString()
      << "\" URL \"" << e.URL.toStdString() << "\" UID \"" << e.UID.toStdString() << "\" Recurring \""
      << e.Recurring.toStdString() << "\" Description " << list(e.Description) << " Resources "
      << list(e.Resources) << " Categories " << EventCategoriesToText(e.Categories) << " Status "
      << EventStatusToText(e.Status) << " Class " << EventClassToText(e.Classification) << " Transp "
      << EventTranspToText(e.Transp) << " Priority " << e.Priority << " Duration " << e.Duration
      << " Percent " << e.PercentComplete << "}";
}

}  // namespace zelvane
