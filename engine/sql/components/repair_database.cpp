// Repairing: what can be read of a damaged file copied into a new one
// (database_maintenance.h).
#include <string>

#include "engine/sql/components/database.h"
#include "engine/sql/components/database_file_replace.h"
#include "engine/sql/components/database_maintenance.h"
#include "engine/sql/components/database_maintenance_handlers.h"

namespace vsx {

bool TVSXDatabase::RepairDatabase(std::string& log) {
  log.clear();
  const std::string copyName = m_databaseFileName + ".tmp";
  bool result = false;
  try {
    result = RepairDatabaseToFile(copyName, log);
  } catch (...) {
    DiscardDatabaseCopy(copyName);
    throw;
  }
  if (!result) {
    if (log.empty()) log = "Unknown error";
    DiscardDatabaseCopy(copyName);
    return false;
  }
  ReplaceDatabaseFile(copyName, m_databaseFileName, "RepairDatabase");
  return true;
}

bool TVSXDatabase::RepairDatabaseToFile(const std::string& fileName, std::string& log) {
  CheckInactive();
  ReadSettingsFromFile();
  TVSXMaintenanceHandlers handlers(*this, TVSXMaintenanceKind::Repair);
  return CopyToNewDatabase(fileName, log, true, m_password, CryptoAlgorithm, PageSize, PagesPerExtent,
                           m_maxConnections, handlers.Before(), handlers.Progress(), handlers.After());
}

void InstallDatabaseRepair() {
  TVSXDatabase::SetRepairProc([](TVSXDatabase& database, std::string& log) { return database.RepairDatabase(log); });
}

}  // namespace vsx
