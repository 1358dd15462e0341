// RestructureTable: the table rebuilt in the form of its restructure
// definitions. The old table steps aside under a temporary name, the new
// one is made under the old name and filled from it column by column (a
// column follows the number of the column it came from, so a renamed one
// keeps its values), and the old one goes. Whatever fails, the table ends
// up under its own name: the new one, or the old one given its name back.
#include <exception>
#include <memory>
#include <string>

#include "engine/sql/components/database.h"
#include "engine/sql/components/table.h"
#include "engine/sql/components/table_structure_p.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/btree/unique_name.h"
#include "platform/format.h"

namespace vsx {
namespace {

constexpr int kErrCreateInTransaction = 20182;
constexpr int kErrRestructureInTransaction = 20180;
constexpr const char* kLineEnd = "\r\n";

// The new table could not be made: its line is in Log, the old table is
// put back and the restructure answers false.
struct TCreateFailed {};

[[noreturn]] void RaiseRestructureInTransaction() {
  throw EVSXException::CreateFmt(kErrRestructureInTransaction,
                                 "Cannot perform '%s' operation on a database in transaction", {"RestructureTable"});
}

}  // namespace

bool TVSXTable::RestructureTable() {
  std::string log;
  return RestructureTableWithLog(log);
}

bool TVSXTable::RestructureTableWithLog(std::string& log) {
  CheckInactive();
  CheckTableName();
  {
    // Refused before anything is renamed, under the operation's own name.
    TDatabaseUse use(*this, kUseTableStructure);
    if (Database() != nullptr && Database()->InTransaction()) RaiseRestructureInTransaction();
  }
  const std::string oldName = m_tableName;
  RenameTable(MakeUniqueName("OLD_" + oldName + "_"));
  TVSXTable renewed(nullptr);
  // The table gets its own name back; a new one half made goes.
  const auto rollback = [&]() noexcept {
    try {
      renewed.Close();
      Close();
      if (m_tableName != oldName) {
        if (renewed.TableName() == oldName && renewed.Exists()) renewed.DeleteTable();
        RenameTable(oldName);
      }
    } catch (...) {
      // The restructure's own failure is the one to report.
    }
  };
  try {
    return RestructureRenamed(renewed, log, oldName);
  } catch (const TCreateFailed&) {
    rollback();
    return false;
  } catch (...) {
    rollback();
    throw;
  }
}

bool TVSXTable::RestructureRenamed(TVSXTable& renewed, std::string& log, const std::string& oldName) {
  renewed.SetTableName(oldName);
  renewed.SetInMemory(InMemory());
  renewed.SetTemporary(m_temporary);
  renewed.SetDatabaseName(DatabaseName());
  renewed.SetSessionName(SessionName());
  renewed.AdvFieldDefs().Assign(RestructureFieldDefs());
  renewed.AdvIndexDefs().Assign(RestructureIndexDefs(), false);
  try {
    renewed.CreateTable();
  } catch (const EVSXException& e) {
    if (e.NativeError() == kErrCreateInTransaction) RaiseRestructureInTransaction();
    log += platform::Format("Error restructuring table. Cannot create table due to error: %s", {std::string(e.what())}) +
           kLineEnd;
    throw TCreateFailed{};
  } catch (const std::exception& e) {
    log += platform::Format("Error restructuring table. Cannot create table due to error: %s", {std::string(e.what())}) +
           kLineEnd;
    throw TCreateFailed{};
  }
  renewed.Open();
  // Opening the old table reads its definitions again; the form it is to
  // take stays what the caller gave.
  TVSXAdvFieldDefs target;
  target.Assign(RestructureFieldDefs());
  Open();
  RestructureFieldDefs().Assign(target);
  bool result = false;
  bool continueWork = true;
  DoBeforeWork(TStructureWork::Restructure);
  try {
    const bool filtered = Filtered();
    SetFiltered(false);
    try {
      result = CopyRecordsFrom(*this, renewed, log, continueWork, false, true,
                               WorkProgress(TStructureWork::Restructure), 0, 99);
    } catch (...) {
      SetFiltered(filtered);
      throw;
    }
    SetFiltered(filtered);
  } catch (...) {
    DoAfterWorkQuietly(TStructureWork::Restructure);
    throw;
  }
  DoAfterWork(TStructureWork::Restructure);
  renewed.Close();
  Close();
  if (!result) {
    // Stopped by the user: the old table takes its place again.
    renewed.DeleteTable();
    RenameTable(oldName);
    return false;
  }
  try {
    DeleteTable();
  } catch (const std::exception& e) {
    // The old rows stay under the temporary name; the new table is in place.
    log += platform::Format("Error restructuring table. Cannot delete table due to error: %s", {std::string(e.what())}) +
           kLineEnd;
    result = false;
  }
  SetTableName(oldName);
  return result;
}

}  // namespace vsx
