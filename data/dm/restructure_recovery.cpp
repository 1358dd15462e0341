/*
 * Finds the table a broken-off restructure set aside and gives it its own name back. The caller
 * passes the name found by the search on to the recovery.
 */
#include "data/dm/restructure_recovery.h"

#include <vector>

#include "engine/sql/components/database.h"
#include "engine/sql/components/table.h"

namespace zelvane {

namespace {

// Folds only the letters a to z, independent of the locale.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    if (upper(text[i]) != upper(prefix[i])) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> FindInterruptedRestructure(vsx::TVSXDatabase& database, std::string_view table) {
  std::vector<std::string> names;
  database.GetTableNames(names);
  // The engine's temporary name: the prefix, then a GUID in braces.
  const std::string prefix = "OLD_" + std::string(table) + "_{";
  // The "_{" ending the prefix keeps similar names apart: a search for TTask passes over
  // "OLD_TTaskCategory_{...".
  for (const std::string& name : names)
    if (StartsWithNoCase(name, prefix)) return name;
  return std::nullopt;
}

void RecoverInterruptedRestructure(vsx::TVSXDatabase& database, std::string_view table, const std::string& leftover) {
  vsx::TVSXTable partial(nullptr);
  partial.SetDatabaseName(database.DatabaseName());
  partial.SetSessionName(database.SessionName());
  partial.SetTableName(std::string(table));
  // The name must be free before the rename. If the process dies between the two, the leftover is
  // still found next time and this deletion is skipped.
  if (database.TableExists(table)) partial.DeleteTable();
  vsx::TVSXTable old(nullptr);
  old.SetDatabaseName(database.DatabaseName());
  old.SetSessionName(database.SessionName());
  old.SetTableName(leftover);
  old.RenameTable(std::string(table));
}

}  // namespace zelvane
