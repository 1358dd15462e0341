// CheckConstraints: a row against the table's NOT NULL, CHECK, UNIQUE and
// PRIMARY KEY constraints (constraint_manager.h).
#include <algorithm>
#include <optional>
#include <string>

#include "engine/sql/values/compare_values.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/memory_manager.h"
#include "engine/storage/table/constraint_manager.h"
#include "engine/storage/table/index_manager.h"
#include "engine/storage/table/table_data.h"

namespace vsx {
namespace {

// A violation found, raised or reported by the caller as asked.
using TVSXViolation = EVSXException;

// Takes a bare name instead of a constraint so that RaiseDuplicateKey can also report an index
// that has no constraint.
TVSXViolation DuplicateFound(bool primary, const std::string& name) {
  if (primary) return EVSXException::CreateFmt(30319, "Primary Key constraint '%s' violated. Duplicate found.", {name});
  return EVSXException::CreateFmt(30320, "Constraint unique '%s' violated. Duplicate found.", {name});
}

TVSXViolation DuplicateViolation(const TVSXConstraintDef& def) {
  return DuplicateFound(def.ConstraintType() == ctPrimaryKey, def.Name());
}

// Tests one row against one constraint at a time. Violations come back as values, so the caller
// can throw them, turn them into false or put an earlier duplicate in their place. The table,
// field definitions and both buffers are borrowed and must outlive the object.
class TVSXConstraintCheck {
 public:
  // deferKeys: duplicate tests are left to the insert (constraint_manager.h).
  TVSXConstraintCheck(TVSXTableData& table, std::int32_t sessionID, const std::byte* buffer,
                      const std::byte* oldBuffer, bool inserting, const TVSXRecordID& recordID, bool deferKeys)
      : m_table(table),
        m_fields(table.FieldManager()->FieldDefs()),
        m_sessionID(sessionID),
        m_buffer(buffer),
        m_oldBuffer(oldBuffer),
        m_inserting(inserting),
        m_deferKeys(deferKeys),
        m_recordID(recordID) {}

  // The duplicate violation of def, a PRIMARY KEY or UNIQUE constraint, at
  // once (a deferred test made after all).
  std::optional<TVSXViolation> Duplicate(const TVSXConstraintDef& def) {
    const bool primary = def.ConstraintType() == ctPrimaryKey;
    // Other kinds must stop here, since HasDuplicate takes the constraint's object ID for an index
    // ID.
    if ((!primary && def.ConstraintType() != ctUnique) || !HasDuplicate(def, /*mayDefer=*/false)) return std::nullopt;
    return DuplicateViolation(def);
  }

  // Only a broken rule is returned. A field that can't be found or an unknown constraint kind is
  // thrown, even when the caller of CheckConstraints asked for no errors.
  std::optional<TVSXViolation> Check(const TVSXConstraintDef& def) {
    switch (def.ConstraintType()) {
      case ctPrimaryKey:
        return CheckPrimaryKey(static_cast<const TVSXConstraintDefUnique&>(def));
      case ctUnique:
        if (HasDuplicate(def, m_deferKeys)) return DuplicateViolation(def);
        return std::nullopt;
      case ctNotNull: {
        // For NOT NULL and CHECK the object reference holds a field ID, which has to be turned
        // into a position in the field list first.
        const std::int32_t fieldNo = FieldNoOf(def.ObjectRef().ID, 30024);
        if (!IsFieldNull(fieldNo, m_buffer)) return std::nullopt;
        return EVSXException::CreateFmt(30026, "Constraint '%s' violated. Value in field '%s' cannot be null",
                                        {def.Name(), m_fields.GetFieldDef(fieldNo).Name()});
      }
      case ctCheck:
        return CheckRange(static_cast<const TVSXConstraintDefCheck&>(def));
      default:
        throw EVSXException(30036, "Not implemented yet");
    }
  }

 private:
  std::int32_t FieldNoOf(std::int32_t fieldID, int code) const {
    const std::int32_t fieldNo = m_fields.IndexOfObjectID(fieldID);
    if (fieldNo == -1) throw EVSXException::CreateFmt(code, "Field #%d not found", {fieldID});
    return fieldNo;
  }

