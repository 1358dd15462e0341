#include "exchange/vcalendar/vcalendar.h"

#include <cstdint>

#include "exchange/files/exchange_file.h"
#include "exchange/vcalendar/vcal_error.h"
#include "exchange/vcalendar/vcal_reader.h"
#include "exchange/vcalendar/vcal_writer.h"
#include "platform/format.h"

namespace zelvane {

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
  std::vector<TvEventSource> sources;
  try {
    m_events.Append(ReadVCalendarText(*bytes, &Log, &sources));
  } catch (const platform::EConvertError& error) {
    throw platform::EConvertError(inFile + error.what());
  } catch (const EVCalendarError& error) {
    throw EVCalendarError(inFile + error.what());
  }
  Sources.insert(Sources.end(), sources.begin(), sources.end());
}

void TvCalendarMy::SaveToFile(const QString& fileName) const {
  WriteFileReplacing(fileName, WriteVCalendarText(ProdID, TimeZone, m_events));
}

}  // namespace zelvane
