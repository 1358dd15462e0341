/*
 * Holds the fixed tables that say which fields a CSV record can fill in each import mode, and the
 * lookups over them. A mode picks one table; a link's number is an index into it, and the entry
 * found there tells the import what to set, an item's target or a contact's column. Entries carry
 * text numbers instead of words, so a caption is fetched from the text table each time it is asked
 * for. The tables are constant; the one shared object is that text table, built on first use.
 */
#include "exchange/csv/csv_import_fields.h"

#include <cstring>

#include "data/texts/localized_texts.h"

namespace zelvane {
namespace {

using T = TCsvItemTarget;
using K = TCsvColumnKind;

// For the two item modes. The column stays null, which the search by column relies on to pass
// these entries over; the kind is only a filler, since items are set by target.
constexpr TCsvInternalField Item(int ids, T target) {
  return {ids, nullptr, target, nullptr, K::WideText};
}
// The -1 makes the caption come from the literal given here, so it stays the same in every
// language.
constexpr TCsvInternalField Fixed(const char* caption, T target) {
  return {-1, caption, target, nullptr, K::WideText};
}
// For contacts. The target is None in each such entry, so a search by target finds nothing in the
// contact list.
constexpr TCsvInternalField Column(int ids, const char* column, K kind) {
  return {ids, nullptr, T::None, column, kind};
}

// Order matters beyond display: Description is 0, TaskOrder 1 and Notes 18, and inserting an entry
// shifts the number of each one after it. Any link numbers made against the old order would then
// point at other fields.
constexpr TCsvInternalField kTodoFields[] = {
    Item(12, T::Description),   Fixed("TaskOrder", T::TaskOrder), Item(17, T::Priority),
    Item(2, T::Created),        Item(18, T::Color),               Item(3, T::ByDay),
    Item(19, T::Completed),     Item(4, T::CompletedDate),        Item(20, T::Duration),
    Item(5, T::ReminderOnOff),  Item(6, T::ReminderDate),         Item(7, T::ReminderTime),
    Item(8, T::RecurringString), Item(37, T::Categories),         Item(21, T::Assignees),
    Item(9, T::AlwaysVisible),  Item(36, T::Status),              Item(10, T::SubtaskOf),
    Item(38, T::Notes),
};

// There is no Duration here: a scheduled item's length is worked out from its end date and time
// minus its begin. Targets shared with the to-do list sit at other positions, Created being 1 here
// and 3 there, so a link is valid only for the mode it was made in.
constexpr TCsvInternalField kScheduledFields[] = {
    Item(12, T::Description),   Item(2, T::Created),        Item(18, T::Color),
    Item(13, T::BeginDate),     Item(14, T::BeginTime),     Item(15, T::EndDate),
    Item(16, T::EndTime),       Item(19, T::Completed),     Item(4, T::CompletedDate),
    Item(5, T::ReminderOnOff),  Item(6, T::ReminderDate),   Item(7, T::ReminderTime),
    Item(8, T::RecurringString), Item(37, T::Categories),   Item(21, T::Assignees),
    Item(36, T::Status),        Item(38, T::Notes),
};

// The kind decides how the text is converted before it is stored, so it has to suit the column's
// type in the contact table. UID is written out in full because it needs both a fixed caption and
// a column, which none of the helpers gives. The locating code asks for UID, FirstName, MiddleName
// and LastName by these exact spellings; with a changed one the search gives -1 and the contact is
// no longer matched by that field.
constexpr TCsvInternalField kContactFields[] = {
    {-1, "UID", T::None, "UID", K::AnsiText},
    Column(23, "FirstName", K::WideText),
    Column(24, "MiddleName", K::WideText),
    Column(25, "LastName", K::WideText),
    Column(42, "Initials", K::WideText),
    Column(26, "DisplayAs", K::WideText),
    Column(43, "Email", K::AnsiText),
    Column(41, "Web", K::AnsiText),
    Column(27, "PhoneHome", K::AnsiText),
    Column(28, "PhoneWork", K::AnsiText),
    Column(29, "PhoneMobile", K::AnsiText),
    Column(51, "Fax", K::AnsiText),
    Column(30, "PostAddr1", K::WideText),
    Column(31, "PostAddr2", K::WideText),
    Column(44, "City", K::WideText),
    Column(45, "Zip", K::AnsiText),
    Column(46, "State", K::WideText),
    Column(47, "Country", K::WideText),
    Column(48, "Birthdate", K::Date),
    Column(32, "RemindOnBirthday", K::Boolean),
    Column(49, "Company", K::WideText),
    Column(33, "JobTitle", K::WideText),
    Column(50, "Assignee", K::Boolean),
    Column(52, "User1", K::WideText),
    Column(53, "User2", K::WideText),
    Column(54, "User3", K::WideText),
    Column(55, "User4", K::WideText),
    Column(38, "Notes", K::Notes),
};

}  // namespace

// The span views a constant array that lives as long as the program, so callers may keep it.
// Record code indexes it with a link's number without a range check, so the number must come from
// the same mode's list.
std::span<const TCsvInternalField> CsvInternalFields(TCsvImportMode mode) {
  switch (mode) {
    case TCsvImportMode::Todo:
      return kTodoFields;
    case TCsvImportMode::Scheduled:
      return kScheduledFields;
    case TCsvImportMode::Contacts:
      return kContactFields;
  }
  // Reached only with a value outside the enumeration; the searches below then find nothing and
  // return -1.
  return {};
}

// The sign of the number chooses the source: FirstName has 23 and takes text 23, "First Name" in
// English, while UID has -1 and takes its literal.
QString CsvInternalFieldCaption(const TCsvInternalField& field) {
  if (field.ids < 0) return QString::fromLatin1(field.fixedCaption);
  return ImportCsvTexts().Text(field.ids);
}

// The numbers 1, 11 and 22 share one numbering with the field captions and don't follow from the
// mode's value, so a new mode needs its own case.
QString CsvImportCaption(TCsvImportMode mode) {
  switch (mode) {
    case TCsvImportMode::Todo:
      return ImportCsvTexts().Text(1);
    case TCsvImportMode::Scheduled:
      return ImportCsvTexts().Text(11);
    case TCsvImportMode::Contacts:
      return ImportCsvTexts().Text(22);
  }
  return {};
}

int CsvInternalFieldIndex(TCsvImportMode mode, TCsvItemTarget target) {
  const std::span<const TCsvInternalField> fields = CsvInternalFields(mode);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // Without the test for None, asking for None in contact mode would match the first entry, UID,
    // and return 0 instead of -1.
    if (fields[i].target == target && target != T::None) return static_cast<int>(i);
  }
  return -1;
}

