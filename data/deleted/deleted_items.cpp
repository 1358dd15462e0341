#include "data/deleted/deleted_items.h"

#include <QByteArray>
#include <algorithm>
#include <span>

#include "data/dm/data_module.h"
#include "data/dm/query_lines.h"
#include "data/rtf/rich_text.h"
#include "engine/sql/components/database.h"
#include "engine/sql/components/query.h"
#include "platform/data_access/field.h"

namespace zelvane {

namespace {

// The lines "WHERE" (or `head`), one term per ID on `column`, and `tail`.
QStringList WithIDs(const QString& statement, const QString& head, const QString& column,
                    std::span<const std::int32_t> ids, const QString& tail = {}) {
  QStringList lines{statement, head};
  bool first = true;
  for (const std::int32_t id : ids) {
    lines << (first ? QStringLiteral("    (") : QStringLiteral(" OR (")) + column + QStringLiteral(" = ") +
                 QString::number(id) + QStringLiteral(")");
    first = false;
  }
  if (!tail.isEmpty()) lines << tail;
  return lines;
}

// The statement for every batch of IDs.
void AddBatched(std::vector<QStringList>& out, const std::vector<std::int32_t>& ids, const QString& statement,
                const QString& head, const QString& column, const QString& tail = {}) {
  for (std::size_t from = 0; from < ids.size(); from += kIDsPerStatement) {
    const std::size_t count = std::min<std::size_t>(kIDsPerStatement, ids.size() - from);
    out.push_back(WithIDs(statement, head, column, std::span(ids).subspan(from, count), tail));
  }
}

const QString kWhere = QStringLiteral("WHERE");

QString AttachmentHead(int itemType) {
  return QStringLiteral("WHERE (ItemType = %1) AND (").arg(itemType);
}

void RunInTransaction(const std::vector<QStringList>& statements) {
  if (statements.empty()) return;
  vsx::TVSXDatabase& db = *DM->DB;
  const bool own = !db.InTransaction();
  if (own) db.StartTransaction();
  try {
    for (const QStringList& lines : statements) {
      vsx::TVSXQuery query(nullptr);
      query.SetDatabaseName("db");
      SetSQLLines(query, lines);
      query.ExecSQL();
    }
  } catch (...) {
    if (own) db.Rollback();
    throw;
  }
  if (own) db.Commit(true);
}

}  // namespace

void TDeletedIDs::Add(TDeletedKind kind, std::int32_t id) {
  switch (kind) {
    case TDeletedKind::Todo:
    case TDeletedKind::Scheduled:
      Tasks.push_back(id);
      break;
    case TDeletedKind::Note:
      Notes.push_back(id);
      break;
    case TDeletedKind::Contact:
      Contacts.push_back(id);
      break;
  }
}

QStringList DeletedItemsQueryLines() {
  return {"SELECT ID, Description as Col2, 1 as ItemType FROM TTask",
          "WHERE Deleted AND IsATask",
          "UNION",
          "SELECT ID, Description as Col2, 2 as ItemType FROM TTask",
          "WHERE Deleted AND NOT IsATask",
          "UNION",
          "SELECT ID, CAST(Content, WideString) as Col2, 3 as ItemType FROM TNote",
          "WHERE Deleted",
          "UNION",
          "SELECT ID, DisplayAs as Col2, 4 as ItemType FROM TContact",
          "WHERE Deleted",
          "ORDER BY ItemType"};
}

std::vector<TDeletedRow> LoadDeletedItems() {
  std::vector<TDeletedRow> rows;
  vsx::TVSXQuery query(nullptr);
  query.SetDatabaseName("db");
  SetSQLLines(query, DeletedItemsQueryLines());
  query.Open();
  for (; !query.Eof(); query.Next()) {
    TDeletedRow row;
    row.ID = static_cast<std::int32_t>(query.FieldByName("ID")->GetAsInteger());
    row.Kind = static_cast<TDeletedKind>(query.FieldByName("ItemType")->GetAsInteger());
    row.Text = QString::fromStdU16String(query.FieldByName("Col2")->GetAsWideString());
    rows.push_back(std::move(row));
  }
  query.Close();
  // A note's content is read whole from its own row: the listing's column
  // is short, and rich text keeps its words after a long header.
  for (TDeletedRow& row : rows) {
    if (row.Kind != TDeletedKind::Note) continue;
    vsx::TVSXQuery note(nullptr);
    note.SetDatabaseName("db");
    SetSQLLines(note, {QStringLiteral("SELECT Content FROM TNote WHERE ID = %1").arg(row.ID)});
    note.Open();
    if (note.Eof()) continue;
    const std::string content = note.FieldByName("Content")->GetAsString();
    const QByteArray bytes(content.data(), static_cast<qsizetype>(content.size()));
    row.Text = bytes.contains("{\\rtf") ? RtfToPlainText(bytes) : QString::fromLatin1(bytes);
  }
  return rows;
}

std::vector<QStringList> RestoreStatements(const TDeletedIDs& ids) {
  std::vector<QStringList> out;
  const QString set = QStringLiteral("SET Deleted = False");
  const auto add = [&](const std::vector<std::int32_t>& list, const char* table) {
    for (std::size_t from = 0; from < list.size(); from += kIDsPerStatement) {
      const std::size_t count = std::min<std::size_t>(kIDsPerStatement, list.size() - from);
      QStringList lines = WithIDs(QStringLiteral("UPDATE ") + QString::fromLatin1(table), kWhere, QStringLiteral("ID"),
                                  std::span(list).subspan(from, count));
      lines.insert(1, set);
      out.push_back(lines);
    }
  };
  add(ids.Tasks, "TTask");
  add(ids.Notes, "TNote");
  add(ids.Contacts, "TContact");
  return out;
}

std::vector<QStringList> PurgeStatements(const TDeletedIDs& ids) {
  std::vector<QStringList> out;
  AddBatched(out, ids.Tasks, QStringLiteral("DELETE FROM TTask"), kWhere, QStringLiteral("ID"));
  AddBatched(out, ids.Tasks, QStringLiteral("DELETE FROM TTaskCategory"), kWhere, QStringLiteral("ID_Task"));
  AddBatched(out, ids.Tasks, QStringLiteral("DELETE FROM TTaskContact"), kWhere, QStringLiteral("ID_Task"));
  AddBatched(out, ids.Tasks, QStringLiteral("DELETE FROM TAttachment"), AttachmentHead(1), QStringLiteral("ID_Item"),
             QStringLiteral(")"));
  AddBatched(out, ids.Notes, QStringLiteral("DELETE FROM TNote"), kWhere, QStringLiteral("ID"));
  AddBatched(out, ids.Notes, QStringLiteral("DELETE FROM TAttachment"), AttachmentHead(3), QStringLiteral("ID_Item"),
             QStringLiteral(")"));
  AddBatched(out, ids.Contacts, QStringLiteral("DELETE FROM TContact"), kWhere, QStringLiteral("ID"));
  AddBatched(out, ids.Contacts, QStringLiteral("DELETE FROM TTaskContact"), kWhere, QStringLiteral("ID_Contact"));
  AddBatched(out, ids.Contacts, QStringLiteral("DELETE FROM TAttachment"), AttachmentHead(2),
             QStringLiteral("ID_Item"), QStringLiteral(")"));
  return out;
}

void RestoreItems(const TDeletedIDs& ids) {
  RunInTransaction(RestoreStatements(ids));
}

void PurgeItems(const TDeletedIDs& ids) {
  RunInTransaction(PurgeStatements(ids));
}

}  // namespace zelvane
