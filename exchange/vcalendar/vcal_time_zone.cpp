/*
 * Turns a time zone name into a QTimeZone and uses it to move a written wall-clock time into this
 * machine's zone. ZoneTimeToLocal asks FindVCalTimeZone, which tries ByName on the whole name and
 * then on its trailing path parts. A name that none of them knows comes back as nullopt, so
 * callers must test the result.
 */
#include "exchange/vcalendar/vcal_time_zone.h"

#include <QByteArray>
#include <QDateTime>

namespace zelvane {
namespace {

std::optional<QTimeZone> ByName(const QByteArray& name) {
  if (name.isEmpty()) return std::nullopt;
  if (QTimeZone::isTimeZoneIdAvailable(name)) return QTimeZone(name);
  const QByteArray iana = QTimeZone::windowsIdToDefaultIanaId(name);
  if (!iana.isEmpty() && QTimeZone::isTimeZoneIdAvailable(iana)) return QTimeZone(iana);
  return std::nullopt;
}

}  // namespace

std::optional<QTimeZone> FindVCalTimeZone(std::string_view tzid) {
  const QByteArray name(tzid.data(), static_cast<qsizetype>(tzid.size()));
  if (std::optional<QTimeZone> zone = ByName(name.trimmed())) return zone;
  // An IANA name at the end of a path: try the last two parts, then three.
  const QList<QByteArray> parts = name.trimmed().split('/');
  // The strict bound leaves out the full path, already tried above.
  // "/mozilla.org/20070129_1/Europe/Berlin" splits into five parts, the first empty, and two of
  // them give "Europe/Berlin"; three serve names such as "America/Argentina/Buenos_Aires".
  for (qsizetype take = 2; take <= 3 && take < parts.size(); ++take) {
    if (std::optional<QTimeZone> zone = ByName(parts.mid(parts.size() - take).join('/'))) return zone;
  }
  return std::nullopt;
}

std::optional<platform::TDateTime> ZoneTimeToLocal(platform::TDateTime written, std::string_view tzid) {
  const std::optional<QTimeZone> zone = FindVCalTimeZone(tzid);
  if (!zone) return std::nullopt;
  platform::DateParts date{};
  platform::TimeParts time{};
  platform::DecodeDateTime(written, date, time);
  const QDateTime there(QDate(date.year, date.month, date.day), QTime(time.hour, time.minute, time.second), *zone);
  const QDateTime here = there.toLocalTime();
  // Milliseconds are dropped: the result is exact to the second.
  return platform::ComposeDateTime(
      platform::EncodeDate(here.date().year(), here.date().month(), here.date().day()),
      platform::EncodeTime(here.time().hour(), here.time().minute(), here.time().second(), 0));
}

}  // namespace zelvane