int CsvInternalFieldIndex(TCsvImportMode mode, const char* column) {
  const std::span<const TCsvInternalField> fields = CsvInternalFields(mode);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // The null test must come first, as item entries have no column and strcmp may not be given a
    // null pointer. The comparison is by characters and case-sensitive: "Zip" is found, its
    // caption "ZIP" is not.
    if (fields[i].column != nullptr && std::strcmp(fields[i].column, column) == 0) return static_cast<int>(i);
  }
  return -1;
}

TLocalizedTexts& ImportCsvTexts() {
  // Built once, on the first call, and the same object is returned afterwards. The IDS numbers are
  // what the field tables refer to; one text may serve several of them, as 38 does for Notes in
  // all three modes, so rewording it changes each of those captions.
  static TLocalizedTexts texts(QStringLiteral("siLangLinked_frmImportCSV"),
                               {
                                   {"Label1.Caption", "Internal fields"},
                                   {"Label2.Caption", "External fields"},
                                   {"SpeedButton1.Caption", "Add link"},
                                   {"SpeedButton1.Hint", "Connect selected fields"},
                                   {"SpeedButton3.Caption", "Auto-connect"},
                                   {"SpeedButton3.Hint", "Attempt to auto-connect fields"},
                                   {"SpeedButton2.Caption", "Remove link"},
                                   {"SpeedButton2.Hint", "Remove selected field"},
                                   {"Button1.Caption", "&Ok"},
                                   {"Button2.Caption", "&Cancel"},
                                   {"IDS_0", "It's advisable to backup data before importing large number of items"},
                                   {"IDS_1", "Import To-do tasks"},
                                   {"IDS_2", "Created"},
                                   {"IDS_3", "By day"},
                                   {"IDS_4", "Completed Date"},
                                   {"IDS_5", "Reminder On/Off"},
                                   {"IDS_6", "Reminder Date"},
                                   {"IDS_7", "Reminder Time"},
                                   {"IDS_8", "Recurring String"},
                                   {"IDS_9", "Always Visible"},
                                   {"IDS_10", "Subtask Of"},
                                   {"IDS_11", "Import Scheduled tasks"},
                                   {"IDS_12", "Description"},
                                   {"IDS_13", "Begin Date"},
                                   {"IDS_14", "Begin Time"},
                                   {"IDS_15", "End Date"},
                                   {"IDS_16", "End Time"},
                                   {"IDS_17", "Priority"},
                                   {"IDS_18", "Color"},
                                   {"IDS_19", "Completed"},
                                   {"IDS_20", "Duration"},
                                   {"IDS_21", "Assignees"},
                                   {"IDS_22", "Import Contacts"},
                                   {"IDS_23", "First Name"},
                                   {"IDS_24", "Middle Name"},
                                   {"IDS_25", "Last Name"},
                                   {"IDS_26", "Display As"},
                                   {"IDS_27", "Phone Home"},
                                   {"IDS_28", "Phone Work"},
                                   {"IDS_29", "Phone Mobile"},
                                   {"IDS_30", "Postal Addr1"},
                                   {"IDS_31", "Postal Addr2"},
                                   {"IDS_32", "Remind On Birthday"},
                                   {"IDS_33", "Job Title"},
                                   {"IDS_34", "Import"},
                                   {"IDS_35", "Importing..."},
                                   {"IDS_36", "Status"},
                                   {"IDS_37", "Categories"},
                                   {"IDS_38", "Notes"},
                                   {"IDS_41", "Web"},
                                   {"IDS_42", "Initials"},
                                   {"IDS_43", "Email"},
                                   {"IDS_44", "City"},
                                   {"IDS_45", "ZIP"},
                                   {"IDS_46", "State"},
                                   {"IDS_47", "Country"},
                                   {"IDS_48", "Birthdate"},
                                   {"IDS_49", "Company"},
                                   {"IDS_50", "Assignee"},
                                   {"IDS_51", "Fax"},
                                   {"IDS_52", "User1"},
                                   {"IDS_53", "User2"},
                                   {"IDS_54", "User3"},
                                   {"IDS_55", "User4"},
                               });
  return texts;
}

}  // namespace zelvane
