// What the SQL layer asks of a table dataset beside the platform contract:
// typed values (BLOBs through streams), copying a value to another cursor,
// a search condition, a projection, and the record copier.
#include <vector>

#include "engine/sql/values/variant.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/base/stream_exact.h"
#include "engine/sql/components/dataset.h"
#include "platform/data_access/field.h"

namespace vsx {

namespace {

// The cursor field (0-based in FieldDefs) behind fieldNo, -1 when none shows it.
std::int32_t ShownFieldOf(const TVSXCursor& cursor, std::int32_t fieldNo, bool byTableNumber) {
  if (!byTableNumber) return fieldNo;
  for (std::int32_t i = 0; i < cursor.FieldDefs->GetCount(); ++i)
    if (cursor.FieldDefs->GetFieldDef(i).FieldNo() == fieldNo) return i;
  return -1;
}

const TVSXFieldDef& FieldDefOf(const TVSXCursor& cursor, std::int32_t fieldNo, bool byTableNumber, int code) {
  const TVSXFieldDefs* list = byTableNumber ? cursor.TableFieldDefs.get() : cursor.FieldDefs.get();
  if (list == nullptr) RaiseNilPointer(code);
  if (fieldNo < 0 || fieldNo >= list->GetCount())
    throw EVSXException::CreateFmt(code, "Invalid field number - FieldNo = %d, FieldCount = %d",
                                   {fieldNo, list->GetCount()});
  return list->GetFieldDef(fieldNo);
}

}  // namespace

void TVSXDataSet::GetFieldValue(TVSXVariant& value, std::int32_t fieldNo, bool byTableNumber) {
  TVSXCursor& cursor = RequireCursor(10315);
  cursor.CurrentRecord = GetActiveRecBuf();
  const TVSXFieldDef& def = FieldDefOf(cursor, fieldNo, byTableNumber, 10315);
  if (!IsBLOBAdvancedType(def.AdvancedType())) {
    cursor.GetFieldValue(value, fieldNo, byTableNumber);
    return;
  }
  value.Clear(def.BaseType());
  value.SetNull();
  const std::int32_t shown = ShownFieldOf(cursor, fieldNo, byTableNumber);
  platform::TField* field = shown >= 0 ? FieldByNumber(shown + 1) : nullptr;
  if (field == nullptr) return;
  TVSXBLOBStream stream(*field, platform::bmRead);
  const std::int64_t size = stream.GetSize();
  if (size <= 0) return;
  std::vector<std::byte> bytes(static_cast<std::size_t>(size));
  stream.SetPosition(0);
  ReadStreamExact(bytes.data(), static_cast<std::int32_t>(size), stream, 10315);
  value.SetData(bytes.data(), static_cast<std::int32_t>(size), def.BaseType(), true);
}

void TVSXDataSet::SetFieldValue(const TVSXVariant& value, std::int32_t fieldNo, bool byTableNumber) {
  TVSXCursor& cursor = RequireCursor(10316);
  std::byte* record = GetActiveRecBuf();
  cursor.CurrentRecord = record;
  const TVSXFieldDef& def = FieldDefOf(cursor, fieldNo, byTableNumber, 10316);
  const std::int32_t shown = ShownFieldOf(cursor, fieldNo, byTableNumber);
  platform::TField* field = shown >= 0 ? FieldByNumber(shown + 1) : nullptr;
  if (!IsBLOBAdvancedType(def.AdvancedType()) || value.IsNull() || field == nullptr) {
    cursor.SetFieldValue(value, fieldNo, byTableNumber, record);
    return;
  }
  TVSXBLOBStream stream(*field, platform::bmWrite);
  if (value.Size() > 0) WriteStreamExact(value.Data(), value.Size(), stream, 10316);
  stream.Close();
}

void TVSXDataSet::CopyFieldValueTo(std::int32_t fieldNo, std::int32_t destFieldNo, TVSXDataSet* dest,
                                   bool byTableNumber) {
  TVSXCursor& cursor = RequireCursor(10500);
  if (dest == nullptr) RaiseNilPointer(10503);
  TVSXCursor& destCursor = dest->RequireCursor(10504);
  cursor.CurrentRecord = GetActiveRecBuf();
  destCursor.CurrentRecord = dest->GetActiveRecBuf();
  cursor.CopyFieldValueTo(fieldNo, byTableNumber, destFieldNo, destCursor);
}

void TVSXDataSet::SetSQLFilterExpression(TVSXAbstractExpression* expression, TVSXAO* op, TVSXCursor* outerCursor) {
  RequireCursor(10300).SetSQLFilterExpression(expression, op, outerCursor);
}

void TVSXDataSet::SetProjection(const std::vector<std::string>& fieldNames, const std::vector<std::string>& aliases) {
  TVSXCursor& cursor = RequireCursor(10320);
  cursor.SetProjection(fieldNames, aliases);
  // The cursor outlives the close below as the external cursor and comes
  // back to the dataset once reopened on it.
  std::unique_ptr<TVSXCursor> kept = std::move(m_ownedCursor);
  cursor.KeepProjection = true;
  cursor.First();
  m_externalCursor = &cursor;
  m_keepExternalCursor = true;
  try {
    Close();
    Open();
  } catch (...) {
    m_keepExternalCursor = false;
    cursor.KeepProjection = false;
    if (Active()) {
      try {
        Close();
      } catch (...) {
        // The reopening's failure is the one to report.
      }
    }
    m_externalCursor = nullptr;
    m_cursor = nullptr;
    kept.reset();
    try {
      Open();  // without the projection, on a new cursor
    } catch (...) {
      // The dataset stays closed; the first failure is the one to report.
    }
    throw;
  }
  m_keepExternalCursor = false;
  cursor.KeepProjection = false;
  m_externalCursor = nullptr;
  m_ownedCursor = std::move(kept);
}

bool TVSXDataSet::CopyRecordsFrom(platform::TDataSet& source, platform::TDataSet& dest, std::string& log,
                                  bool& continueWork, bool ignoreErrors, bool byFieldNumber,
                                  const TVSXProgressEvent& progressEvent, std::int32_t progressMin,
                                  std::int32_t progressMax, std::int64_t* copiedCount) {
  const std::string tableName = CopierTableName();
  TVSXRecordCopy settings;
  settings.TableName = tableName;
  settings.IgnoreErrors = ignoreErrors;
  settings.ProgressEvent = progressEvent;
  settings.ProgressMin = progressMin;
  settings.ProgressMax = progressMax;
  auto* from = dynamic_cast<TVSXDataSet*>(&source);
  auto* to = dynamic_cast<TVSXDataSet*>(&dest);
  if (byFieldNumber && from != nullptr && to != nullptr && from->IsTableComponent() && to->IsTableComponent()) {
    // A column renamed in the restructure list keeps its values: follow the
    // number of the column each restructured definition came from.
    settings.DestFieldByNumber = [from](const platform::TField& field) {
      const TVSXAdvFieldDef* adv = from->AdvFieldDefs().FindFieldDef(field.FieldName());
      if (adv == nullptr) return -1;
      TVSXAdvFieldDefs& restructure = from->RestructureFieldDefs();
      for (std::int32_t j = 0; j < restructure.Count(); ++j)
        if (restructure[j].FieldNo == adv->FieldNo) return static_cast<int>(j);
      return -1;
    };
  }
  return CopyRecords(source, dest, settings, log, continueWork, copiedCount);
}

}  // namespace vsx
