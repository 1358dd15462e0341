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
  ReadFromFile(fileName);
}

void TvCalendarMy::ReadFromFile(const QString& fileName) {
  const std::optional<std::string> bytes = ReadWholeFile(fileName, kMaxVCalFileSize);
  if (!bytes) {
    throw EVCalendarError(platform::Format("The file \"%s\" is larger than %d MB and is not read as a calendar",
                                           {fileName.toStdString(), static_cast<int>(kMaxVCalFileSize / (1024 * 1024))}));
  }
  m_events.Append(ReadVCalendarText(*bytes, &Log));
}

void TvCalendarMy::SaveToFile(const QString& fileName) const {
  WriteFileReplacing(fileName, WriteVCalendarText(ProdID, TimeZone, m_events));
}

}  // namespace zelvane
