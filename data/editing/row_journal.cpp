/*
 * Remembers how database rows were before a change and puts them back on request. The Note methods
 * add entries to one list, either with copies of the rows or with just enough to find new rows
 * later. Restore walks that list backwards, rewriting, replacing or deleting rows as the kind of
 * entry demands, and drops each entry that succeeds. Notes that copy rows must be made before the
 * write, or they would keep the changed values. A caller can undo part of the work by remembering
 * a position in the list and restoring from there.
 */
#include "data/editing/row_journal.h"

#include <algorithm>
#include <exception>
#include <set>
#include <utility>

#include "engine/sql/components/query.h"
#include "platform/data_access/field.h"
#include "platform/field_type.h"
#include "platform/platform_variant.h"

namespace zelvane {

namespace {

enum TEntryKind { kRow, kRowsWhere, kNewRowsAbove, kNewRow };

// One stored column of one row, as it was.
struct TColumnValue {
  std::string Field;
  bool Null = false;
  bool Blob = false;
  platform::TPlatformVariant Value;
  std::vector<std::byte> Bytes;
};
using TRowImage = std::vector<TColumnValue>;

// Leaves out columns that cannot be written back: computed ones, read-only ones and auto-increment
// ones, whose values the engine assigns.
bool IsStoredColumn(const platform::TField& field) {
  return field.FieldKind() == platform::fkData && field.DataType() != platform::ftAutoInc && !field.ReadOnly;
}

TRowImage ReadRow(const vsx::TVSXQuery& query) {
  TRowImage image;
  for (platform::TField* field : query.Fields()) {
    if (!IsStoredColumn(*field)) continue;
    TColumnValue value;
    value.Field = field->FieldName();
    // Null is kept apart from the value, so that an empty text or blob does not come back as null,
    // or the other way round.
    value.Null = field->IsNull();
    value.Blob = field->IsBlobField();
    if (!value.Null) {
      if (value.Blob) {
        value.Bytes = field->GetAsBytes();
      } else {
        value.Value = field->GetAsVariant();
      }
    }
    image.push_back(std::move(value));
  }
  return image;
}

// Needs the query in edit or append state; posting or cancelling is left to the caller.
void WriteRow(vsx::TVSXQuery& query, const TRowImage& image) {
  for (const TColumnValue& value : image) {
    platform::TField* field = query.FieldByName(value.Field);
    if (value.Null) {
      field->Clear();
    } else if (value.Blob) {
      field->SetAsBytes(value.Bytes);
    } else {
      field->SetAsVariant(value.Value);
    }
  }
}

std::string IntText(std::int32_t value) {
  return std::to_string(value);
}

}  // namespace

struct TRowJournal::TEntry {
  TEntryKind Kind = kRow;
  std::string Table;
  std::string Column;  // kRowsWhere: the key column
  std::int32_t Value = 0;  // kRow: the ID; kRowsWhere: the key; kNewRowsAbove: the highest ID
  QString Uid;             // kNewRow
  // Empty for kRow means there was no such row, and Restore then does nothing. Empty for
  // kRowsWhere means the set had no rows, and Restore then deletes whatever matches.
  std::vector<TRowImage> Rows;
};

namespace {

// One query used again for successive statements. The reference Open returns lives as long as this
// object, and the next Open or Exec closes the result it shows.
class TJournalQuery {
 public:
  TJournalQuery(const std::string& databaseName, const std::string& sessionName) : m_query(nullptr) {
    m_query.SetDatabaseName(databaseName);
    m_query.SetSessionName(sessionName);
  }
  // Pass true for live only where the rows are to be edited through the result, as RestoreEntry
  // does.
  vsx::TVSXQuery& Open(const std::string& sql, bool live) {
    m_query.Close();
    m_query.SetRequestLive(live);
    m_query.SetSQLText(sql);
    m_query.Open();
    return m_query;
  }
  void Exec(const std::string& sql, const QString* uid = nullptr) {
    m_query.Close();
    m_query.SetRequestLive(false);
    m_query.SetSQLText(sql);
    // Bound as a parameter, so the UID's characters need no quoting in the statement.
    if (uid != nullptr) m_query.ParamByName("uid")->SetAsString(uid->toStdString());
    m_query.ExecSQL();
  }
  vsx::TVSXQuery& Query() { return m_query; }

