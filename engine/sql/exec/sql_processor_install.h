// engine/sql/exec/sql_processor_install.h
// InstallStatementLayer: puts the statement layer into the seams below it:
// the SQL processor maker of local sessions (sql_processor_seam.h) and the
// subquery factory of expressions (subquery_statement.h). The engine's
// start-up calls it; RemoveStatementLayer takes both out again.
// Threads: call before sessions and statements exist.
#pragma once

namespace vsx {

void InstallStatementLayer() noexcept;
void RemoveStatementLayer() noexcept;

}  // namespace vsx
