// engine/sql/components/table_structure.cpp
// The table component's structure operations. Placeholders until the
// operations are built; each reports that it is not available yet.
#include <stdexcept>

#include "engine/sql/components/table.h"

namespace vsx {

namespace {
[[noreturn]] void NotBuilt(const char* what) {
  throw std::logic_error(std::string("TVSXTable::") + what + " is not available yet");
}
}  // namespace

void TVSXTable::CreateTable() { NotBuilt("CreateTable"); }
void TVSXTable::DeleteTable() { NotBuilt("DeleteTable"); }
void TVSXTable::RenameTable(const std::string&) { NotBuilt("RenameTable"); }
void TVSXTable::EmptyTable() { NotBuilt("EmptyTable"); }
void TVSXTable::RenameField(const std::string&, const std::string&) { NotBuilt("RenameField"); }
void TVSXTable::AddIndex(const std::string&, const std::string&, platform::TIndexOptions, const std::string&,
                         const std::string&) {
  NotBuilt("AddIndex");
}
void TVSXTable::DeleteIndex(const std::string&) { NotBuilt("DeleteIndex"); }
void TVSXTable::RepairTable() { NotBuilt("RepairTable"); }
bool TVSXTable::ImportTable(platform::TDataSet&, std::string&, const platform::TIndexDefs*) {
  NotBuilt("ImportTable");
}
bool TVSXTable::CopyTable(const std::string&, std::string&, bool&, const std::string&, const std::string&, bool,
                          bool, bool, std::int32_t, std::int32_t) {
  NotBuilt("CopyTable");
}
bool TVSXTable::RestructureTable() { NotBuilt("RestructureTable"); }
bool TVSXTable::RestructureTableWithLog(std::string&) { NotBuilt("RestructureTableWithLog"); }

}  // namespace vsx