 private:
  vsx::TVSXQuery m_query;
};

}  // namespace

TRowJournal::TRowJournal(std::string databaseName, std::string sessionName)
    : m_databaseName(std::move(databaseName)), m_sessionName(std::move(sessionName)) {}

TRowJournal::~TRowJournal() = default;

// Keeps the first note for a target and lets later ones be skipped. A second copy, taken after a
// write, would hold the changed row rather than the original.
bool TRowJournal::Holds(int kind, const std::string& table, const std::string& column, std::int32_t value,
                        const QString& uid) const {
  return std::any_of(m_entries.begin(), m_entries.end(), [&](const std::unique_ptr<TEntry>& e) {
    if (e->Kind != kind || e->Table != table) return false;
    switch (kind) {
      case kRow:
        return e->Value == value;
      case kRowsWhere:
        return e->Column == column && e->Value == value;
      case kNewRow:
        return e->Uid == uid;
      // For kNewRowsAbove the table alone decides: the first highest ID also covers the rows added
      // after it.
      default:
        return true;
    }
  });
}

void TRowJournal::NoteRow(const std::string& table, std::int32_t id) {
  if (Holds(kRow, table, {}, id, {})) return;
  auto entry = std::make_unique<TEntry>();
  entry->Kind = kRow;
  entry->Table = table;
  entry->Value = id;
  TJournalQuery query(m_databaseName, m_sessionName);
  vsx::TVSXQuery& rows = query.Open("SELECT * FROM " + table + " WHERE ID = " + IntText(id), false);
  // A missing row still makes an entry, only without an image, so a later note cannot mistake a
  // row added since for the original.
  if (!rows.Eof()) entry->Rows.push_back(ReadRow(rows));
  m_entries.push_back(std::move(entry));
}

void TRowJournal::NoteRowsWhere(const std::string& table, const std::string& column, std::int32_t value) {
  if (Holds(kRowsWhere, table, column, value, {})) return;
  auto entry = std::make_unique<TEntry>();
  entry->Kind = kRowsWhere;
  entry->Table = table;
  entry->Column = column;
  entry->Value = value;
  TJournalQuery query(m_databaseName, m_sessionName);
  vsx::TVSXQuery& rows = query.Open("SELECT * FROM " + table + " WHERE " + column + " = " + IntText(value), false);
  for (; !rows.Eof(); rows.Next()) entry->Rows.push_back(ReadRow(rows));
  m_entries.push_back(std::move(entry));
}

// For a key that had no rows before the write. Unlike NoteRowsWhere it reads nothing, so it can be
// called after the rows were added without taking them for originals.
void TRowJournal::NoteNewRowsWhere(const std::string& table, const std::string& column, std::int32_t value) {
  if (Holds(kRowsWhere, table, column, value, {})) return;
  auto entry = std::make_unique<TEntry>();
  entry->Kind = kRowsWhere;  // a set noted empty: Restore leaves none
  entry->Table = table;
  entry->Column = column;
  entry->Value = value;
  m_entries.push_back(std::move(entry));
}

void TRowJournal::NoteNewRowsAbove(const std::string& table) {
  if (Holds(kNewRowsAbove, table, {}, 0, {})) return;
  auto entry = std::make_unique<TEntry>();
  entry->Kind = kNewRowsAbove;
  entry->Table = table;
  TJournalQuery query(m_databaseName, m_sessionName);
  vsx::TVSXQuery& highest = query.Open("SELECT MAX(ID) AS HighestID FROM " + table, false);
  platform::TField* field = highest.FieldByName("HighestID");
  // MAX over an empty table is null. Taking 0 then makes Restore delete every row with a positive
  // ID, while a highest ID of 41 makes it delete 42 and up.
  entry->Value = field->IsNull() ? 0 : field->GetAsInteger();
  m_entries.push_back(std::move(entry));
}

void TRowJournal::NoteNewRow(const std::string& table, const QString& uid) {
  // An empty UID identifies no single row, so it is not noted; a delete by it could match
  // unrelated rows.
  if (uid.isEmpty() || Holds(kNewRow, table, {}, 0, uid)) return;
  auto entry = std::make_unique<TEntry>();
  entry->Kind = kNewRow;
  entry->Table = table;
  entry->Uid = uid;
  m_entries.push_back(std::move(entry));
}

// Gives each table once, in the order first noted, and only for entries not yet restored.
std::vector<std::string> TRowJournal::Tables() const {
  std::vector<std::string> tables;
  for (const auto& entry : m_entries) {
    if (std::find(tables.begin(), tables.end(), entry->Table) == tables.end()) tables.push_back(entry->Table);
  }
  return tables;
}

void TRowJournal::RestoreEntry(const TEntry& entry) {
  TJournalQuery query(m_databaseName, m_sessionName);
  switch (entry.Kind) {
    case kRow: {
      if (entry.Rows.empty()) return;  // there was no such row to keep
      vsx::TVSXQuery& row = query.Open("SELECT * FROM " + entry.Table + " WHERE ID = " + IntText(entry.Value), true);
      if (row.Eof()) {
        throw EJournalError("Row " + IntText(entry.Value) + " of table " + entry.Table +
                            " is gone and cannot be brought back.");
      }
      row.Edit();
      try {
        WriteRow(row, entry.Rows.front());
        row.Post();
      } catch (...) {
        // Takes the query out of edit state before the error goes on, so the half-written row is
        // not posted.
        row.Cancel();
        throw;
      }
      return;
    }
    case kRowsWhere: {
      // The set is replaced, not compared. If two links were noted and three are there now, all
      // three are deleted and the two copies appended, with fresh values in any auto-increment
      // column.
      query.Exec("DELETE FROM " + entry.Table + " WHERE " + entry.Column + " = " + IntText(entry.Value));
      if (entry.Rows.empty()) return;
      vsx::TVSXQuery& rows =
          query.Open("SELECT * FROM " + entry.Table + " WHERE " + entry.Column + " = " + IntText(entry.Value), true);
      for (const TRowImage& image : entry.Rows) {
        rows.Append();
        try {
          WriteRow(rows, image);
          rows.Post();
        } catch (...) {
          rows.Cancel();
          throw;
        }
      }
      return;
    }
    case kNewRowsAbove:
      // Reaches all higher IDs in the table, whichever code added them.
      query.Exec("DELETE FROM " + entry.Table + " WHERE ID > " + IntText(entry.Value));
      return;
    case kNewRow:
      query.Exec("DELETE FROM " + entry.Table + " WHERE UID = :uid", &entry.Uid);
      return;
  }
}

// Undoes the entries from index from upward; with the default use in Cancel that is the whole
// journal. One failure does not stop the others: the failed entry stays in the list, and the first
// error is raised at the end.
void TRowJournal::Restore(std::size_t from) {
  std::exception_ptr first;
  // Newest first: a set of links goes back before the row it belongs to.
  for (std::size_t i = m_entries.size(); i > from; --i) {
    try {
      RestoreEntry(*m_entries[i - 1]);
      // Erasing while counting down is sound because only entries above this one move, and those
      // have been handled. With five entries and from 3, indexes 4 and 3 go and the first three
      // stay.
      m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(i - 1));
    } catch (...) {
      if (!first) first = std::current_exception();
    }
  }
  if (first) std::rethrow_exception(first);
}

}  // namespace zelvane
