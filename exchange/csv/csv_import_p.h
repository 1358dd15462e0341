// exchange/csv/csv_import_p.h
// What the CSV import's run (csv_import.cpp) shares with the code that turns
// one record into an item (csv_import_items.cpp) or a contact row
// (csv_import_contacts.cpp). See csv_import.h for the rules.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

#include "exchange/csv/csv_error.h"
#include "exchange/csv/csv_field_links.h"

namespace vsx {
class TVSXQuery;
}

namespace zelvane {

class TAppointment;
class TAppointmentList;

// A new to-do task (mode 0) or scheduled item (mode 1) for `owner` (not
// added to it), with the record's linked fields applied; `parentRef` gets
// its "Subtask Of" number (0 when none). Not saved. The captions of fields
// whose text was cut to fit (a category or assignee name longer than its
// column) are added to `cut`.
std::unique_ptr<TAppointment> MakeImportedItem(TCsvImportMode mode, const QStringList& fields,
                                               const std::vector<TCsvFieldLink>& links, TAppointmentList& owner,
                                               std::int32_t& parentRef, QStringList& cut);

// Locates, edits or appends, fills and posts the record's contact row; an
// error while the fields are set comes with the record's `line`. The
// captions of fields whose text was longer than its column are added to
// `cut`, those of 8-bit columns that could not keep every character (a
// Cyrillic e-mail address) to `narrowed`.
void ImportContactRecord(const QStringList& fields, const std::vector<TCsvFieldLink>& links,
                         vsx::TVSXQuery& contacts, qsizetype line, QStringList& cut, QStringList& narrowed);

// The error that ends an import at a record: its message followed by
// " (Line n)".
ECsvError RecordError(const std::exception& error, qsizetype line);
ECsvError RecordError(const QString& message, qsizetype line);

// Runs `apply`; an error it raises comes back as RecordError for `line`.
template <class Apply>
void AtLine(qsizetype line, Apply apply) {
  try {
    apply();
  } catch (const std::exception& error) {
    throw RecordError(error, line);
  }
}

// The first working time of a day, as the planners start it ("BeginTime"
// half hours), and the schedule's time resolution in minutes.
double DayBeginTime();
std::int32_t TimeResolution();

}  // namespace zelvane
