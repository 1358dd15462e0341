// Rule texts from outside (calendar files, the mail suite, old data files)
// reach the recurrence handler as they are: parsing and expansion must end
// and either give occurrences in order or raise a conversion error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "data/recurrency_handler.h"
#include "platform/exception.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  zelvane::TRecurrencyHandler handler;
  handler.SetOccurrenceLimit(20000);
  // Start day and whether a window is set come from the first bytes.
  const QDate day = QDate(1990, 1, 1).addDays((data[0] << 8 | data[1]) % 20000);
  handler.StartTime = QDateTime(day, QTime(data[2] % 24, 30));
  handler.EndTime = handler.StartTime.addSecs(3600);
  if (data[2] & 0x80) handler.SpanLimit = handler.StartTime.addDays(400);
  handler.Rule = QString::fromUtf8(reinterpret_cast<const char*>(data + 3), static_cast<qsizetype>(size - 3));
  try {
    handler.Generate();
  } catch (const platform::EConvertError&) {
    return 0;
  }
  if (handler.Dates.Count() > handler.OccurrenceLimit()) std::abort();
  const QString composed = handler.Compose();
  zelvane::TRecurrencyHandler again;
  again.Rule = composed;
  again.Parse();  // what Compose writes must read back
  return 0;
}
