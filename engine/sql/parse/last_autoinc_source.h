// engine/sql/parse/last_autoinc_source.h
// LASTAUTOINC(table [MEMORY], field) reads a table's last autoincrement value
// through the table component, which lives above the expression code. The
// components install a TVSXLastAutoincSource at engine start-up; the node
// opens the table through it once, when it is parsed, and keeps it open.
//
//  * Open(SessionName, DatabaseName, TableName, InMemory): the table opened
//    read-only (errors of opening pass through).
//  * TVSXLastAutoincTable::FieldAdvancedType(FieldName): the field's advanced
//    type, 0 when the table has no such field.
//  * GetLastAutoinc(FieldName): the table's last autoincrement value of it.
// Without an installed source LASTAUTOINC raises 30511 "LASTAUTOINC is not
// available at line %d, column %d".
// Threads: installed before any parse; read without a lock.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace vsx {

class TVSXLastAutoincTable {
 public:
  virtual ~TVSXLastAutoincTable() = default;
  virtual std::uint8_t FieldAdvancedType(std::string_view fieldName) = 0;
  virtual std::int64_t GetLastAutoinc(std::string_view fieldName) = 0;
};

class TVSXLastAutoincSource {
 public:
  virtual std::unique_ptr<TVSXLastAutoincTable> Open(std::string_view sessionName, std::string_view databaseName,
                                                     std::string_view tableName, bool inMemory) = 0;

 protected:
  ~TVSXLastAutoincSource() = default;
};

// Null removes it.
void InstallLastAutoincSource(TVSXLastAutoincSource* source) noexcept;
TVSXLastAutoincSource* InstalledLastAutoincSource() noexcept;

}  // namespace vsx
