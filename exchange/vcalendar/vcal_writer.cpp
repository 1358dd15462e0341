/*
 * Builds the whole calendar text in memory, one CR LF line at a time. WriteVCalendarText drives a
 * single Writer: the header lines, then Event for each event, then the closing line, and Take
 * hands the text over. Values that come from users go through TextProperty or the SUMMARY and
 * DESCRIPTION code, which choose the character set and the encoding. The order of the calls is the
 * order of the lines in the file.
 */
#include "exchange/vcalendar/vcal_writer.h"

#include <algorithm>

#include "exchange/vcalendar/vcal_charset.h"
#include "exchange/vcalendar/vcal_date_time.h"
#include "exchange/vcalendar/vcal_enums.h"
#include "exchange/vcalendar/vcal_line_text.h"

namespace zelvane {
namespace {

constexpr const char* kCharsetUtf8 = ";CHARSET=UTF-8";
constexpr const char* kQuotedPrintable = ";ENCODING=QUOTED-PRINTABLE";

class Writer {
 public:
  void Line(std::string_view text) {
    m_text.append(text);
    m_text.append("\r\n");
  }

  // NAME[;ENCODING=QUOTED-PRINTABLE][;CHARSET=UTF-8]:value, encoded only when
  // the value as it is would not read back the same.
  void TextProperty(std::string_view name, const QString& value) {
    const VCalBytes bytes = EncodeVCalText(value);
    // The second test runs the decoder as a trial: "a=3Db" would decode to "a=b", so it must be
    // encoded, while a URL holding "?x=1" can stay readable if decoding leaves it alone. Line
    // breaks need their own test because they would end the property early.
    const bool encode = bytes.bytes.find_first_of("\r\n") != std::string::npos ||
                        DecodeQuotedPrintable(bytes.bytes) != bytes.bytes;
    std::string line(name);
    if (encode) line += kQuotedPrintable;
    if (bytes.utf8) line += kCharsetUtf8;
    line += ':';
    line += encode ? EncodeQuotedPrintable(bytes.bytes) : bytes.bytes;
    Line(line);
  }

  void Event(const TvEvent& event) {
    Line("BEGIN:VEVENT");
    Line("DTSTART:" + DateTimeToVCalText(event.DTStart));
    Line("DTEND:" + DateTimeToVCalText(event.DTEnd));
    Line("PRIORITY:" + std::to_string(event.Priority));
    Line("STATUS:" + EventStatusToText(event.Status));
    Line("CLASS:" + EventClassToText(event.Classification));
    // The summary is quoted-printable encoded whether it needs it or not, so it does not go
    // through TextProperty, which would add the ENCODING parameter.
    const VCalBytes summary = EncodeVCalText(event.Summary);
    Line(std::string("SUMMARY") + (summary.utf8 ? kCharsetUtf8 : "") + ":" +
         EncodeQuotedPrintable(summary.bytes));
    Line("TRANSP:" + EventTranspToText(event.Transp));
    Line("DURATION:" + DurationToVCalText(event.Duration));
    Line("PERCENT-COMPLETE:" + std::to_string(event.PercentComplete));
    if (!event.Recurring.isEmpty()) Recurrence(event.Recurring);
    if (!event.ExDates.empty()) ExDates(event.ExDates);
    if (!event.UID.isEmpty()) TextProperty("UID", event.UID);
    if (event.RecurrenceID) Line("RECURRENCE-ID:" + DateTimeToVCalText(*event.RecurrenceID));
    if (!event.URL.isEmpty()) TextProperty("URL", event.URL);
    if (!event.Location.isEmpty()) TextProperty("LOCATION", event.Location);
    if (!event.Categories.Empty()) Line("CATEGORIES:" + EventCategoriesToText(event.Categories));
    // The entries are joined before encoding, so one character set and one encoding decision cover
    // the whole list.
    if (!event.Resources.isEmpty()) TextProperty("RESOURCES", event.Resources.join(QLatin1Char(';')));
    if (!event.Description.isEmpty()) Description(event.Description);
    Line("END:VEVENT");
  }

