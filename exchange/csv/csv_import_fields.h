// exchange/csv/csv_import_fields.h
// The internal fields of the CSV import, by mode, as data: what the field-link
// dialog lists (in this order; links name a field by its position) and what
// each field sets. Captions are the texts of the dialog's text table
// "siLangLinked_frmImportCSV" (ImportCsvTexts), except the fixed "TaskOrder"
// and "UID"; with the English texts they are exactly the column names the
// CSV export writes, so "Auto-connect" links an export's columns.
//
// Mode 0 (to-do tasks) and 1 (scheduled items) set a TCsvItemTarget of the
// new item; mode 2 (contacts) sets a column of table TContact, of the kind
// its TCsvColumnKind says.
// Threads: user-interface thread (captions follow the language).
#pragma once

#include <QString>
#include <cstdint>
#include <span>

namespace zelvane {

class TLocalizedTexts;

enum class TCsvImportMode : std::uint8_t { Todo = 0, Scheduled = 1, Contacts = 2 };

enum class TCsvItemTarget : std::uint8_t {
  None,
  Description,
  TaskOrder,
  Priority,
  Created,
  Color,
  ByDay,
  Completed,
  CompletedDate,
  Duration,
  ReminderOnOff,
  ReminderDate,
  ReminderTime,
  RecurringString,
  Categories,
  Assignees,
  AlwaysVisible,
  Status,
  SubtaskOf,
  Notes,
  BeginDate,
  BeginTime,
  EndDate,
  EndTime,
};

// Unicode text, Windows-1252 text, a date, a Boolean, or notes (Unicode
// text stored as notes lines, exchange/notes/notes_text.h).
enum class TCsvColumnKind : std::uint8_t { WideText, AnsiText, Date, Boolean, Notes };

struct TCsvInternalField {
  int ids;                   // the caption's text number, or -1 for fixedCaption
  const char* fixedCaption;  // the caption when ids is -1
  TCsvItemTarget target;     // modes 0 and 1
  const char* column;        // mode 2: the TContact column
  TCsvColumnKind kind;       // mode 2
};

std::span<const TCsvInternalField> CsvInternalFields(TCsvImportMode mode);
QString CsvInternalFieldCaption(const TCsvInternalField& field);
// The dialog's caption for the mode (IDS_1, IDS_11, IDS_22).
QString CsvImportCaption(TCsvImportMode mode);
// The position of the field with that target or column in the mode's list;
// -1 when it has none.
int CsvInternalFieldIndex(TCsvImportMode mode, TCsvItemTarget target);
int CsvInternalFieldIndex(TCsvImportMode mode, const char* column);

// The text table of the import dialog: its captions, hints and the texts
// IDS_0 to IDS_55 (the advice, the captions, the progress window's texts).
TLocalizedTexts& ImportCsvTexts();

}  // namespace zelvane
