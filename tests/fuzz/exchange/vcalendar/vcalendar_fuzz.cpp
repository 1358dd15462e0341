// Calendar files come from other programs and from anywhere a user finds
// them: any bytes must read without a crash or a hang, or raise the reader's
// own errors. Whatever was read must write and read back to the same events:
// as many, with the same dates, enumerations, numbers, texts, rules,
// excluded starts and replaced occurrences (description lines come back as
// one entry joined by CR LF).
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "exchange/vcalendar/vcal_date_time.h"
#include "exchange/vcalendar/vcal_reader.h"
#include "exchange/vcalendar/vcal_writer.h"
#include "platform/exception.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zelvane;
  std::vector<TvEventProperties> read;
  std::vector<TvEventSource> sources;
  try {
    read = ReadVCalendarText(std::string_view(reinterpret_cast<const char*>(data), size), nullptr, &sources);
  } catch (const platform::Exception&) {
    return 0;  // EConvertError for a bad date, EVCalendarError beyond the limits
  }
  // Every event says where it began, in file order.
  Check(sources.size() == read.size());
  for (std::size_t i = 0; i < sources.size(); ++i) {
    Check(sources[i].Line >= 1 && (i == 0 || sources[i].Line > sources[i - 1].Line));
    Check(sources[i].HasStart || !sources[i].StartIsDate);
  }
  TvEventCollection events(nullptr);
  events.Append(read);
  const std::vector<TvEventProperties> again = ReadVCalendarText(WriteVCalendarText("", "", events));
  Check(again.size() == read.size());
  for (std::size_t i = 0; i < read.size(); ++i) {
    const TvEventProperties& a = read[i];
    const TvEventProperties& b = again[i];
    Check(DateTimeToVCalText(a.DTStart) == DateTimeToVCalText(b.DTStart));
    Check(DateTimeToVCalText(a.DTEnd) == DateTimeToVCalText(b.DTEnd));
    Check(a.Status == b.Status && a.Classification == b.Classification && a.Transp == b.Transp);
    Check(a.Priority == b.Priority && a.PercentComplete == b.PercentComplete && a.Duration == b.Duration);
    Check(a.Categories == b.Categories);
    Check(a.Summary == b.Summary && a.Location == b.Location && a.UID == b.UID && a.URL == b.URL);
    // The writer keeps a rule on its one line: line breaks become spaces.
    QString rule = a.Recurring;
    rule.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    Check(rule == b.Recurring);
    Check(a.RecurrenceID.has_value() == b.RecurrenceID.has_value());
    if (a.RecurrenceID) Check(DateTimeToVCalText(*a.RecurrenceID) == DateTimeToVCalText(*b.RecurrenceID));
    Check(a.ExDates.size() == b.ExDates.size());
    for (std::size_t x = 0; x < a.ExDates.size() && x < b.ExDates.size(); ++x) {
      Check(DateTimeToVCalText(a.ExDates[x].Value) == DateTimeToVCalText(b.ExDates[x].Value));
    }
    if (a.Description.isEmpty()) {
      Check(b.Description.isEmpty());
    } else {
      Check(b.Description == QStringList{a.Description.join(QStringLiteral("\r\n"))});
    }
  }
  return 0;
}
