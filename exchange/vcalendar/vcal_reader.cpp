#include "exchange/vcalendar/vcal_reader.h"

#include <QSet>
#include <QStringDecoder>
#include <QStringList>
#include <cmath>
#include <algorithm>
#include <optional>

#include "exchange/vcalendar/vcal_charset.h"
#include "exchange/vcalendar/vcal_date_time.h"
#include "exchange/vcalendar/vcal_error.h"
#include "exchange/vcalendar/vcal_line_text.h"
#include "exchange/vcalendar/vcal_lines.h"
#include "exchange/vcalendar/vcal_property.h"
#include "exchange/vcalendar/vcal_time_zone.h"
#include "platform/format.h"
#include "platform/integer_text.h"

namespace zelvane {
namespace {

// A text value as the file holds it, decoded once the whole file has been
// seen (whether undeclared texts are UTF-8 depends on all of them).
struct RawText {
  std::string bytes;
  VCalCharset charset = VCalCharset::Undeclared;
  bool icalendarEscaped = false;
};

// A time whose reading waits for the end of the file: an EXDATE or
// RECURRENCE-ID of a series that starts on a date alone means that date, in
// whatever zone it was written, so it is read once the event's DTSTART is
// known (which may come after it).
struct RawTime {
  std::string value;
  VCalPropertyHead head;
  int line = 0;
};

struct RawEvent {
  TvEventProperties properties;
  RawText summary, location, url, uid, recurring;
  std::vector<RawText> description, resources;
  bool startIsDate = false;
  TvEventSource source;
  std::optional<RawTime> recurrenceId;
  std::vector<RawTime> exDates;
};

enum class Property {
  None,
  DTStart,
  DTEnd,
  Status,
  Priority,
  Summary,
  Transp,
  Description,
  URL,
  UID,
  Location,
  Class,
  Categories,
  Resources,
  Duration,
  PercentComplete,
  RRule,
  RecurrenceID,
  ExDate,
};

struct NamedProperty {
  const char* name;
  Property property;
};

// In the order the tests are made; SUMMARY and DESCRIPTION continuations are
// tested in their places by Classify.
constexpr NamedProperty kProperties[] = {
    {"DTSTART", Property::DTStart},
    {"DTEND", Property::DTEnd},
    {"STATUS", Property::Status},
    {"PRIORITY", Property::Priority},
    {"SUMMARY", Property::Summary},
    {"TRANSP", Property::Transp},
    {"DESCRIPTION", Property::Description},
    {"URL", Property::URL},
    {"UID", Property::UID},
    {"LOCATION", Property::Location},
    {"CLASS", Property::Class},
    {"CATEGORIES", Property::Categories},
    {"RESOURCES", Property::Resources},
    {"DURATION", Property::Duration},
    {"PERCENT-COMPLETE", Property::PercentComplete},
    {"RRULE", Property::RRule},
    {"RECURRENCE-ID", Property::RecurrenceID},
    {"EXDATE", Property::ExDate},
};

struct Classified {
  Property property = Property::None;
  bool continues = false;  // a continuation of the SUMMARY or DESCRIPTION before it
};

int WholeNumber(std::string_view value) {
  int number = 0;
  return platform::TryStrToInt(TrimBlanks(value), number) ? number : 0;
}

// UTF-16 text (by its byte-order mark) as UTF-8 with the UTF-8 mark, so
// that undeclared texts read as UTF-8; nothing for any other text.
std::optional<std::string> Utf16AsUtf8(std::string_view bytes) {
  if (bytes.size() < 2) return std::nullopt;
  const auto first = static_cast<unsigned char>(bytes[0]);
  const auto second = static_cast<unsigned char>(bytes[1]);
  const bool little = first == 0xFF && second == 0xFE;
  if (!little && !(first == 0xFE && second == 0xFF)) return std::nullopt;
  auto decode = QStringDecoder(little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
  const QString text = decode(QByteArrayView(bytes.data() + 2, static_cast<qsizetype>(bytes.size() - 2)));
  return "\xEF\xBB\xBF" + text.toStdString();
}

std::string Shortened(std::string_view text) {
  constexpr std::size_t kShown = 40;
  return text.size() <= kShown ? std::string(text) : std::string(text.substr(0, kShown)) + "...";
}

// A line that opens or closes a component ("BEGIN:VALARM", "end : vevent"):
// never the continuation of a text.
bool IsStructureLine(std::string_view line) {
  if (StartsWithBlank(line)) return false;
  const std::string compact = AsciiUpperCase(RemoveBlanks(line));
  return compact.rfind("BEGIN:", 0) == 0 || compact.rfind("END:", 0) == 0;
}

class Reader {
 public:
  Reader(std::string_view bytes, QStringList* log) : m_log(log) {
    if (bytes.size() > kMaxVCalFileSize) {
      throw EVCalendarError(platform::Format("The calendar file is larger than %d MB and is not read",
                                             {static_cast<int>(kMaxVCalFileSize / (1024 * 1024))}));
    }
    // Some programs save calendars as UTF-16 with a byte-order mark; the
    // rest of the reader works on bytes, so such text becomes UTF-8 first.
    if (std::optional<std::string> utf8 = Utf16AsUtf8(bytes)) {
      m_converted = std::move(*utf8);
      bytes = m_converted;
    }
    VCalLines split = SplitVCalLines(bytes);
    m_byteOrderMark = split.utf8ByteOrderMark;
    m_icalendar = IsICalendarText(split.lines);
    m_lines = m_icalendar ? UnfoldICalendarLines(split.lines) : NumberVCalLines(split.lines);
  }

  std::vector<TvEventProperties> Run() {
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
      std::string line = m_lines[i].text;
      const int number = m_lines[i].number;
      // A soft line break at the end of a text never reaches into the next
      // component: a writer that ends its last line with "=" means no more.
      const bool afterSoftBreak = m_softBreak && !IsStructureLine(line);
      const bool continuation = StartsWithBlank(line) || afterSoftBreak;
      if (!m_icalendar && !continuation && !HasPropertyName(line, "SUMMARY") &&
          !HasPropertyName(line, "DESCRIPTION")) {
        while (i + 1 < m_lines.size() && StartsWithBlank(m_lines[i + 1].text)) {
          line.append(TrimLeftBlanks(m_lines[++i].text));
        }
      }
      m_softBreak = false;
      if (!StartsWithBlank(line) && Structure(line, number, continuation)) continue;
      if (m_current < 0 || m_nested > 0) continue;
      Handle(line, number, continuation, afterSoftBreak);
    }
    return Finish();
  }

  // Where each event came from, in the order Run returned them.
  const std::vector<TvEventSource>& Sources() const { return m_sources; }

 private:
  // Event boundaries and components nested in an event; true when the line
  // was one of them.
  bool Structure(std::string_view line, int number, bool continuation) {
    const std::string compact = AsciiUpperCase(RemoveBlanks(line));
    if (m_current < 0 && !continuation && compact.rfind("BEGIN:VTODO", 0) == 0) {
      if (m_skippedTodos++ == 0) m_firstTodoLine = number;
      return true;
    }
    if (compact.rfind("BEGIN:VEVENT", 0) == 0) {
      if (static_cast<int>(m_events.size()) >= kMaxVCalEvents) {
        throw EVCalendarError(platform::Format("The calendar file holds more than %d events and is not read",
                                               {kMaxVCalEvents}));
      }
      m_events.emplace_back();
      m_events.back().source.Line = number;
      m_events.back().source.Ended = false;
      m_current = static_cast<int>(m_events.size()) - 1;
      m_nested = 0;
      return true;
    }
    if (compact.rfind("END:VEVENT", 0) == 0) {
      if (m_current >= 0) m_events[static_cast<std::size_t>(m_current)].source.Ended = true;
      m_current = -1;
      m_nested = 0;
      return true;
    }
    if (m_current < 0 || continuation) return false;
    if (compact.rfind("BEGIN:", 0) == 0) {
      ++m_nested;
      return true;
    }
    if (m_nested > 0 && compact.rfind("END:", 0) == 0) {
      --m_nested;
      return true;
    }
    return false;
  }

  Classified Classify(std::string_view line, bool continuation) const {
    for (const NamedProperty& candidate : kProperties) {
      if (HasPropertyName(line, candidate.name)) return {candidate.property, false};
      if (candidate.property == Property::Summary && continuation && m_last == Property::Summary) {
        return {Property::Summary, true};
      }
      if (candidate.property == Property::Description && continuation && m_last == Property::Description) {
        return {Property::Description, true};
      }
    }
    return {};
  }

  // Text as written decoded: quoted-printable values fully, other vCalendar
  // text in the narrow form, other iCalendar text not at all.
  std::string Decode(std::string_view text, bool quotedPrintable) const {
    if (quotedPrintable) return DecodeQuotedPrintableFully(text);
    return m_icalendar ? std::string(text) : DecodeQuotedPrintable(text);
  }

  void Handle(std::string line, int number, bool continuation, bool afterSoftBreak) {
    const Classified kind = Classify(line, continuation);
    if (kind.property == Property::None) return;
    RawEvent& event = m_events[static_cast<std::size_t>(m_current)];
    const VCalPropertyHead head = kind.continues ? m_openHead : ReadPropertyHead(line);
    const bool textLine = kind.property == Property::Summary || kind.property == Property::Description;
    // A soft line break is the literal "=" that ends a quoted-printable line
    // as written; an encoded "=3D" at the end is text, and so is an "=" at
    // the end of a value that is not quoted-printable ("SUMMARY:1+1=").
    if (textLine && head.quotedPrintable && LastChar(line) == '=') {
      m_softBreak = true;
      line.pop_back();
    }
    // A continuation's leading blanks are the fold's, not the text's: they go
    // before decoding, so that blanks the writer encoded ("=20") stay.
    if (kind.continues) line.erase(0, line.size() - TrimLeftBlanks(line).size());
    // The value is decoded after its leading blanks go, for the same reason;
    // the parameters before it are never decoded.
    const std::size_t colon = kind.continues ? std::string::npos : ValueColon(line);
    const std::string value = colon == std::string::npos
                                  ? std::string()
                                  : Decode(TrimLeftBlanks(line.substr(colon + 1)), head.quotedPrintable);
    // A text value keeps its leading blanks: they are the text's.
    const std::string textValue =
        colon == std::string::npos ? std::string() : Decode(line.substr(colon + 1), head.quotedPrintable);
    const std::string decoded =
        kind.continues || colon == std::string::npos
            ? Decode(line, head.quotedPrintable)
            : line.substr(0, colon + 1) + Decode(line.substr(colon + 1), head.quotedPrintable);
    auto text = [&](std::string_view bytes, bool escaped) {
      return RawText{std::string(bytes), head.charset, escaped && m_icalendar};
    };
    m_last = kind.property;
    switch (kind.property) {
      case Property::DTStart:
        event.properties.DTStart = DateTime(value, number, head);
        event.startIsDate = head.valueDate || VCalTextIsDate(value);
        event.source.HasStart = true;
        event.source.StartIsDate = event.startIsDate;
        break;
      case Property::DTEnd:
        event.properties.DTEnd = DateTime(value, number, head);
        event.source.HasEnd = true;
        break;
      case Property::Status:
        event.properties.Status = TextToEventStatus(TrimBlanks(value));
        break;
      case Property::Priority:
        event.properties.Priority = WholeNumber(value);
        break;
      case Property::Summary:
        if (kind.continues && afterSoftBreak && head.quotedPrintable) {
          // Quoted-printable's soft line break joins its lines as they are.
          event.summary.bytes.append(decoded);
        } else if (kind.continues) {
          event.summary.bytes.append(" ").append(TrimBlanks(decoded));
        } else {
          m_openHead = head;
          event.summary = text(textValue, true);
        }
        break;
      case Property::Transp:
        event.properties.Transp = TextToEventTransp(value);
        break;
      case Property::Description:
        if (kind.continues && !event.description.empty()) {
          event.description.back().bytes.append(decoded);
        } else {
          if (!kind.continues) m_openHead = head;
          AddEntry(event.description, text(kind.continues ? decoded : textValue, true));
        }
        break;
      case Property::URL:
        event.url = text(textValue, false);
        break;
      case Property::UID:
        event.uid = text(textValue, false);
        break;
      case Property::Location:
        event.location = text(textValue, true);
        break;
      case Property::Class:
        event.properties.Classification = TextToEventClass(TrimBlanks(value));
        break;
      case Property::Categories:
        event.properties.Categories = TextToEventCategories(value);
        break;
      case Property::Resources:
        AddResources(event.resources, textValue, head.charset);
        break;
      case Property::Duration:
        event.properties.Duration = VCalTextToDuration(value);
        event.source.HasEnd = true;
        break;
      case Property::PercentComplete:
        event.properties.PercentComplete = WholeNumber(value);
        break;
      case Property::RRule: {
        // The rule without the line's parameters: an encoding that carried
        // it is no part of the rule. Blanks or line breaks it decoded to at
        // its start are no part of it either (a writer's line would lose
        // them, so the rule would not read back the same).
        const std::size_t start = value.find_first_not_of(" \t\r\n");
        event.recurring = text("RRULE:" + (start == std::string::npos ? std::string() : value.substr(start)), false);
        break;
      }
      case Property::RecurrenceID:
        event.recurrenceId = RawTime{value, head, number};
        break;
      case Property::ExDate:
        AddExDates(event.exDates, value, head, number);
        break;
      case Property::None:
        break;
    }
  }

  static platform::TDateTime Written(std::string_view value, int number) {
    try {
      return VCalTextToDateTime(value);
    } catch (const platform::EConvertError&) {
      throw platform::EConvertError(platform::Format(
          "Line %d of the calendar file holds no valid date and time: \"%s\"", {number, Shortened(value)}));
    }
  }

  // A date-time as this machine's local time: a UTC time ("Z") and one of a
  // named zone are moved to it; a date alone, a time without a zone, and a
  // time of a zone nobody knows are taken as written (the last one said so
  // in the log, once per zone).
  platform::TDateTime DateTime(std::string_view value, int number, const VCalPropertyHead& head) {
    const platform::TDateTime written = Written(value, number);
    if (head.tzid.empty() || head.valueDate || VCalTextIsDate(value) || VCalTextIsUtc(value)) return written;
    if (const std::optional<platform::TDateTime> local = ZoneTimeToLocal(written, head.tzid)) return *local;
    const QString zone = QString::fromStdString(head.tzid);
    if (m_log != nullptr && !m_unknownZones.contains(zone)) {
      m_unknownZones.insert(zone);
      m_log->append(QStringLiteral("Time zone \"%1\" is unknown; its times are taken as written").arg(zone));
    }
    return written;
  }

  // An EXDATE or RECURRENCE-ID time: of a series starting on a date alone,
  // the date as written (a whole day); else as any date-time.
  TvExDate ResolveTime(const RawTime& raw, bool startIsDate) {
    if (startIsDate || raw.head.valueDate || VCalTextIsDate(raw.value)) {
      return {std::trunc(Written(raw.value, raw.line)), true};
    }
    return {DateTime(raw.value, raw.line, raw.head), false};
  }

  void AddExDates(std::vector<RawTime>& list, std::string_view value, const VCalPropertyHead& head, int number) {
    std::size_t start = 0;
    while (start <= value.size()) {
      std::size_t stop = value.find_first_of(",;", start);
      if (stop == std::string_view::npos) stop = value.size();
      const std::string_view piece = TrimBlanks(value.substr(start, stop - start));
      if (!piece.empty()) {
        if (++m_entries > kMaxVCalEntries) ThrowTooManyEntries();
        list.push_back({std::string(piece), head, number});
      }
      start = stop + 1;
    }
  }

  [[noreturn]] static void ThrowTooManyEntries() {
    throw EVCalendarError(platform::Format(
        "The calendar file holds more than %d description and resource entries and is not read",
        {kMaxVCalEntries}));
  }

  void AddEntry(std::vector<RawText>& list, RawText entry) {
    if (++m_entries > kMaxVCalEntries) ThrowTooManyEntries();
    list.push_back(std::move(entry));
  }

  void AddResources(std::vector<RawText>& list, std::string_view value, VCalCharset charset) {
    if (m_icalendar) {
      for (std::string& piece : SplitICalendarList(value, ','))
        AddEntry(list, {std::move(piece), charset, false});
      return;
    }
    std::size_t start = 0;
    for (std::size_t semicolon = value.find(';'); semicolon != std::string_view::npos;
         semicolon = value.find(';', start)) {
      AddEntry(list, {std::string(value.substr(start, semicolon - start)), charset, false});
      start = semicolon + 1;
    }
    if (start < value.size()) AddEntry(list, {std::string(value.substr(start)), charset, false});
  }

  std::vector<TvEventProperties> Finish() {
    bool undeclaredUtf8 = true;
    ForEachText([&](const RawText& t) {
      if (undeclaredUtf8 && t.charset == VCalCharset::Undeclared) undeclaredUtf8 = IsValidUtf8(t.bytes);
    });
    const bool fileUtf8 = m_byteOrderMark || undeclaredUtf8;
    auto decode = [fileUtf8](const RawText& t) {
      const bool utf8 = t.charset == VCalCharset::Utf8 || (t.charset == VCalCharset::Undeclared && fileUtf8);
      return DecodeVCalText(t.icalendarEscaped ? UnescapeICalendarText(t.bytes) : t.bytes, utf8);
    };
    std::vector<TvEventProperties> result;
    result.reserve(m_events.size());
    for (RawEvent& event : m_events) {
      TvEventProperties& p = event.properties;
      p.Summary = decode(event.summary);
      p.Location = decode(event.location);
      p.URL = decode(event.url);
      p.UID = decode(event.uid);
      p.Recurring = decode(event.recurring);
      for (const RawText& entry : event.description) p.Description.append(decode(entry));
      for (const RawText& entry : event.resources) p.Resources.append(decode(entry));
      if (event.recurrenceId) p.RecurrenceID = ResolveTime(*event.recurrenceId, event.startIsDate).Value;
      for (const RawTime& raw : event.exDates) p.ExDates.push_back(ResolveTime(raw, event.startIsDate));
      result.push_back(std::move(p));
      m_sources.push_back(event.source);
    }
    if (m_skippedTodos > 0 && m_log != nullptr) {
      m_log->append(QString::fromStdString(platform::Format(
          "%d %s not read (the first on line %d): only events are",
          {m_skippedTodos, std::string(m_skippedTodos == 1 ? "to-do (VTODO) was" : "to-dos (VTODO) were"),
           m_firstTodoLine})));
    }
    return result;
  }

  template <typename F>
  void ForEachText(F f) const {
    for (const RawEvent& event : m_events) {
      for (const RawText* t : {&event.summary, &event.location, &event.url, &event.uid, &event.recurring})
        f(*t);
      std::for_each(event.description.begin(), event.description.end(), f);
      std::for_each(event.resources.begin(), event.resources.end(), f);
    }
  }

  QStringList* m_log;
  std::string m_converted;  // the file's text as UTF-8, when it was UTF-16
  std::vector<TvEventSource> m_sources;
  int m_skippedTodos = 0;
  int m_firstTodoLine = 0;
  QSet<QString> m_unknownZones;
  std::vector<VCalLine> m_lines;
  bool m_icalendar = false;
  bool m_byteOrderMark = false;
  std::vector<RawEvent> m_events;
  int m_current = -1;  // index into m_events; -1 outside an event
  int m_nested = 0;    // depth of components inside the current event
  Property m_last = Property::None;
  bool m_softBreak = false;
  VCalPropertyHead m_openHead;  // the head of the property continuation lines belong to
  int m_entries = 0;
};

}  // namespace

std::vector<TvEventProperties> ReadVCalendarText(std::string_view bytes, QStringList* log,
                                                 std::vector<TvEventSource>* sources) {
  Reader reader(bytes, log);
  std::vector<TvEventProperties> events = reader.Run();
  if (sources != nullptr) *sources = reader.Sources();
  return events;
}

}  // namespace zelvane
