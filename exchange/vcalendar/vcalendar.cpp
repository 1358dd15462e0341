#include "exchange/vcalendar/vcalendar.h"

#include <cstdint>

#include "exchange/vcalendar/vcal_file.h"
#include "exchange/vcalendar/vcal_reader.h"
#include "exchange/vcalendar/vcal_writer.h"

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
  m_events.Append(ReadVCalendarText(ReadVCalFile(fileName)));
}

void TvCalendarMy::SaveToFile(const QString& fileName) const {
  WriteVCalFile(fileName, WriteVCalendarText(ProdID, TimeZone, m_events));
}

}  // namespace zelvane
