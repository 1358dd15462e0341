// Compacting: the file rebuilt without its free space (database_maintenance.h).
#include <string>

#include "engine/sql/components/database.h"
#include "engine/sql/components/database_file_replace.h"
#include "engine/sql/components/database_maintenance_handlers.h"
#include "engine/storage/base/engine_error.h"

namespace vsx {
namespace {

constexpr int kErrOperationFailed = 30456;
constexpr const char* kOperation = "CompactDatabase";

}  // namespace

// CompactDatabaseToFile raises on every failure instead of returning false, so the file is
// replaced only by a finished copy.
bool TVSXDatabase::CompactDatabase() {
  const std::string copyName = m_databaseFileName + ".tmp";
  CompactDatabaseToFile(copyName);
  ReplaceFileWithCopy(copyName, kOperation);
  return true;
}

bool TVSXDatabase::CompactDatabaseToFile(const std::string& fileName) {
  CheckClosedOrClose();
  // Must precede the copy: the cipher, page size and limits passed below are this component's
  // members, which may still hold defaults such as 4096 for PageSize.
  ReadSettingsFromFile();
  TVSXMaintenanceHandlers handlers(*this, TVSXMaintenanceKind::Compact);
  std::string log;
  bool result = false;
  try {
    result = CopyToNewDatabase(fileName, log, false, m_password, CryptoAlgorithm, PageSize, PagesPerExtent,
                               m_maxConnections, handlers.Before(), handlers.Progress(), handlers.After());
  } catch (...) {
    DiscardDatabaseCopy(fileName);
    throw;
  }
  // A copy that reports failure without raising is discarded as well, and its log becomes part of
  // the error text.
  if (!result) {
    DiscardDatabaseCopy(fileName);
    throw EVSXException::CreateFmt(kErrOperationFailed, "Operation %s failed: %s", {kOperation, log});
  }
  return true;
}

}  // namespace vsx
