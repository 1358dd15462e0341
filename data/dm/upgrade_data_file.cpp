// TDM::UpgradeDataFile: an older data file brought to the current schema
// when it opens, step by step; each step looks at the file and does only
// what is missing, so a file that is current is only opened, and one whose
// upgrade was cut short (a process killed in a step) continues at the next
// open without losing a row.
//
//  1. Pages below 4096 bytes: the file is rewritten with 4096-byte pages,
//     500 connections and 8 pages per extent, its cipher and password kept,
//     tables repaired. Not counted as an upgrade.
//  2. TSystem gets LockRequest and LockTime, restructured in the shared
//     connection (the lock protocol needs these columns).
//  3. TContact gets Fax, Company, JobTitle and State, and a UID of 150.
//  4. TTask gets NrAttachments, and a UID of 150.
//  5. TAttachment is created when missing; a failure is shown (IDS_110)
//     and counts as no change, so the next open tries again.
//  6. TNote gets a UID of 150; every note whose UID is empty gets one,
//     whenever such a note is found.
//  7. When anything but the pages changed: IDS_112 and IDS_113.
// Steps 3, 4 and 6 restructure under the exclusive lock (RestructureExclusive);
// before each table step a restructure a killed process left half done is
// undone (restructure_recovery.h), under the lock as well except for
// TSystem.
#include <QString>
#include <initializer_list>
#include <string>

#include "data/dm/data_module.h"
#include "data/dm/data_module_host.h"
#include "data/dm/restructure_recovery.h"
#include "data/dm/schema_script.h"
#include "data/shared/uid.h"
#include "data/texts/data_module_texts.h"
#include "engine/sql/components/database.h"
#include "engine/sql/components/query.h"
#include "engine/sql/components/table.h"
#include "engine/storage/base/secret_text.h"
#include "engine/storage/base/sql_types.h"
#include "platform/data_access/database_error.h"
#include "platform/data_access/field.h"
#include "platform/exception.h"