  // Moves the text out, so this must be the last call on a Writer.
  std::string Take() { return std::move(m_text); }

 private:
  // The recurrence line as it is, its value written as any text property so
  // that it reads back the same.
  void Recurrence(QString line) {
    // Done before the split, so that neither the name nor the value can start a new line. A CR LF
    // pair becomes two spaces.
    line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // The first colon ends the name, parameters included: "RRULE:FREQ=DAILY" gives "RRULE" and
    // "FREQ=DAILY". Later colons stay in the value.
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    if (colon < 0) {
      Line(EncodeVCalText(line).bytes);
      return;
    }
    TextProperty(line.left(colon).toStdString(), line.mid(colon + 1));
  }

  // One line for all of them: dates alone as such when every one is a date,
  // else every one as a date-time.
  void ExDates(const std::vector<TvExDate>& dates) {
    // VALUE=DATE applies to the whole line, so a single entry with a time turns the others into
    // date-times too.
    const bool datesOnly =
        std::all_of(dates.begin(), dates.end(), [](const TvExDate& d) { return d.DateOnly; });
    std::string line = datesOnly ? "EXDATE;VALUE=DATE:" : "EXDATE:";
    for (std::size_t i = 0; i < dates.size(); ++i) {
      if (i > 0) line += ';';
      line += datesOnly ? DateToVCalText(dates[i].Value) : DateTimeToVCalText(dates[i].Value);
    }
    Line(line);
  }

  void Description(const QStringList& lines) {
    // The CHARSET parameter stands on the first line but covers the continuation lines as well.
    // One entry that needs UTF-8 therefore switches all of them, even those that would fit
    // Windows-1252.
    bool utf8 = false;
    for (const QString& entry : lines) utf8 = utf8 || EncodeVCalText(entry).utf8;
    for (qsizetype i = 0; i < lines.size(); ++i) {
      const std::string bytes = utf8 ? lines[i].toStdString() : EncodeVCalText(lines[i]).bytes;
      std::string line =
          i == 0 ? std::string("DESCRIPTION") + kQuotedPrintable + (utf8 ? kCharsetUtf8 : "") + ":"
                 : std::string(" ");
      // Blanks are encoded after the quoted-printable step; the other way round, the "=" of "=20"
      // would itself be encoded. The entries "a" and "  b" give
      // "DESCRIPTION;ENCODING=QUOTED-PRINTABLE:a=0D=0A=" and then " =20=20b", where the first
      // space only marks the continuation.
      line += EncodeLeadingBlanks(EncodeQuotedPrintable(bytes));
      if (i + 1 < lines.size()) line += "=0D=0A=";
      Line(line);
    }
  }

  static std::string EncodeLeadingBlanks(const std::string& encoded) {
    std::string result;
    std::size_t i = 0;
    // Stops at the first character that is not blank, so spaces inside the text stay as they are.
    for (; i < encoded.size() && IsBlank(encoded[i]); ++i) result += encoded[i] == ' ' ? "=20" : "=09";
    result.append(encoded, i);
    return result;
  }

  std::string m_text;
};

}  // namespace

std::string WriteVCalendarText(const QString& prodId, const QString& timeZone,
                               const TvEventCollection& events) {
  Writer writer;
  writer.Line("BEGIN:VCALENDAR");
  if (!prodId.isEmpty()) writer.TextProperty("PRODID", prodId);
  if (!timeZone.isEmpty()) writer.TextProperty("TZ", timeZone);
  writer.Line("VERSION:1.0");
  // A date that cannot be converted throws out of here, and the caller then gets no text at all
  // rather than a partial calendar.
  for (int i = 0; i < events.Count(); ++i) writer.Event(events.Items(i));
  writer.Line("END:VCALENDAR");
  return writer.Take();
}

}  // namespace zelvane
