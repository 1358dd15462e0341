// data/dm/restructure_recovery.h
// A table restructure steps the old table aside as "OLD_<table>_{guid}",
// makes the new one under the table's name and copies the rows into it,
// then drops the old one (engine/sql/components/table.h). A process killed
// on the way leaves the old table, with every row, under the temporary
// name, and beside it a new table that may hold only some rows, or none.
//
// FindInterruptedRestructure names such a leftover of table (its first, in
// the database's order), or nothing. RecoverInterruptedRestructure puts it
// back: the table under its own name, if any, goes, and the leftover takes
// its name again, so the restructure can run anew from every row. Both
// work on a connected database component; recovering needs the table free
// (no other process has it open).
// Threads: user-interface thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vsx {
class TVSXDatabase;
}

namespace zelvane {

std::optional<std::string> FindInterruptedRestructure(vsx::TVSXDatabase& database, std::string_view table);
void RecoverInterruptedRestructure(vsx::TVSXDatabase& database, std::string_view table, const std::string& leftover);

}  // namespace zelvane