namespace zelvane {

namespace {

constexpr std::int32_t kCurrentPageSize = 4096;
constexpr std::int32_t kCurrentPagesPerExtent = 8;
constexpr std::int32_t kCurrentMaxConnections = 500;
constexpr std::int32_t kUIDLength = 150;

struct TColumn {
  const char* Name;
  const char* Type;
  std::int32_t Size;
};

void AddColumn(vsx::TVSXAdvFieldDefs& defs, const TColumn& column) {
  vsx::TVSXAdvFieldDef& def = defs.AddFieldDef();
  def.Name = column.Name;
  def.DataType = vsx::FindSQLType(column.Type)->AdvancedType;
  def.Size = column.Size;
}

// Adds each column the definitions lack; true when one was added.
bool AddMissing(vsx::TVSXAdvFieldDefs& defs, std::initializer_list<TColumn> columns) {
  bool added = false;
  for (const TColumn& column : columns) {
    if (defs.FindFieldDef(column.Name) != nullptr) continue;
    AddColumn(defs, column);
    added = true;
  }
  return added;
}

// UID at 150 characters: widened when narrower, added when missing.
bool WidenOrAddUID(vsx::TVSXAdvFieldDefs& defs) {
  vsx::TVSXAdvFieldDef* uid = defs.FindFieldDef("UID");
  if (uid == nullptr) {
    AddColumn(defs, {"UID", "VARCHAR", kUIDLength});
    return true;
  }
  if (uid->Size >= kUIDLength) return false;
  uid->Size = kUIDLength;
  return true;
}

[[noreturn]] void RaiseNotRestructured(const std::string& table, const std::string& log) {
  throw platform::EDatabaseError(log.empty() ? "Error restructuring table " + table : log);
}

// Steps 3, 4 and 6: plan adds to the table's definitions what it lacks.
template <class Plan>
bool UpgradeTable(TDM& dm, const char* name, Plan plan) {
  if (auto leftover = FindInterruptedRestructure(*dm.DB, name)) {
    dm.LockExclusivelyOrAbort(siLang_DM().Text(93) + QString::fromLatin1(name) + QStringLiteral("..."));
    try {
      RecoverInterruptedRestructure(*dm.DB, name, *leftover);
    } catch (...) {
      dm.ReleaseExclusiveLock(false);
      throw;
    }
    dm.ReleaseExclusiveLock(false);
  }
  vsx::TVSXTable& table = *dm.T_Temp;
  table.Close();
  table.SetTableName(name);
  table.Open();
  const bool wanted = plan(table.RestructureFieldDefs());
  table.Close();
  if (wanted) dm.RestructureExclusive(table);
  return wanted;
}

// Every note without a UID gets one; true when one did.
bool FillEmptyNoteUIDs(vsx::TVSXTable& table) {
  table.Close();
  table.SetTableName("TNote");
  table.Open();
  bool filled = false;
  platform::TField* uid = table.FieldByName("UID");
  for (table.First(); !table.Eof(); table.Next()) {
    if (!uid->IsNull() && !uid->GetAsString().empty()) continue;
    table.Edit();
    uid->SetAsString(NewUID().toStdString());
    table.Post();
    filled = true;
  }
  table.Close();
  return filled;
}

}  // namespace

void TDM::UpgradeDataFile() {
  auto step = [this](int number) {
    if (UpgradeStepHook) UpgradeStepHook(number);
  };

  step(1);
  DB->Open();
  if (DB->PageSize < kCurrentPageSize) {
    std::string password = DB->Password();
    const std::uint8_t cipher = DB->CryptoAlgorithm;
    DB->Close();
    std::string log;
    // A file that cannot be rewritten now (another instance has it open)
    // keeps its pages; the next open tries again.
    try {
      DB->ChangeDatabaseSettings(log, true, password, cipher, kCurrentPageSize, kCurrentPagesPerExtent,
                                 kCurrentMaxConnections);
    } catch (...) {
      vsx::WipeSecret(password);
      throw;
    }
    vsx::WipeSecret(password);
    DB->Open();
  }

  bool changed = false;
  step(2);
  if (auto leftover = FindInterruptedRestructure(*DB, "TSystem")) {
    T_System->Close();
    RecoverInterruptedRestructure(*DB, "TSystem", *leftover);
  }
  T_System->Close();
  T_System->Open();
  if (AddMissing(T_System->RestructureFieldDefs(), {{"LockRequest", "WIDECHAR", 40}, {"LockTime", "DATETIME", 0}})) {
    T_System->Close();
    std::string log;
    if (!T_System->RestructureTableWithLog(log)) RaiseNotRestructured("TSystem", log);
    T_System->Open();
    changed = true;
  }

  step(3);
  changed |= UpgradeTable(*this, "TContact", [](vsx::TVSXAdvFieldDefs& defs) {
    const bool added = AddMissing(defs, {{"Fax", "VARCHAR", 50},
                                         {"Company", "WIDESTRING", 50},
                                         {"JobTitle", "WIDESTRING", 50},
                                         {"State", "WIDESTRING", 30}});
    return WidenOrAddUID(defs) || added;
  });

  step(4);
  changed |= UpgradeTable(*this, "TTask", [](vsx::TVSXAdvFieldDefs& defs) {
    const bool added = AddMissing(defs, {{"NrAttachments", "INTEGER", 0}});
    vsx::TVSXAdvFieldDef* uid = defs.FindFieldDef("UID");
    const bool widened = uid != nullptr && uid->Size < kUIDLength;
    if (widened) uid->Size = kUIDLength;
    return added || widened;
  });

  step(5);
  if (!DB->TableExists("TAttachment")) {
    vsx::TVSXQuery create(nullptr);
    create.SetDatabaseName(DB->DatabaseName());
    create.SetSQLText(AttachmentTableScript());
    try {
      create.ExecSQL();
      changed = true;
    } catch (const std::exception&) {
      // Not reported as an upgrade: the next open tries again.
      DMMessageBox(siLang_DM().Text(110), TDMBoxType::Error, TDMBoxButtons::Ok);
    }
  }

  step(6);
  changed |= UpgradeTable(*this, "TNote", WidenOrAddUID);
  changed |= FillEmptyNoteUIDs(*T_Temp);

  if (changed) {
    DMMessageBox(siLang_DM().Text(112) + QLatin1Char('\r') + siLang_DM().Text(113), TDMBoxType::Information,
                 TDMBoxButtons::Ok);
  }
}

}  // namespace zelvane
