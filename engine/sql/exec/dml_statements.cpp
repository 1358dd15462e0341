/*
 * Hands the SQL processor one maker function for each of the INSERT, UPDATE and DELETE kinds;
 * another data-changing kind would need its own line here.
 */
#include "engine/sql/exec/dml_statements.h"

#include "engine/sql/exec/dml_delete.h"
#include "engine/sql/exec/dml_insert.h"
#include "engine/sql/exec/dml_update.h"
#include "engine/sql/exec/sql_processor.h"

namespace vsx {

void RegisterDataChangeStatements() noexcept {
  RegisterStatementMaker(TVSXStatementKind::Insert, &MakeInsertStatement);
  RegisterStatementMaker(TVSXStatementKind::Update, &MakeUpdateStatement);
  RegisterStatementMaker(TVSXStatementKind::Delete, &MakeDeleteStatement);
}

}  // namespace vsx
