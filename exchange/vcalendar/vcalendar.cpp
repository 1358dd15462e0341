/*
 * Connects a calendar object to files. Reading takes the whole file as bytes, has
 * ReadVCalendarText turn them into event properties, and appends those to the collection; ProdIDOf
 * then scans the same bytes again for the program that wrote them. Saving goes the other way
 * through WriteVCalendarText. Events and Sources run in parallel, so code that changes one has to
 * keep the other in step.
 */
#include "exchange/vcalendar/vcalendar.h"

#include <cstdint>

#include "exchange/files/exchange_file.h"
#include "exchange/vcalendar/vcal_error.h"
#include "exchange/vcalendar/vcal_reader.h"
#include "exchange/vcalendar/vcal_writer.h"
#include "platform/format.h"

namespace zelvane {

namespace {

// The value of the calendar's PRODID line (read as written, without
// unfolding: the organiser's own line is short), or empty.
QString ProdIDOf(const std::string& bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t end = bytes.find_first_of("\r\n", at);
    if (end == std::string::npos) end = bytes.size();
    const std::string_view line(bytes.data() + at, end - at);
    if (line.rfind("PRODID", 0) == 0) {
      const std::size_t colon = line.find(':');
      // Searching for the colon skips parameters, as in "PRODID;CHARSET=UTF-8:x", which gives "x".
      if (colon != std::string_view::npos) return QString::fromUtf8(line.substr(colon + 1)).trimmed();
    }
    // The search ends at the first event, so text inside events is not mistaken for the header
    // line and large files are not scanned through.
    if (line.rfind("BEGIN:VEVENT", 0) == 0) break;
    // Steps over one break character. CR LF therefore yields an extra empty line, which matches
    // neither test.
    at = end + 1;
  }
  return {};
}

}  // namespace

TvCalendarMy::TvCalendarMy(platform::TComponent* owner) : platform::TComponent(owner) {}

QString TvCalendarMy::Version() const {
  constexpr std::uint32_t kVersion = 16777216;
  QString text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    if (!text.isEmpty()) text += QLatin1Char('.');
    text += QString::number((kVersion >> shift) & 0xFF);
  }
  return text;
}

void TvCalendarMy::LoadFromFile(const QString& fileName) {
  // Cleared before reading, so a load that fails leaves the calendar empty, not with its former
  // events.
  m_events.Clear();
  Sources.clear();
  ReadFromFile(fileName);
}

void TvCalendarMy::ReadFromFile(const QString& fileName) {
  const std::optional<std::string> bytes = ReadWholeFile(fileName, kMaxVCalFileSize);
  if (!bytes) {
    throw EVCalendarError(platform::Format("The file \"%s\" is larger than %d MB and is not read as a calendar",
                                           {fileName.toStdString(), static_cast<int>(kMaxVCalFileSize / (1024 * 1024))}));
  }
  // The reader's errors name the line; the user also needs the file, which
  // may have been dropped on the window rather than chosen.
  const std::string inFile = "\"" + fileName.toStdString() + "\": ";
  // Collected apart and added only after the events are in, so a failed read leaves Sources
  // matching the collection.
  std::vector<TvEventSource> sources;
  try {
    m_events.Append(ReadVCalendarText(*bytes, &Log, &sources));
  } catch (const platform::EConvertError& error) {
    // Each type is raised again as itself, so callers can still tell a bad date from an exceeded
    // limit.
    throw platform::EConvertError(inFile + error.what());
  } catch (const EVCalendarError& error) {
    throw EVCalendarError(inFile + error.what());
  }
  Sources.insert(Sources.end(), sources.begin(), sources.end());
  ReadProdID = ProdIDOf(*bytes);
}

void TvCalendarMy::SaveToFile(const QString& fileName) const {
  // The text is complete before the file is touched: a date that cannot be written throws first
  // and leaves the old file alone.
  WriteFileReplacing(fileName, WriteVCalendarText(ProdID, TimeZone, m_events));
}

}  // namespace zelvane