  // A key is refused as null only when all its columns are null. With columns A and B, the row
  // (null, 5) goes on to the duplicate test, while (null, null) gives 30330 naming "A,B".
  std::optional<TVSXViolation> CheckPrimaryKey(const TVSXConstraintDefUnique& def) {
    std::string names;
    bool allNull = true;
    for (const TVSXObjectRef& column : def.Columns()) {
      const std::int32_t fieldNo = FieldNoOf(column.ID, 30329);
      if (!names.empty()) names += ",";
      names += m_fields.GetFieldDef(fieldNo).Name();
      allNull = allNull && IsFieldNull(fieldNo, m_buffer);
    }
    if (allNull)
      return EVSXException::CreateFmt(30330, "Constraint '%s' violated. Value in field '%s' cannot be null",
                                      {def.Name(), names});
    if (HasDuplicate(def, m_deferKeys)) return DuplicateViolation(def);
    return std::nullopt;
  }

  // mayDefer: a deferred test answers "none" now.
  bool HasDuplicate(const TVSXConstraintDef& def, bool mayDefer) {
    // This "none" is provisional: if a later constraint fails, CheckConstraints makes the skipped
    // test through Duplicate.
    if (mayDefer) return false;
    const TVSXBaseRecordManager* records = m_table.RecordManager();
    // With no records there is no key to collide with, so the index isn't looked up at all.
    if (!records || records->RecordCount() == 0) return false;
    TVSXIndex& index = m_table.IndexManager()->GetIndex(def.ObjectRef().ID);
    if (m_inserting) return !index.KeyIsFree(m_sessionID, m_buffer);
    // An update passes the old row along with the new one, so that keeping its own key isn't taken
    // for a duplicate.
    if (m_oldBuffer) return !index.KeyIsFreeForUpdate(m_sessionID, m_oldBuffer, m_buffer);
    // The row as stored is what the index holds for it.
    const std::int32_t size = std::max(m_fields.GetMemoryRecordSize(), 1);
    // The size is at least 1, so the buffer is never empty even if the record size is 0.
    EngineBuffer stored(size, /*zeroed=*/true);
    // When the stored row can't be read there is no old key to allow for, and the new key is
    // tested as for an insert.
    if (!m_table.IndexManager()->IndexedTable().ReadIndexedRecord(m_sessionID, m_recordID, stored.data()))
      return !index.KeyIsFree(m_sessionID, m_buffer);
    return !index.KeyIsFreeForUpdate(m_sessionID, stored.data(), m_buffer);
  }

  std::optional<TVSXViolation> CheckRange(const TVSXConstraintDefCheck& def) {
    const std::int32_t fieldNo = FieldNoOf(def.ObjectRef().ID, 30028);
    // A null value passes any range; refusing it is left to a NOT NULL constraint.
    if (IsFieldNull(fieldNo, m_buffer)) return std::nullopt;
    const TVSXFieldDef& field = m_fields.GetFieldDef(fieldNo);
    const std::byte* value = m_buffer + field.MemoryOffset();
    // Codes of CompareValueBuffers, bound first: 2 the bound is greater,
    // 1 it is less.
    const auto compare = [&](const TVSXVariant& bound) {
      // The bound is the left operand, so the codes read in reverse for the value. With minimum 10
      // and value 7 the result is 2, too low; with maximum 100 and value 120 it is 1, too high. A
      // value equal to its bound gives neither code, so both limits are inclusive.
      return CompareValueBuffers(bound.Data(), value, bound.DataType(), field.BaseType(), false, false, -1, false);
    };
    // A null bound leaves its side of the range open.
    if (!def.MinValue().IsNull() && compare(def.MinValue()) == 2)
      return EVSXException::CreateFmt(30029, "Constraint '%s' violated. Value in field '%s' cannot be lower than '%s'",
                                      {def.Name(), field.Name(), def.MinValue().GetAsString()});
    if (!def.MaxValue().IsNull() && compare(def.MaxValue()) == 1)
      return EVSXException::CreateFmt(30030,
                                      "Constraint '%s' violated. Value in field '%s' cannot be greater than '%s'",
                                      {def.Name(), field.Name(), def.MaxValue().GetAsString()});
    return std::nullopt;
  }

