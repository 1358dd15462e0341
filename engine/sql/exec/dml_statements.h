// engine/sql/exec/dml_statements.h
// RegisterDataChangeStatements: makes the SQL processor build INSERT,
// UPDATE and DELETE (dml_insert.h, dml_update.h, dml_delete.h).
// Threads: at engine start-up, before statements run.
#pragma once

namespace vsx {

void RegisterDataChangeStatements() noexcept;

}  // namespace vsx
