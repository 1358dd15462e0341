// engine/storage/table/constraint_manager.h
// TVSXBaseConstraintManager: a table's constraint list, owned by the table
// data, with the object ids its constraints refer to.
//
//  * ResolveConstraint stores the ids of what a constraint names:
//      PRIMARY KEY / UNIQUE: the index (ObjectRef) by name, missing: 30325
//        (primary key) / 30326 (unique) "Index '%s' not found"; every column's
//        field by name, missing: 30331 / 30332 "Field '%s' not found";
//      NOT NULL / CHECK: the field (ObjectRef) by name, missing: 30027
//        "Field '%s' not found";
//      another kind: 30037 "Not implemented yet".
//    ResolveAll resolves every constraint.
//  * NameConstraints names every unnamed NOT NULL and CHECK constraint
//    "$C_NotNull$" / "$C_Check$" + table name + "$" + field name; while the
//    name is taken, the decimal text of a random number 0-65534 is appended
//    to that base (a new number each time); the name is cut to 255
//    characters. An unnamed constraint of another kind raises 30038 "Not
//    implemented yet".
//  * AddConstraintForIndex: a primary or unique index adds its PRIMARY KEY or
//    UNIQUE constraint (constraint_defs.h) with a new object id, resolved;
//    RemoveConstraintForIndex deletes the first PRIMARY KEY or UNIQUE
//    constraint that names the index.
// The table's fields and indexes come from the table data's field and index
// managers.
// Threads: under the table's database lock.
#pragma once

#include <cstdint>

#include "engine/storage/table/constraint_defs.h"

namespace platform {
class TStream;
}

namespace vsx {

class TVSXIndexDef;
class TVSXTableData;

class TVSXBaseConstraintManager {
 public:
  explicit TVSXBaseConstraintManager(TVSXTableData& tableData) noexcept : m_tableData(tableData) {}
  virtual ~TVSXBaseConstraintManager() = default;
  TVSXBaseConstraintManager(const TVSXBaseConstraintManager&) = delete;
  TVSXBaseConstraintManager& operator=(const TVSXBaseConstraintManager&) = delete;

  void LoadFromStream(platform::TStream& stream) { m_constraintDefs.LoadFromStream(stream); }
  void SaveToStream(platform::TStream& stream) const { m_constraintDefs.SaveToStream(stream); }

  void ResolveConstraint(TVSXConstraintDef& def) const;
  void ResolveAll() const;
  void NameConstraints();
  void AddConstraintForIndex(const TVSXIndexDef& indexDef);
  void RemoveConstraintForIndex(std::int32_t indexID);

  TVSXConstraintDefs& ConstraintDefs() noexcept { return m_constraintDefs; }
  const TVSXConstraintDefs& ConstraintDefs() const noexcept { return m_constraintDefs; }
  TVSXTableData& TableData() const noexcept { return m_tableData; }

 private:
  TVSXTableData& m_tableData;
  TVSXConstraintDefs m_constraintDefs;
};

}  // namespace vsx
