// Repairing: what can be read of a damaged file copied into a new one
// (database_maintenance.h).
#include <exception>
#include <string>

#include "engine/sql/components/database.h"
#include "engine/sql/components/database_file_replace.h"
#include "engine/sql/components/database_maintenance.h"
#include "engine/sql/components/database_maintenance_handlers.h"

namespace vsx {

// The copy holds everything that could be read: it replaces the file even
// when rows were left out, so the user works on a file that reads whole, and
// the log says what was lost. True only when nothing was.
bool TVSXDatabase::RepairDatabase(std::string& log) {
  log.clear();
  const std::string copyName = m_databaseFileName + ".tmp";
  bool copied = false;
  try {
    copied = RepairDatabaseToFile(copyName, log);
    if (copied) ReplaceFileWithCopy(copyName, "RepairDatabase");
  } catch (const std::exception& error) {
    copied = false;
    if (!log.empty() && log.back() != '\n') log += "\r\n";
    log += error.what();
  } catch (...) {
    copied = false;
    log += "Unknown error";
  }
  if (!copied) {
    if (log.empty()) log = "Unknown error";
    DiscardDatabaseCopy(copyName);
    return false;
  }
  return log.empty();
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
