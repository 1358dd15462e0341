// exchange/csv/csv_import.h
// The CSV import: a comma-separated text file whose first line names its
// columns becomes new to-do tasks, new scheduled items, or new and updated
// contacts, through the links the user makes between the file's columns and
// the organiser's fields (csv_field_links.h, csv_import_fields.h).
//
// ImportCSVFile(mode, fileName, appointments) is the whole command, through
// the registered exchange host (exchange_host.h): the advice to back up
// first (IDS_0) and the backup dialog (whatever the user does there), then
// the file is read; a file without lines ends it (false); then the field-link
// dialog over TCsvFieldLinksModel, and on OK the run. True when the user
// chose OK (the run then went to its end, was cancelled, or failed with an
// exception that is passed on). With no host the dialog is cancelled.
//
// TCsvImport is the engine the command and the tests drive:
//  * LoadFile: the file read whole and decoded (exchange/files/
//    text_encoding.h), split into Lines (csv_fields.h). A file holding a NUL
//    character is no text (binary, or UTF-16 without its mark): ECsvError
//    naming the file and the line, before anything is read into the data.
//  * SetText: the lines; the header line decides the separator of every
//    record (CsvSeparatorOf: the comma, else a semicolon or a tab), unless a
//    line "sep=<c>" before it names one (as spreadsheets write).
//  * ExternalFieldNames: the fields of the first line.
//  * Run: every further record imported in one transaction of the data
//    module's database (DM->DB), under the host's progress window (IDS_34
//    "Import", IDS_35 "Importing...", one step per file line, with Cancel).
//    A line that is entirely empty is skipped. To-do tasks and scheduled items
//    are built through the item model for the owner list `appointments`
//    (apart from it while the run lasts) and saved into Q_Task; then each
//    task's "Subtask Of" number n (counting the imported records from 1; 0
//    names none) makes the n-th imported item its parent, and the items join
//    `appointments`, in record order, once the transaction is committed.
//    Contacts are located in Q_Contact (by UID when that field is linked, else
//    by the linked names, ignoring case), edited or appended and posted.
//    A name of a category or assignee that the user declines to add is not
//    asked again in the same run.
// Outcome: committed with a flush when the run went to its end; rolled back
// on Cancel (the record being read is finished first) and on any error, and
// then neither the data file nor `appointments` holds anything of the run
// (the data module's datasets are refreshed from the file). An error while a
// record's fields are applied is raised again as ECsvError with " (Line n)"
// added, n the file line on which the record begins (the header is line 1);
// so are a "Subtask Of" number that names no imported record or closes a
// cycle of parents, and numbers too large to hold. Errors of saving and
// posting pass unchanged. A text longer than its column (an item's
// description, a contact's name or address) is cut to fit, as the column
// would, and the run lists where (CutValues); so is a category or assignee
// name longer than the column that keeps it, cut before it is looked up, so
// that the next import finds it again instead of adding it twice. A
// contact's text that an 8-bit column cannot keep is listed too
// (NarrowedValues). ImportCSVFile puts the file's
// name in front of an ECsvError's text; after a run in which a double quote
// never closed it tells the user from which line on the file was read as one
// record, and after one that cut or narrowed values, which.
// Requires: DM set, its database connected.
// Threads: user-interface thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <utility>
#include <vector>

#include "exchange/csv/csv_field_links.h"

namespace zelvane {

class TAppointmentList;

// The largest CSV file the import reads.
inline constexpr std::int64_t kMaxCsvFileSize = 256LL * 1024 * 1024;

struct TCsvImportResult {
  int Records = 0;     // items made or contacts written
  int BlankLines = 0;  // entirely empty lines skipped
  bool Cancelled = false;
  // The line of a record whose double quote never closed, so that it took
  // every line to the end of the file; 0 when none did.
  qsizetype UnclosedQuoteLine = 0;
  // Values longer than their column holds, cut to fit: the record's line and
  // the field's caption, in file order.
  std::vector<std::pair<qsizetype, QString>> CutValues;
  // Values an 8-bit column (a contact's e-mail, web address, phone numbers,
  // ZIP) could not keep whole: characters outside Windows-1252 became "?".
  std::vector<std::pair<qsizetype, QString>> NarrowedValues;
};

class TCsvImport {
 public:
  explicit TCsvImport(TCsvImportMode mode) : m_mode(mode) {}

  TCsvImportMode Mode() const { return m_mode; }
  // Errors: platform::EOSError for a file that cannot be read, ECsvError for
  // one larger than kMaxCsvFileSize.
  void LoadFile(const QString& fileName);
  void SetText(const QString& text);
  const QStringList& Lines() const { return m_lines; }
  QStringList ExternalFieldNames() const;

  TCsvImportResult Run(const std::vector<TCsvFieldLink>& links, TAppointmentList& appointments);

 private:
  // The run from the progress window's opening to its closing.
  TCsvImportResult RunInTransaction(const std::vector<TCsvFieldLink>& links, TAppointmentList& appointments);

  TCsvImportMode m_mode;
  QStringList m_lines;
  QChar m_separator = QLatin1Char(',');
  qsizetype m_header = 0;  // the line of the column names
};

bool ImportCSVFile(TCsvImportMode mode, const QString& fileName, TAppointmentList& appointments);

}  // namespace zelvane
