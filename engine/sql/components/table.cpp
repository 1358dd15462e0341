// The table component's life: properties, the table cursor, field and index
// definitions, the active index, new rows and the SQL layer's index
// services. Keys, ranges and the master link are in table_keys.cpp.
#include "engine/sql/components/table.h"

#include "engine/sql/components/database.h"
#include "engine/sql/components/field_def_conversions.h"
#include "engine/sql/components/index_def_conversions.h"
#include "engine/sql/components/table_structure_p.h"
#include "engine/sql/components/engine_wait_form.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/file/design_time_mode.h"
#include "engine/storage/table/local_cursor.h"
#include "engine/storage/table/local_session.h"
#include "platform/collation.h"
#include "platform/data_access/data_source.h"
#include "platform/data_access/database_error.h"
#include "platform/data_access/field.h"

namespace vsx {
namespace {

// Whether every field of index is a field object of dataSet (also true for
// a dataset without field objects when emptyMeansAll).
bool IndexFieldsPresent(const platform::TDataSet& dataSet, const platform::TIndexDef& index, bool emptyMeansAll) {
  if (emptyMeansAll && dataSet.FieldCount() == 0) return true;
  std::vector<std::string> names;
  SplitFieldNames(names, index.Fields);
  for (const std::string& name : names)
    if (dataSet.FindField(name) == nullptr) return false;
  return true;
}

}  // namespace

void TVSXExportToSqlOptions::Assign(const platform::TPersistent& source) {
  if (const auto* other = dynamic_cast<const TVSXExportToSqlOptions*>(&source)) {
    Structure = other->Structure;
    AddDropTable = other->AddDropTable;
    BlobSettings = other->BlobSettings;
    Data = other->Data;
    FieldNamesInInserts = other->FieldNamesInInserts;
    return;
  }
  platform::TPersistent::Assign(source);
}

TVSXTable::TVSXTable(platform::TComponent* owner)
    : TVSXDataSet(owner),
      m_masterLink(std::make_unique<platform::TMasterDataLink>(this)),
      m_exportOptions(std::make_unique<TVSXExportToSqlOptions>()) {
  m_masterLink->OnMasterChange = [this](platform::TObject*) { MasterChanged(); };
  m_masterLink->OnMasterDisable = [this](platform::TObject*) { MasterDisabled(); };
}

TVSXTable::~TVSXTable() {
  // Closing here, before the base destructor runs, lets virtual calls made by Close still reach
  // this class's overrides and members.
  Destroying();
  try {
    Close();
  } catch (...) {
    // A table being destroyed reports nothing; the cursor goes with it.
  }
  m_masterLink->SetDataSource(nullptr);
}

// --- Properties ----------------------------------------------------------------

void TVSXTable::SetTableName(const std::string& name) {
  // An unchanged name returns before the inactive check, so assigning the same name to an open
  // table does not raise.
  if (name == m_tableName) return;
  CheckInactive();
  m_tableName = name;
  // Goes through DataEvent, which marks the index definitions stale because they described the old
  // table.
  DataEvent(platform::dePropertyChange, 0);
}

void TVSXTable::SetExclusive(bool value) {
  CheckInactive();
  m_exclusive = value;
}

void TVSXTable::SetTemporary(bool value) {
  CheckInactive();
  m_temporary = value;
  // Turning the flag on also moves the table to the TEMP database; turning it off leaves that
  // database name in place.
  if (value) SetDatabaseName("TEMP");
}

void TVSXTable::CheckTableName() const {
  // A name of nothing but spaces, tabs and line ends counts as missing.
  if (m_tableName.find_first_not_of(" \t\r\n") == std::string::npos) platform::DatabaseError("Missing TableName property", this);
}

// Asks the held database component when there is one; otherwise takes one with GetDatabase and
// hands it back on both the normal and the failing path. An exception raised while asking reads as
// false, so false can also mean that the database could not be reached.
bool TVSXTable::Exists() {
  if (DatabaseName().empty()) return false;
  try {
    if (Database() != nullptr) return Database()->TableExists(m_tableName);
    TVSXDatabase* database = GetDatabase();
    bool exists = false;
    try {
      exists = database->TableExists(m_tableName);
    } catch (...) {
      ReleaseDatabaseComponent(database);
      throw;
    }
    ReleaseDatabaseComponent(database);
    return exists;
  } catch (...) {
    return false;
  }
}

void TVSXTable::DataEvent(platform::TDataEvent event, std::intptr_t info) {
  if (event == platform::dePropertyChange) IndexDefs().Updated = false;
  TVSXDataSet::DataEvent(event, info);
}

void TVSXTable::PSSetCommandText(const std::string& text) {
  if (!text.empty()) SetTableName(text);
}

// --- Cursor and definitions ----------------------------------------------------

std::unique_ptr<TVSXLocalCursor> TVSXTable::NewTableCursor() {
  TVSXDatabase* database = Database();
  if (database == nullptr || database->LocalSession() == nullptr)
    platform::DatabaseError("Cannot perform this operation on a closed database", this);
  auto cursor = std::make_unique<TVSXLocalCursor>();
  cursor->Session = database->LocalSession();
  cursor->TableName = m_tableName;
  return cursor;
}

std::unique_ptr<TVSXLocalCursor> TVSXTable::CreateTableCursor() {
  TVSXDatabase* database = Database();
  // Raises when no database component is held or it has no engine session, so database is not null
  // in the lines below.
  std::unique_ptr<TVSXLocalCursor> cursor = NewTableCursor();
  cursor->Exclusive = m_exclusive;
  cursor->ReadOnly = ReadOnly || database->ReadOnly();
  cursor->InMemory = InMemory();
  cursor->Temporary = m_temporary;
  cursor->CreateIfMissing = InMemory() || m_temporary;
  cursor->TempStorageMode = TempStorageMode();
  cursor->RepairTable = RepairMode;
  // Must come before the FieldDefs count is tested below, since persistent fields alone can make
  // that count nonzero.
  AddFieldDefsOfFieldObjects();
  // A temporary or in-memory table may not exist yet and is then created by the opening, so the
  // engine's definitions have to be filled first.
  if (m_temporary || InMemory()) {
    if (IndexDefs().Count() > 0) {
      IndexDefsToAdvIndexDefs(IndexDefs(), AdvIndexDefs());
      AdvIndexDefsToEngineIndexDefs(AdvIndexDefs(), EngineIndexDefs(), FieldDefs());
    }
    // With no field definitions at all, the columns come from the advanced definitions; otherwise
    // FieldDefs wins and AdvFieldDefs is not read here.
    if (FieldDefs().Count() == 0)
      AdvFieldDefsToEngineDefs(AdvFieldDefs(), EngineFieldDefs(), EngineIndexDefs(), false, EngineConstraintDefs());
    else
      FieldDefsToEngineFieldDefs(FieldDefs(), EngineFieldDefs());
  }
  cursor->OpenTable(EngineFieldDefs(), EngineIndexDefs(), EngineConstraintDefs());
  // Copied back so the property shows the mode the cursor has after opening: a read-only database
  // makes the table read-only too.
  ReadOnly = cursor->ReadOnly;
  return cursor;
}

std::uint8_t TVSXTable::TempStorageMode() const {
  if (InMemory()) return 1;
  const TVSXDatabase* database = Database();
  if (database == nullptr) return 0;
  // A component made by its session leaves the choice to this table's DisableTempFiles; for
  // another one the database's own setting counts. The chosen setting, when true, gives 1, the
  // same value an in-memory table gets.
  return (database->CreatedBySession() ? DisableTempFiles : database->DisableTempFiles()) ? 1 : 0;
}

void TVSXTable::AddFieldDefsOfFieldObjects() {
  for (int i = 0; i < Fields().Count(); ++i) {
    platform::TField* field = Fields()[i];
    // Only data fields describe a column, and a name already defined is skipped, so repeated calls
    // add no duplicates.
    if (field->FieldKind() != platform::fkData || FieldDefExists(FieldDefs(), field->FieldName())) continue;
    FieldDefs().Add(field->FieldName(), field->DataType(), field->Size(), field->Required);
  }
}

std::unique_ptr<TVSXCursor> TVSXTable::CreateHandle() {
  CheckTableName();
  IndexDefs().Updated = false;
  std::unique_ptr<TVSXLocalCursor> cursor = CreateTableCursor();
  // The definitions are read from the cursor just opened, before the index name is resolved,
  // because a choice by field names is looked up in IndexDefs. Loading also sets Updated again, so
  // UpdateIndexDefs returns at once instead of opening another cursor.
  LoadIndexDefsFrom(*cursor);
  const std::string indexName = ResolveIndexName(m_indexText, m_indexByFields);
  if (!indexName.empty()) cursor->SetIndexName(indexName);
  return cursor;
}

void TVSXTable::InitFieldDefs() {
  if (Cursor() != nullptr) {
    TVSXDataSet::InitFieldDefs();
    return;
  }
  // Held until return; the cursor is declared later and so is destroyed first, while the database
  // component is still held.
  TDatabaseUse use(*this, kUseFieldDefs);
  CheckTableName();
  std::unique_ptr<TVSXLocalCursor> cursor = CreateTableCursor();
  LoadFieldDefsFrom(*cursor);
}

void TVSXTable::UpdateIndexDefs() {
  if (IndexDefs().Updated) return;
  TDatabaseUse use(*this, kUseIndexDefs);
  FieldDefs().Update();
  // Filled only when the table is closed. It is freed at return, before use lets go of the
  // database.
  std::unique_ptr<TVSXLocalCursor> own;
  TVSXCursor* cursor = Cursor();
  if (cursor == nullptr) {
    CheckTableName();
    own = CreateTableCursor();
    cursor = own.get();
  }
  LoadIndexDefsFrom(*cursor);
}

void TVSXTable::LoadIndexDefsFrom(TVSXCursor& cursor) {
  EngineIndexDefsToAdvIndexDefs(cursor.GetIndexDefs(), AdvIndexDefs());
  AdvIndexDefsToIndexDefs(AdvIndexDefs(), IndexDefs());
  // Temporary indexes included: a restructure must know every index.
  RestructureIndexDefs().Assign(AdvIndexDefs(), false);
  // Set last, so a conversion that raises leaves the flag as it was and stale definitions are not
  // taken for current ones.
  IndexDefs().Updated = true;
}

// --- Active index --------------------------------------------------------------

void TVSXTable::SetIndex(const std::string& text, bool byFields) {
  if (Active()) CheckBrowseMode();
  if (text == m_indexText && byFields == m_indexByFields) return;
  if (Active()) {
    // The switch comes before the two members are stored: if resolving or switching raises,
    // IndexName and IndexFieldNames still report the previous index.
    SwitchToIndex(ResolveIndexName(text, byFields));
    UpdateMasterRange();
  }
  m_indexText = text;
  m_indexByFields = byFields;
  if (Active()) Resync(0);
}

// By name, the text is returned as it is, with no check here that the index exists. By fields, the
// text is a field list and the result is the name of the index found for it: "City;Name" could
// give "ByCity". Empty text gives an empty name without refreshing the definitions.
std::string TVSXTable::ResolveIndexName(const std::string& text, bool byFields) {
  if (text.empty()) return {};
  IndexDefs().Update();
  if (!byFields) return text;
  return IndexDefs().FindIndexForFields(text)->Name;
}

platform::TField* TVSXTable::GetIndexField(int index) {
  if (index < 0 || index >= IndexFieldCount()) platform::DatabaseError("Field index out of range", this);
  // The list holds field numbers that start at 1, while GetFieldDef counts from 0: field number 3
  // is definition 2. When the dataset has no field object for the column, the error takes the name
  // from the engine's definition.
  const std::int32_t fieldNo = IndexFieldList()[static_cast<std::size_t>(index)];
  platform::TField* field = FieldByNumber(fieldNo);
  if (field == nullptr) {
    const std::string name = Cursor()->FieldDefs->GetFieldDef(fieldNo - 1).Name();
    platform::DatabaseErrorFmt("Cannot access index field '%s'", {name}, this);
  }
  return field;
}

void TVSXTable::SetIndexFieldValue(int index, const platform::TPlatformVariant& value) {
  GetIndexField(index)->SetAsVariant(value);
}

// --- New rows ------------------------------------------------------------------

void TVSXTable::DoOnNewRecord() {
  if (m_masterLink->Active() && !m_masterLink->Fields().empty()) {
    const auto& masterFields = m_masterLink->Fields();
    // Pairs by position: master field 0 fills index field 0, and so on. With more master fields
    // than index fields, GetIndexField raises.
    for (std::size_t i = 0; i < masterFields.size(); ++i)
      GetIndexField(static_cast<int>(i))->Assign(*masterFields[i]);
  }
  TVSXDataSet::DoOnNewRecord();
  WriteBlobDefaults();
}

void TVSXTable::WriteBlobDefaults() {
  TVSXCursor* cursor = Cursor();
  if (cursor == nullptr || !cursor->FieldDefs) return;
  for (int i = 0; i < Fields().Count(); ++i) {
    platform::TField* field = Fields()[i];
    // Skips fields with no column behind them; a number of 0 or less would become a negative
    // definition index on the next line.
    if (field->FieldKind() != platform::fkData || field->FieldNo() <= 0) continue;
    const TVSXFieldDef& def = cursor->FieldDefs->GetFieldDef(field->FieldNo() - 1);
    if ((def.BaseType() != btBlob && def.BaseType() != btMemo) || def.DefaultValue().IsNull()) continue;
    const std::string text = def.DefaultValue().GetAsString();
    // Each field gets its own stream, destroyed at the end of its turn in the loop, before the
    // next one is made.
    std::unique_ptr<platform::TStream> stream = CreateBlobStream(field, platform::bmWrite);
    stream->Write(text.data(), static_cast<std::int32_t>(text.size()));
  }
}

// --- Services of the SQL layer ---------------------------------------------------

void TVSXTable::CreateTemporaryIndex(const std::vector<std::string>& fieldNames,
                                     const std::vector<std::string>& directions,
                                     const std::vector<std::string>& caseOptions, std::string& indexName,
                                     bool& created) {
  RequireCursor(10311).CreateTemporaryIndex(fieldNames, directions, caseOptions, indexName, created);
}

bool TVSXTable::HasIndexOnFields(const std::vector<std::string>& fieldNames, const std::vector<std::string>& directions,
                                 const std::vector<std::string>& caseOptions) {
  return RequireCursor(10514).HasIndexOnFields(fieldNames, directions, caseOptions);
}

void TVSXTable::ApplyIndexFieldNames(const std::vector<std::string>& fieldNames,
                                     const std::vector<std::string>& descending,
                                     const std::vector<std::string>& caseInsensitive) {
  TVSXCursor& cursor = RequireCursor(10319);
  cursor.SetIndexFieldNames(fieldNames, descending, caseInsensitive);
  // The cursor has already chosen the index; passing its name through SetIndexName brings the
  // property, the master range and the current rows into line. If that name is already the one
  // held, SetIndex returns early and does none of this.
  SetIndexName(cursor.IndexName);
}

void TVSXTable::CopyIndexFrom(TVSXTable& other) {
  TVSXCursor& cursor = RequireCursor(10319);
  // Both cursors are checked before anything changes, so a missing cursor in the other table
  // leaves this one as it was.
  TVSXCursor& otherCursor = other.RequireCursor(10319);
  SetIndexName(otherCursor.IndexName);
  // Set after the index switch, so the other cursor's count is the one that remains.
  cursor.IndexFieldNameCount = otherCursor.IndexFieldNameCount;
  cursor.ResetRecordBitmap();
}

std::int64_t TVSXTable::GetLastAutoincValue(std::int32_t fieldIndex) {
  return RequireCursor(10319).GetLastAutoincValue(fieldIndex);
}

std::int64_t TVSXTable::GetLastAutoincByFieldName(const std::string& fieldName) {
  // Field numbers start at 1 and the cursor's field index at 0, so field number 1 asks for index
  // 0.
  return GetLastAutoincValue(FieldByName(fieldName)->FieldNo() - 1);
}

// --- Provider support ------------------------------------------------------------

std::string TVSXTable::PSGetKeyFields() {
  std::string keys = TVSXDataSet::PSGetKeyFields();
  // Tries three sources in turn: the base class's keys, the first unique index whose fields are
  // present, and last all field names together. A table that does not exist keeps the empty
  // answer.
  if (!keys.empty() || !Exists()) return keys;
  IndexDefs().Update();
  for (int i = 0; i < IndexDefs().Count(); ++i) {
    const platform::TIndexDef& index = *IndexDefs()[i];
    // Passing true lets a dataset without field objects accept the first unique index, since there
    // is nothing to compare its fields with.
    if ((index.Options & platform::ixUnique) && IndexFieldsPresent(*this, index, true)) return index.Fields;
  }
  for (int i = 0; i < FieldCount(); ++i) {
    // Puts the separator between names only: three fields give "Id;Name;City".
    if (!keys.empty()) keys += ';';
    keys += Fields()[i]->FieldName();
  }
  return keys;
}

std::unique_ptr<platform::TIndexDef> TVSXTable::PSGetDefaultOrder() {
  IndexDefs().Update();
  const platform::TIndexDef* chosen = nullptr;
  if (!IndexName().empty())
    chosen = IndexDefs().Find(IndexName());
  else if (!IndexFieldNames().empty())
    chosen = IndexDefs().GetIndexForFields(IndexFieldNames(), false);
  // An active index that uses a field the dataset lacks is dropped, and the search below starts as
  // if none were active.
  if (chosen != nullptr && !IndexFieldsPresent(*this, *chosen, false)) chosen = nullptr;
  // Two passes put a primary index ahead of a unique one whatever their positions: with unique A
  // listed before primary B, B is chosen. The test of chosen in the inner loop ends both passes at
  // the first match.
  for (platform::TIndexOption option : {platform::ixPrimary, platform::ixUnique}) {
    for (int i = 0; chosen == nullptr && i < IndexDefs().Count(); ++i) {
      const platform::TIndexDef& index = *IndexDefs()[i];
      if ((index.Options & option) && IndexFieldsPresent(*this, index, false)) chosen = &index;
    }
  }
  if (chosen == nullptr) return nullptr;
  // The caller owns what it gets, while chosen points into IndexDefs, whose entries a later
  // refresh may replace; hence a copy.
  auto copy = std::make_unique<platform::TIndexDef>(nullptr);
  copy->Assign(*chosen);
  return copy;
}

}  // namespace vsx
