// engine/sql/components/last_autoinc_table.h
// The LASTAUTOINC source (engine/sql/parse/last_autoinc_source.h) over the
// table component: LASTAUTOINC(table [MEMORY], field) opens a TVSXTable on
// the statement's session and database names (MEMORY: the in-memory
// database), read-only, and asks it for the field's last autoincrement
// value in that database's engine session (the session the statement runs
// in). EngineStartup installs it (engine_startup.h).
// Threads: the source is stateless; each table it opens serves one
// expression.
#pragma once

#include "engine/sql/parse/last_autoinc_source.h"

namespace vsx {

TVSXLastAutoincSource& TableLastAutoincSource() noexcept;

}  // namespace vsx
