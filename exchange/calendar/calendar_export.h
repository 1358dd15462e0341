// exchange/calendar/calendar_export.h
// ExportCalendarFile: the scheduled items of `appointments` that occur
// between two dates (TAppointmentList::ItemsBetween, tasks left out), in
// list order, as the events of a vCalendar 1.0 file (PRODID "Morrowtide
// Software Zelvane"; event_mapping.h), written even when none occurs (the
// calendar lines only). The host then shows IDS_504 "No tasks to export", or
// the count followed by IDS_503 " tasks exported". Gives the count.
// Errors: platform::EOSError when the file cannot be written (the old file,
// if any, is left whole; no count is reported); platform::EConvertError for
// a start outside the years 1-9999.
// Threads: user-interface thread only.
#pragma once

#include <QString>

namespace zelvane {

class TAppointmentList;

inline constexpr const char* kCalendarProdID = "Morrowtide Software Zelvane";

int ExportCalendarFile(const QString& fileName, const TAppointmentList& appointments, double from, double to);
QString CalendarExportMessage(int count);

}  // namespace zelvane
