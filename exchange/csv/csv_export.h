// exchange/csv/csv_export.h
// The four CSV exports: every to-do task, every scheduled item, both in one
// file with their links, and every contact.
//
// File format: UTF-16 little-endian with the byte-order mark FF FE; every
// line, the last too, ends with CR LF; line 1 names the columns, each line
// after it is one record (notes keep their line breaks, so a record may span
// lines); every value is in double quotes with its double quotes doubled,
// values are joined by commas without spaces (csv_fields.h). Column names
// are the main window's texts (exchange_texts.h) but the fixed "ID", "UID"
// and "TaskOrder"; values are written as csv_values.h says.
//
//  * Todo: the tasks of `appointments` in list order; "ID" numbers them from
//    1 and "Subtask Of" names the parent's number (empty at the top level).
//  * Scheduled: the scheduled items in list order.
//  * Combined: every item in list order; "ID", "Subtask Of" and "Linked To"
//    are positions in the list counting from 1; a column that does not apply
//    to a row's kind is empty.
//  * Contacts: every row of the data module's contact query, in its order
//    (read through a copy of the query, so the main window's current contact
//    does not move).
// Values come through the item model (rolled-up values of parent tasks, the
// next occurrence of a recurring task, a linked item's notes from its task).
// Notes are their plain text, the line break after the last line left out.
// A duration of a day or more is written as its whole minutes, so no day is
// lost; shorter ones as a time of day.
//
// CsvExportLines gives the lines (header first); ExportCsvFile writes them
// through a temporary file beside the target that is renamed over it
// (exchange/files/exchange_file.h), then has the host show IDS_436
// "Exporting finished.", and gives the number of records. The question
// before an export (IDS_434, notes lose their formatting) and the save dialog
// are the command's.
// Errors: platform::EOSError when the file cannot be written (the target is
// then left as it was); the engine's errors for the contact query.
// Threads: user-interface thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

namespace zelvane {

class TAppointmentList;

enum class TCsvExportKind : std::uint8_t { Todo, Scheduled, Combined, Contacts };

QStringList CsvExportLines(TCsvExportKind kind, TAppointmentList& appointments);
int ExportCsvFile(TCsvExportKind kind, const QString& fileName, TAppointmentList& appointments);

}  // namespace zelvane