  TVSXTableData& m_table;
  const TVSXFieldDefs& m_fields;
  std::int32_t m_sessionID;
  const std::byte* m_buffer;
  const std::byte* m_oldBuffer;
  bool m_inserting;
  bool m_deferKeys;
  TVSXRecordID m_recordID;
};

}  // namespace

// Walks the constraints in list order and stops at the first violation, which is thrown or
// answered with false as raiseErrors says. Deferring the key tests must not change which violation
// is reported, hence the look back whenever something fails.
bool TVSXBaseConstraintManager::CheckConstraints(std::int32_t sessionID, const std::byte* buffer,
                                                 const std::byte* oldBuffer, bool inserting,
                                                 const TVSXRecordID& recordID, bool raiseErrors) {
  if (!buffer) RaiseNilPointer(30033);
  // A caller that wants just true or false needs the duplicate answer now, so deferral also
  // requires raiseErrors.
  const bool deferKeys = inserting && raiseErrors && m_tableData.InsertRefusesDuplicateKeys();
  TVSXConstraintCheck check(m_tableData, sessionID, buffer, oldBuffer, inserting, recordID, deferKeys);
  // The first duplicate among the constraints before the one at failed,
  // whose tests were left to the insert.
  const auto deferredDuplicate = [&](std::int32_t failed) -> std::optional<TVSXViolation> {
    // With UNIQUE at 0 and NOT NULL at 1, a null found at 1 first has constraint 0 tested for
    // real; a duplicate there is reported as 30320 instead of 30026. Without deferral the loop
    // doesn't run.
    for (std::int32_t i = 0; deferKeys && i < failed; ++i)
      if (std::optional<TVSXViolation> duplicate = check.Duplicate(m_constraintDefs.Get(i))) return duplicate;
    return std::nullopt;
  };
  for (std::int32_t i = 0; i < m_constraintDefs.GetCount(); ++i) {
    std::optional<TVSXViolation> violation;
    try {
      violation = check.Check(m_constraintDefs.Get(i));
    } catch (...) {
      // An exception from a later check gives way to an earlier duplicate too. Throwing is right
      // here whatever the caller asked, because a duplicate can be found only when deferKeys, and
      // so raiseErrors, is set.
      if (std::optional<TVSXViolation> duplicate = deferredDuplicate(i)) throw *duplicate;
      throw;
    }
    if (!violation) continue;
    if (std::optional<TVSXViolation> duplicate = deferredDuplicate(i)) violation = std::move(duplicate);
    if (raiseErrors) throw *violation;
    return false;
  }
  return true;
}

// Turns an index's refusal of an inserted row into the error to report, and throws on every path.
// The key constraints are tested again in list order, so the first one violated is named even if a
// different index refused the row.
void TVSXBaseConstraintManager::RaiseDuplicateKey(std::int32_t sessionID, const std::byte* buffer,
                                                  std::int32_t indexID) {
  TVSXConstraintCheck check(m_tableData, sessionID, buffer, nullptr, /*inserting=*/true, TVSXRecordID{},
                            /*deferKeys=*/false);
  const TVSXConstraintDef* ofIndex = nullptr;
  for (std::int32_t i = 0; i < m_constraintDefs.GetCount(); ++i) {
    const TVSXConstraintDef& def = m_constraintDefs.Get(i);
    if (std::optional<TVSXViolation> duplicate = check.Duplicate(def)) throw EVSXDuplicateKey(std::move(*duplicate));
    const bool keyConstraint = def.ConstraintType() == ctPrimaryKey || def.ConstraintType() == ctUnique;
    // Remembers the first key constraint of the refusing index, in case the repeated tests find no
    // duplicate.
    if (keyConstraint && def.ObjectRef().ID == indexID && !ofIndex) ofIndex = &def;
  }
  if (ofIndex) throw EVSXDuplicateKey(DuplicateViolation(*ofIndex));
  // An index without a constraint of its own refuses by its own name, an
  // error of the insert, not of the check.
  const TVSXIndexDef& def = m_tableData.IndexManager()->GetIndex(indexID).IndexDef();
  throw DuplicateFound(def.Primary(), def.Name());
}

}  // namespace vsx
