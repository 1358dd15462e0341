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
TVSXTargetTable& TVSXTargetTable::operator=(TVSXTargetTable&&) noexcept = default;

TVSXTargetTable OpenTargetTable(TVSXStatementContext& query, const std::string& databaseFileName,
                                const std::string& tableName, std::string password, bool inMemory) {
  TVSXTargetTable target;
  TVSXBaseSession* session = nullptr;
  if (inMemory || query.InMemory()) {
    session = &query.MemorySession();
  } else if (!databaseFileName.empty()) {
    auto database = std::make_unique<TVSXLocalSession>();
    database->DatabaseFileName = databaseFileName;
    database->MultiUser = query.MultiUser();
    if (database->MultiUser) database->SessionName = query.SessionName();
    database->DatabaseName = MakeUniqueName("TEMP_DB");
    database->Password.Password = std::move(password);
    try {
      database->SetConnected(true);
    } catch (...) {
      WipeSecret(database->Password.Password);
      throw;
    }
    WipeSecret(database->Password.Password);
    session = database.get();
    target.Database = std::move(database);
  } else {
    session = &query.DatabaseSession();
  }
  WipeSecret(password);
  auto cursor = std::make_unique<TVSXLocalCursor>();
  cursor->Session = session;
  cursor->TableName = tableName;
  cursor->InMemory = inMemory || query.InMemory();
  target.Cursor = std::move(cursor);
  return target;
}

}  // namespace vsx
