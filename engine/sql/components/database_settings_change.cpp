// Changing the file's settings (page size, pages per extent, connections,
// cipher and password) by copying it (database_maintenance.h).
#include <string>

#include "engine/sql/components/database.h"
#include "engine/sql/components/database_file_replace.h"
#include "engine/sql/components/database_maintenance_handlers.h"
#include "engine/storage/base/engine_error.h"

namespace vsx {
namespace {

constexpr int kErrMaxConnections = 20274;

}  // namespace

bool TVSXDatabase::ChangeDatabaseSettings(std::string& log, bool repairTables, std::string_view password,
                                          std::uint8_t cryptoAlgorithm, std::int32_t pageSize,
                                          std::int32_t pagesPerExtent, std::int32_t maxConnections) {
  CheckInactive();
  // At least one connection must fit; the message states the rule applied.
  if (maxConnections <= 0) throw EVSXException(kErrMaxConnections, "MaxConnections value must be positive ( > 0)");
  const std::string copyName = m_databaseFileName + ".tmp";
  TVSXMaintenanceHandlers handlers(*this, TVSXMaintenanceKind::ChangeSettings);
  bool result = false;
  try {
    result = CopyToNewDatabase(copyName, log, repairTables, password, cryptoAlgorithm, pageSize, pagesPerExtent,
                               maxConnections, handlers.Before(), handlers.Progress(), handlers.After());
  } catch (...) {
    DiscardDatabaseCopy(copyName);
    throw;
  }
  if (!result) {
    DiscardDatabaseCopy(copyName);
    return false;
  }
  ReplaceFileWithCopy(copyName, "ChangeDatabaseSettings");
  SetPassword(password);
  CryptoAlgorithm = cryptoAlgorithm;
  return true;
}

}  // namespace vsx
