// engine/sql/exec/sql_processor_install.h
// InstallStatementLayer: puts the statement layer into the seam below it,
// the subquery factory of expressions (subquery_statement.h). The engine's
// start-up calls it; RemoveStatementLayer takes it out again.
// Threads: call before statements exist.
#pragma once

namespace vsx {

void InstallStatementLayer() noexcept;
void RemoveStatementLayer() noexcept;

}  // namespace vsx
