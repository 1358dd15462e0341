// engine/sql/components/engine_startup.h
// The engine's start-up: what must be in place before the first session or
// database exists. The components that open databases (the session list,
// the database component) and every program or test that uses the engine
// call EngineStartup() once, early; later calls do nothing.
//
// It installs, in this order:
//  1. the expression layer into the storage seam (InstallExpressionLayer,
//     engine/sql/parse/expression_factory.h), so filters, locates and
//     computed defaults work;
//  2. the statement layer (InstallStatementLayer, engine/sql/exec/
//     sql_processor_install.h): the subquery factory of expressions;
//  3. the LASTAUTOINC source over the table component
//     (last_autoinc_table.h).
// EngineShutdown() removes them again (tests; the program simply ends).
// Threads: safe to call from several threads; the work runs once.
#pragma once

namespace vsx {

void EngineStartup();
void EngineShutdown() noexcept;

}  // namespace vsx
