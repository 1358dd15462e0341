/*
 * Writes the appointments of a period to a calendar file and tells the user how many there were.
 * Each selected item fills a new event of an in-memory calendar, which is then saved in one go.
 */
#include "exchange/calendar/calendar_export.h"

#include <memory>

#include "data/items/appointment.h"
#include "data/items/appointment_list.h"
#include "exchange/calendar/event_mapping.h"
#include "exchange/exchange_host.h"
#include "exchange/exchange_texts.h"
#include "exchange/vcalendar/vcalendar.h"

namespace zelvane {

int ExportCalendarFile(const QString& fileName, const TAppointmentList& appointments, double from, double to) {
  TvCalendarMy calendar(nullptr);
  calendar.ProdID = QString::fromLatin1(kCalendarProdID);
  const std::unique_ptr<TAppointmentList> items = appointments.ItemsBetween(false, from, to);
  for (TAppointment* item : *items) ItemToEvent(*item, calendar.vEvents().Add());
  calendar.SaveToFile(fileName);
  // Comes after the save, so an exception there leaves no message of success; an empty period
  // still writes a file.
  ExchangeHost().ShowInformation(CalendarExportMessage(items->Count()));
  return items->Count();
}

QString CalendarExportMessage(int count) {
  return count == 0 ? MainWindowExchangeText(504) : QString::number(count) + MainWindowExchangeText(503);
}

}  // namespace zelvane
