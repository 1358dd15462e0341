// data/deleted/deleted_items.h
// The deleted items of the data file (rows whose Deleted flag is set), as the
// deleted-items window lists, restores and purges them, on the data
// module's database ("db"), without widgets.
//
// Kinds: 1 to-do task, 2 scheduled item (both TTask), 3 quick note (TNote),
// 4 contact (TContact). IDs are unique only within one table, so a row is
// always named by its kind and ID.
// Listing (LoadDeletedItems): the union of the four kinds ordered by kind;
// a note's text is the plain text of its whole content (rich text
// converted), a contact's its display name.
// Restoring sets Deleted = False; purging deletes the rows with their
// category and contact links and their attachments (a task's: item type 1,
// a note's: 3, a contact's: 2, and the task links of a contact). Both run in
// one transaction, all or nothing (joining one already open). Statements
// name IDs as "(ID = n)" terms joined by " OR ", at most kIDsPerStatement
// per statement: many IDs make several statements, never one huge one.
// Errors: the engine's exceptions pass to the caller after the rollback.
// Threads: user-interface thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace zelvane {

enum class TDeletedKind : int { Todo = 1, Scheduled = 2, Note = 3, Contact = 4 };

struct TDeletedRow {
  TDeletedKind Kind = TDeletedKind::Todo;
  std::int32_t ID = 0;
  QString Text;  // the description, the note's plain text, the display name
};

struct TDeletedIDs {
  std::vector<std::int32_t> Tasks;  // kinds 1 and 2
  std::vector<std::int32_t> Notes;
  std::vector<std::int32_t> Contacts;
  bool Empty() const { return Tasks.empty() && Notes.empty() && Contacts.empty(); }
  void Add(TDeletedKind kind, std::int32_t id);
};

inline constexpr int kIDsPerStatement = 200;

// The listing query's lines.
QStringList DeletedItemsQueryLines();
std::vector<TDeletedRow> LoadDeletedItems();

// One statement per element, each as its lines.
std::vector<QStringList> RestoreStatements(const TDeletedIDs& ids);
std::vector<QStringList> PurgeStatements(const TDeletedIDs& ids);

void RestoreItems(const TDeletedIDs& ids);
void PurgeItems(const TDeletedIDs& ids);

}  // namespace zelvane
