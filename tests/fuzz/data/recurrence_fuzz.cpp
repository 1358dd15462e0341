// Rule texts from outside (calendar files, the mail suite, old data files)
// reach the recurrence handler as they are: parsing and expansion must end
// and either give valid occurrences in order or raise a conversion error.
// The process runs in a zone with summer time, where a local start may fall
// in the hour the clocks skip or repeat.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>

#include "data/recurrence/recurrence_handler.h"
#include "platform/exception.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("TZ", "Europe/Berlin", 1);
  tzset();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  zelvane::TRecurrencyHandler handler;
  handler.SetOccurrenceLimit(20000);
  // Start day and whether a window is set come from the first bytes.
  const QDate day = QDate(1990, 1, 1).addDays((data[0] << 8 | data[1]) % 20000);
  const int hour = data[2] % 24;
  handler.StartTime = QDateTime(day, QTime(hour, 30));
  handler.EndTime = QDateTime(hour == 23 ? day.addDays(1) : day, QTime((hour + 1) % 24, 30));
  if (data[2] & 0x80) handler.SpanLimit = QDateTime(day.addDays(400), QTime(hour, 30));
  handler.Rule = QString::fromUtf8(reinterpret_cast<const char*>(data + 3), static_cast<qsizetype>(size - 3));
  try {
    handler.Generate();
  } catch (const platform::EConvertError&) {
    return 0;
  }
  if (handler.Dates.Count() > handler.OccurrenceLimit()) std::abort();
  QDateTime previous;
  QDateTime start, end;
  while (handler.GetNextOccurrence(start, end)) {
    if (!start.isValid() || !end.isValid() || (previous.isValid() && start <= previous)) std::abort();
    previous = start;
  }
  const QString composed = handler.Compose();
  zelvane::TRecurrencyHandler again;
  again.Rule = composed;
  again.Parse();  // what Compose writes must read back
  return 0;
}
