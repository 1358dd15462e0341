/*
 * Connects each kind of definition statement with the maker that creates its command object.
 */
#include "engine/sql/exec/ddl_statements.h"

#include "engine/sql/exec/sql_processor.h"

namespace vsx {

// Has to run before the SQL processor meets such a statement. It is noexcept, so an exception from
// a registration would end the program.
void RegisterDefinitionStatements() noexcept {
  RegisterStatementMaker(TVSXStatementKind::CreateTable, &MakeCreateTableStatement);
  RegisterStatementMaker(TVSXStatementKind::DropTable, &MakeDropTableStatement);
  RegisterStatementMaker(TVSXStatementKind::TruncateTable, &MakeTruncateTableStatement);
  RegisterStatementMaker(TVSXStatementKind::AlterTable, &MakeAlterTableStatement);
  RegisterStatementMaker(TVSXStatementKind::RenameTable, &MakeRenameTableStatement);
  RegisterStatementMaker(TVSXStatementKind::CreateIndex, &MakeCreateIndexStatement);
  RegisterStatementMaker(TVSXStatementKind::DropIndex, &MakeDropIndexStatement);
}

}  // namespace vsx
