// One CSV record as a new or updated row of the contact query.
#include <QByteArray>
#include <span>
#include <string>
#include <string_view>

#include "data/items/item_row.h"
#include "data/items/item_text.h"
#include "engine/sql/components/query.h"
#include "exchange/csv/csv_import_fields.h"
#include "exchange/csv/csv_import_p.h"
#include "exchange/csv/csv_values.h"
#include "exchange/files/stored_uid.h"
#include "exchange/notes/notes_text.h"
#include "platform/data_access/field.h"
#include "platform/platform_variant.h"

namespace zelvane {
namespace {

using K = TCsvColumnKind;

const TCsvInternalField& FieldAt(int internal) {
  return CsvInternalFields(TCsvImportMode::Contacts)[static_cast<std::size_t>(internal)];
}

// The value of the record's column linked to the contact column, when that
// column is linked and the record has it.
std::optional<QString> LinkedValue(const QStringList& fields, const std::vector<TCsvFieldLink>& links,
                                   const char* column) {
  const int internal = CsvInternalFieldIndex(TCsvImportMode::Contacts, column);
  for (const TCsvFieldLink& link : links) {
    if (link.internalField != internal) continue;
    if (link.externalField < fields.size()) return fields[link.externalField];
    return std::nullopt;
  }
  return std::nullopt;
}

// Moves the query to the record's contact: by UID when that field is linked
// (exactly, case and all), else by the linked names (ignoring case); false
// when there is none to update.
bool LocateContact(const QStringList& fields, const std::vector<TCsvFieldLink>& links, vsx::TVSXQuery& contacts) {
  if (const std::optional<QString> uid = LinkedValue(fields, links, "UID")) {
    return contacts.Locate("UID", platform::VarFromString(ToWindows1252(StoredUID(*uid)).toStdString()), 0);
  }
  std::string keyFields;
  std::vector<platform::TPlatformVariant> values;
  for (const char* column : {"FirstName", "MiddleName", "LastName"}) {
    const std::optional<QString> name = LinkedValue(fields, links, column);
    if (!name) continue;
    if (!keyFields.empty()) keyFields += ';';
    keyFields += column;
    values.push_back(platform::VarFromWideString(name->toStdU16String()));
  }
  if (values.empty()) return false;
  const platform::TPlatformVariant key = values.size() == 1 ? values.front() : platform::VarArrayOf(values);
  return contacts.Locate(keyFields, key, platform::loCaseInsensitive);
}

// Sets the column; false when the text was longer than the column and was
// cut to fit. `narrowed` is set when an 8-bit column could not keep every
// character of the text.
bool SetColumn(vsx::TVSXQuery& contacts, const TCsvInternalField& target, const QString& text, bool& narrowed) {
  platform::TField& field = *contacts.FieldByName(target.column);
  const auto fits = [&field](qsizetype length) { return field.Size() <= 0 || length <= field.Size(); };
  switch (target.kind) {
    case K::WideText:
      SetFieldWideText(field, text);
      return fits(text.size());
    case K::AnsiText: {
      const QByteArray bytes = ToWindows1252(text);
      narrowed = FromWindows1252(bytes) != text;
      field.SetAsString(bytes.toStdString());
      return fits(bytes.size());
    }
    case K::Date:
      field.SetAsDateTime(ReadCsvDate(text).value_or(0));
      break;
    case K::Boolean:
      field.SetAsBoolean(ReadCsvBoolean(text));
      break;
    case K::Notes:
      field.SetAsString(NotesToBytes(NotesLinesFromText(text)).toStdString());
      break;
  }
  return true;
}

QString WideColumn(vsx::TVSXQuery& contacts, const char* column) {
  return FieldWideText(*contacts.FieldByName(column));
}

// Initials and display name of a contact that has none.
void FillNames(vsx::TVSXQuery& contacts) {
  const QString first = WideColumn(contacts, "FirstName");
  const QString middle = WideColumn(contacts, "MiddleName");
  const QString last = WideColumn(contacts, "LastName");
  if (WideColumn(contacts, "Initials").isEmpty()) {
    SetFieldWideText(*contacts.FieldByName("Initials"), first.left(1) + middle.left(1) + last.left(1));
  }
  if (WideColumn(contacts, "DisplayAs").isEmpty()) {
    SetFieldWideText(*contacts.FieldByName("DisplayAs"), last + QLatin1String(", ") + first);
  }
}

}  // namespace

void ImportContactRecord(const QStringList& fields, const std::vector<TCsvFieldLink>& links,
                         vsx::TVSXQuery& contacts, qsizetype line, QStringList& cut, QStringList& narrowed) {
  if (LocateContact(fields, links, contacts)) {
    contacts.Edit();
  } else {
    contacts.Append();
  }
  try {
    AtLine(line, [&] {
      for (const TCsvFieldLink& link : links) {
        if (link.externalField >= fields.size()) continue;
        const TCsvInternalField& target = FieldAt(link.internalField);
        const QString& text = fields[link.externalField];
        // Stored as the lookup above finds it again on the next import.
        bool lost = false;
        if (!SetColumn(contacts, target, std::string_view(target.column) == "UID" ? StoredUID(text) : text, lost))
          cut << CsvInternalFieldCaption(target);
        if (lost) narrowed << CsvInternalFieldCaption(target);
      }
      FillNames(contacts);
    });
  } catch (...) {
    contacts.Cancel();
    throw;
  }
  try {
    contacts.Post();
  } catch (...) {
    if (contacts.State() == platform::dsEdit || contacts.State() == platform::dsInsert) contacts.Cancel();
    throw;
  }
}

}  // namespace zelvane
