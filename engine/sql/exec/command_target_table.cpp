/*
 * Picks the session a statement's table is reached through and builds a cursor on it, not yet
 * opened. MEMORY is tried first, then another database file, and the query's own database is what
 * remains. The result owns a session only when one was made for another file; otherwise the cursor
 * points at a session of the query, which must outlive its use. KeptTargetFits repeats the choice
 * between the query's two sessions to tell whether an earlier cursor can serve again.
 */
#include "engine/sql/exec/command_target_table.h"

#include "engine/sql/exec/statement_context.h"
#include "engine/storage/base/secret_text.h"
#include "engine/storage/btree/unique_name.h"
#include "engine/storage/table/local_cursor.h"
#include "engine/storage/table/local_session.h"

namespace vsx {

TVSXTargetTable::TVSXTargetTable() = default;
TVSXTargetTable::~TVSXTargetTable() {
  // The cursor reads through the session: it goes first.
  Cursor.reset();
  Database.reset();
}
TVSXTargetTable::TVSXTargetTable(TVSXTargetTable&&) noexcept = default;
// A defaulted assignment would replace Database first, as it is declared first, and destroy the
// old session while the old cursor still points at it.
TVSXTargetTable& TVSXTargetTable::operator=(TVSXTargetTable&& other) noexcept {
  if (this == &other) return *this;
  // What this one held goes as the destructor lets it go: the cursor first.
  Cursor.reset();
  Database.reset();
  Database = std::move(other.Database);
  Cursor = std::move(other.Cursor);
  return *this;
}

namespace {

bool NamesMemory(TVSXStatementContext& query, bool inMemory) {
  return inMemory || query.InMemory();
}

}  // namespace

bool KeptTargetFits(const TVSXTargetTable& kept, TVSXStatementContext& query, const std::string& databaseFileName,
                    const std::string& tableName, bool inMemory) {
  if (!kept.Cursor || kept.Database || !databaseFileName.empty() || kept.Cursor->IsOpen) return false;
  const bool memory = NamesMemory(query, inMemory);
  const TVSXBaseSession* session = memory ? &query.MemorySession() : &query.DatabaseSession();
  return kept.Cursor->Session == session && kept.Cursor->InMemory == memory && kept.Cursor->TableName == tableName;
}

TVSXTargetTable OpenTargetTable(TVSXStatementContext& query, const std::string& databaseFileName,
                                const std::string& tableName, std::string password, bool inMemory) {
  TVSXTargetTable target;
  TVSXBaseSession* session = nullptr;
  if (NamesMemory(query, inMemory)) {
    session = &query.MemorySession();
  } else if (!databaseFileName.empty()) {
    auto database = std::make_unique<TVSXLocalSession>();
    database->DatabaseFileName = databaseFileName;
    database->MultiUser = query.MultiUser();
    if (database->MultiUser) database->SessionName = query.SessionName();
    database->DatabaseName = MakeUniqueName("TEMP_DB");
    database->Password.Password = std::move(password);
    // When the connection fails the password still sits in the session, so it is wiped before the
    // error passes on.
    try {
      database->SetConnected(true);
    } catch (...) {
      WipeSecret(database->Password.Password);
      throw;
    }
    WipeSecret(database->Password.Password);
    session = database.get();
    // Only ownership moves here; the session object keeps its address, so the plain pointer stays
    // good for the cursor below.
    target.Database = std::move(database);
  } else {
    session = &query.DatabaseSession();
  }
  WipeSecret(password);
  auto cursor = std::make_unique<TVSXLocalCursor>();
  cursor->Session = session;
  cursor->TableName = tableName;
  cursor->InMemory = NamesMemory(query, inMemory);
  target.Cursor = std::move(cursor);
  return target;
}

}  // namespace vsx
