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
//  * CheckConstraints(S, Buffer, OldBuffer, Inserting, RecordID, RaiseErrors)
//    checks the memory-form row Buffer against every constraint in list
//    order and stops at the first violation: raised when RaiseErrors, else
//    the result is false; true when none is violated. The violations:
//      PRIMARY KEY: every key column NULL: 30330 "Constraint '%s' violated.
//        Value in field '%s' cannot be null" (the key's field names joined
//        with ","); a duplicate: 30319 "Primary Key constraint '%s'
//        violated. Duplicate found." A partly NULL key goes on to the
//        duplicate test.
//      UNIQUE: a duplicate: 30320 "Constraint unique '%s' violated.
//        Duplicate found."
//      NOT NULL: 30026 "Constraint '%s' violated. Value in field '%s' cannot
//        be null".
//      CHECK on a value that is not NULL: below the minimum 30029
//        "Constraint '%s' violated. Value in field '%s' cannot be lower than
//        '%s'", above the maximum 30030 "... cannot be greater than '%s'"
//        (the bound as text; compared case-sensitively, bound first, by
//        CompareValueBuffers).
//    The duplicate test finds nothing in a table without rows; else it asks
//    the constraint's index: KeyIsFree(Buffer) when inserting,
//    KeyIsFreeForUpdate(OldBuffer, Buffer) when updating (without OldBuffer
//    the row stored at RecordID stands for it).
//    The raising check of a row to insert into a table whose insert refuses
//    duplicate keys (TVSXTableData::InsertRefusesDuplicateKeys) leaves the
//    duplicate tests to that insert; when a later constraint fails (or its
//    test raises) the tests left out before it are made first, so the
//    violation reported is the same either way.
//  * RaiseDuplicateKey(S, Buffer, IndexID): after such an insert refused
//    the row (its changes undone): raises, as EVSXDuplicateKey, the first
//    PRIMARY KEY or UNIQUE constraint in list order whose duplicate test
//    fails, else index IndexID's constraint; an index without one raises a
//    plain EVSXException with the index's name (the 30319 / 30320 texts).
//    A constraint naming a field id the table lacks raises whatever
//    RaiseErrors says: 30329 (PRIMARY KEY column), 30024 (NOT NULL), 30028
//    (CHECK) "Field #%d not found"; another kind raises 30036 "Not
//    implemented yet"; a missing Buffer 30033 "Nil pointer occured".
// The table's fields and indexes come from the table data's field and index
// managers.
// Threads: under the table's database lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/table/constraint_defs.h"
#include "engine/storage/table/record_forms.h"

namespace platform {
class TStream;
}

namespace vsx {

class TVSXIndexDef;
class TVSXTableData;

// A row refused for a key a unique or primary index already holds, found
// as the row went into its indexes; the cursor treats it as the constraint
// check's refusal (the row stays in edit).
class EVSXDuplicateKey : public EVSXException {
 public:
  explicit EVSXDuplicateKey(EVSXException&& violation) : EVSXException(std::move(violation)) {}
};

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
  bool CheckConstraints(std::int32_t sessionID, const std::byte* buffer, const std::byte* oldBuffer, bool inserting,
                        const TVSXRecordID& recordID, bool raiseErrors);

  [[noreturn]] void RaiseDuplicateKey(std::int32_t sessionID, const std::byte* buffer, std::int32_t indexID);
  TVSXConstraintDefs& ConstraintDefs() noexcept { return m_constraintDefs; }
  const TVSXConstraintDefs& ConstraintDefs() const noexcept { return m_constraintDefs; }
  TVSXTableData& TableData() const noexcept { return m_tableData; }

 private:
  TVSXTableData& m_tableData;
  TVSXConstraintDefs m_constraintDefs;
};

}  // namespace vsx
