// data/editing/row_journal.h
// TRowJournal: undoes, row by row, what an editor wrote into the data file
// inside a transaction it does not own. The engine rolls back a transaction
// only as a whole, so an editor opened inside another one (the item dialog
// inside the contact editor's) cannot give its Cancel to the engine: it notes
// each row before it writes it, and Restore puts the rows back.
//
// What can be noted, each before the write it covers:
//  * NoteRow(table, id): the values of one row (every stored column but the
//    auto-increment ID); Restore writes them back. A row that has gone by
//    then cannot be brought back (its ID would change) and is reported.
//  * NoteRowsWhere(table, column, value): the set of rows whose integer
//    column holds value (the category and assignee links of one task);
//    Restore deletes every such row and adds the noted ones again. Noting an
//    empty set (a task that has no links yet) is how new links get removed.
//  * NoteNewRowsAbove(table): rows added to a table from now on; the table's
//    highest ID is read once, and Restore deletes every row above it.
//  * NoteNewRow(table, uid): a row added with that UID (new tasks, whose ID
//    is not known before the post); Restore deletes the rows with it.
//  * NoteNewRowsWhere(table, column, value): every row whose integer column
//    holds value is new (the links of a task that got its ID in this step);
//    Restore deletes them.
// A row or set noted twice keeps its first image, so a journal can be noted
// into freely before each of several writes.
// Position and Restore(from) give steps: Restore(from) undoes the notes
// taken since Position() returned from, newest first, and forgets them, so a
// failed save can be undone while the notes taken before it stay.
//
// SQL: table and column names come from the caller's code, never from text a
// user typed; IDs are integers; a UID is passed as a parameter.
// Errors: the engine's exceptions pass to the caller. Restore runs every step
// it can and then raises the first error (EJournalError for a row that could
// not be brought back); the failed entries are kept for another try.
// Threads: user-interface thread only; the queries are the caller's database
// (by name) and session.
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/exception.h"

namespace zelvane {

class EJournalError : public platform::Exception {
 public:
  using platform::Exception::Exception;
};

class TRowJournal {
 public:
  TRowJournal(std::string databaseName, std::string sessionName);
  ~TRowJournal();
  TRowJournal(const TRowJournal&) = delete;
  TRowJournal& operator=(const TRowJournal&) = delete;

  void NoteRow(const std::string& table, std::int32_t id);
  void NoteRowsWhere(const std::string& table, const std::string& column, std::int32_t value);
  void NoteNewRowsAbove(const std::string& table);
  void NoteNewRow(const std::string& table, const QString& uid);
  void NoteNewRowsWhere(const std::string& table, const std::string& column, std::int32_t value);

  std::size_t Position() const { return m_entries.size(); }
  bool Empty() const { return m_entries.empty(); }
  // Tables a Restore would write into (its entries' tables, each once).
  std::vector<std::string> Tables() const;
  void Restore(std::size_t from = 0);

  struct TEntry;

 private:
  bool Holds(int kind, const std::string& table, const std::string& column, std::int32_t value,
             const QString& uid) const;
  void RestoreEntry(const TEntry& entry);

  std::string m_databaseName;
  std::string m_sessionName;
  std::vector<std::unique_ptr<TEntry>> m_entries;
};

}  // namespace zelvane
