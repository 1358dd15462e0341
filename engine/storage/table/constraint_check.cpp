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

class TVSXConstraintCheck {
 public:
  TVSXConstraintCheck(TVSXTableData& table, std::int32_t sessionID, const std::byte* buffer,
                      const std::byte* oldBuffer, bool inserting, const TVSXRecordID& recordID,
                      std::vector<std::int32_t>& freeKeys)
      : m_freeKeys(freeKeys),
        m_table(table),
        m_fields(table.FieldManager()->FieldDefs()),
        m_sessionID(sessionID),
        m_buffer(buffer),
        m_oldBuffer(oldBuffer),
        m_inserting(inserting),
        m_recordID(recordID) {}

  std::optional<TVSXViolation> Check(const TVSXConstraintDef& def) {
    switch (def.ConstraintType()) {
      case ctPrimaryKey:
        return CheckPrimaryKey(static_cast<const TVSXConstraintDefUnique&>(def));
      case ctUnique:
        if (HasDuplicate(def))
          return EVSXException::CreateFmt(30320, "Constraint unique '%s' violated. Duplicate found.", {def.Name()});
        return std::nullopt;
      case ctNotNull: {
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
    if (HasDuplicate(def))
      return EVSXException::CreateFmt(30319, "Primary Key constraint '%s' violated. Duplicate found.", {def.Name()});
    return std::nullopt;
  }

  bool HasDuplicate(const TVSXConstraintDef& def) {
    const TVSXBaseRecordManager* records = m_table.RecordManager();
    if (!records || records->RecordCount() == 0) return false;
    TVSXIndex& index = m_table.IndexManager()->GetIndex(def.ObjectRef().ID);
    if (m_inserting) {
      if (!index.KeyIsFree(m_sessionID, m_buffer)) return true;
      m_freeKeys.push_back(def.ObjectRef().ID);
      return false;
    }
    if (m_oldBuffer) return !index.KeyIsFreeForUpdate(m_sessionID, m_oldBuffer, m_buffer);
    // The row as stored is what the index holds for it.
    const std::int32_t size = std::max(m_fields.GetMemoryRecordSize(), 1);
    EngineBuffer stored(size, /*zeroed=*/true);
    if (!m_table.IndexManager()->IndexedTable().ReadIndexedRecord(m_sessionID, m_recordID, stored.data()))
      return !index.KeyIsFree(m_sessionID, m_buffer);
    return !index.KeyIsFreeForUpdate(m_sessionID, stored.data(), m_buffer);
  }

  std::optional<TVSXViolation> CheckRange(const TVSXConstraintDefCheck& def) {
    const std::int32_t fieldNo = FieldNoOf(def.ObjectRef().ID, 30028);
    if (IsFieldNull(fieldNo, m_buffer)) return std::nullopt;
    const TVSXFieldDef& field = m_fields.GetFieldDef(fieldNo);
    const std::byte* value = m_buffer + field.MemoryOffset();
    // Codes of CompareValueBuffers, bound first: 2 the bound is greater,
    // 1 it is less.
    const auto compare = [&](const TVSXVariant& bound) {
      return CompareValueBuffers(bound.Data(), value, bound.DataType(), field.BaseType(), false, false, -1, false);
    };
    if (!def.MinValue().IsNull() && compare(def.MinValue()) == 2)
      return EVSXException::CreateFmt(30029, "Constraint '%s' violated. Value in field '%s' cannot be lower than '%s'",
                                      {def.Name(), field.Name(), def.MinValue().GetAsString()});
    if (!def.MaxValue().IsNull() && compare(def.MaxValue()) == 1)
      return EVSXException::CreateFmt(30030,
                                      "Constraint '%s' violated. Value in field '%s' cannot be greater than '%s'",
                                      {def.Name(), field.Name(), def.MaxValue().GetAsString()});
    return std::nullopt;
  }

  std::vector<std::int32_t>& m_freeKeys;  // indexes asked while inserting that found the key free
  TVSXTableData& m_table;
  const TVSXFieldDefs& m_fields;
  std::int32_t m_sessionID;
  const std::byte* m_buffer;
  const std::byte* m_oldBuffer;
  bool m_inserting;
  TVSXRecordID m_recordID;
};

}  // namespace

bool TVSXBaseConstraintManager::CheckConstraints(std::int32_t sessionID, const std::byte* buffer,
                                                 const std::byte* oldBuffer, bool inserting,
                                                 const TVSXRecordID& recordID, bool raiseErrors) {
  m_freeKeys.Valid = false;
  m_freeKeys.IndexIDs.clear();
  if (!buffer) RaiseNilPointer(30033);
  TVSXConstraintCheck check(m_tableData, sessionID, buffer, oldBuffer, inserting, recordID, m_freeKeys.IndexIDs);
  for (std::int32_t i = 0; i < m_constraintDefs.GetCount(); ++i) {
    std::optional<TVSXViolation> violation = check.Check(m_constraintDefs.Get(i));
    if (!violation) continue;
    if (raiseErrors) throw *violation;
    return false;
  }
  const TVSXBaseRecordManager* records = m_tableData.RecordManager();
  // Only the check a post makes right before its insert (it raises) leaves
  // a note: a probe of a row that may still change does not.
  if (inserting && raiseErrors && records && !m_freeKeys.IndexIDs.empty())
    m_freeKeys = {true, sessionID, buffer, records->ChangeStamp(), std::move(m_freeKeys.IndexIDs)};
  return true;
}

bool TVSXBaseConstraintManager::KeyFoundFree(std::int32_t sessionID, const std::byte* buffer,
                                             std::int64_t changeStamp, std::int32_t indexID) const noexcept {
  if (!m_freeKeys.Valid || m_freeKeys.SessionID != sessionID || m_freeKeys.Buffer != buffer ||
      m_freeKeys.ChangeStamp != changeStamp)
    return false;
  return std::find(m_freeKeys.IndexIDs.begin(), m_freeKeys.IndexIDs.end(), indexID) != m_freeKeys.IndexIDs.end();
}

}  // namespace vsx
