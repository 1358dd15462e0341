// engine/sql/components/table.h
// TVSXTable: a dataset (dataset.h) over one table of a database, named by
// TableName. It opens a local table cursor in the engine session of its
// database component, chooses the active index (IndexName, or
// IndexFieldNames through IndexDefs), restricts the rows to a key range
// (also for a master-detail link), searches by key and gives new rows the
// defaults of their BLOB and MEMO columns.
//
// States: inactive --Open (CreateHandle: a table cursor; InternalOpen;
//  UpdateMasterRange)--> browsing <-> editing; browsing --SetKey, EditKey,
//  SetRangeStart, SetRangeEnd, EditRangeStart, EditRangeEnd--> dsSetKey
//  --Post (keeps the key) / Cancel (restores it)--> browsing. The active
//  index may change while open; it cancels the range in force.
//
// Key buffers (dataset.h): the key being edited is written through the
// index fields (only index fields may be set in dsSetKey: 20019). Each
// buffer's state says whether it was set, whether the key is exclusive
// (KeyExclusive: a range bound left out, or GotoNearest moving past equal
// keys) and how many leading index fields count (KeyFieldCount; 0 all).
//  * ApplyRange: when the edited bounds differ from those in force, the
//    cursor takes them and the table moves to the first row of the range.
//    A bound whose buffer was never set leaves that side open.
//  * CancelRange: drops the range in force and resyncs.
//  * GotoKey / FindKey: the first row whose index key equals the search key
//    (a partial key matches its leading fields); not found, the table stays.
//    GotoNearest / FindNearest: the first row at or after the key (after,
//    with KeyExclusive); none: the table stays.
// Range repositioning takes a reading table lock (900 x 100 ms) so that no
// other session's change interleaves; without it the range is applied all
// the same.
//
// Master-detail: MasterSource and MasterFields link the table's leading
// index fields to fields of the master; the table then shows only the rows
// whose index fields equal the master's values and follows the master's
// row. A new row takes the master's values.
//
// Errors: the platform's database errors "Missing TableName property",
//  "Field index out of range", "Cannot access index field '%s'",
//  "Circular datalinks are not allowed", the inactive-dataset error of a
//  property that needs the table closed; "Nil pointer occured" with the
//  operation's code when the cursor is missing ([10286] SetKeyBuffer,
//  [10288] PostKeyBuffer, [10296] SetCursorRange, [10299] SetMasterRange,
//  [10311] CreateTemporaryIndex, [10514] HasIndexOnFields, [10319]
//  ApplyIndexFieldNames and CopyIndexFrom). Exists never raises.
// Ownership: the table owns its cursor (or uses an external one, dataset.h),
//  its master link and its export options.
// Threads: one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/sql/components/database_events.h"
#include "engine/sql/components/dataset.h"
#include "platform/data_access/data_link.h"

namespace vsx {

class TVSXLocalCursor;
class TVSXWaitForm;

// Options of an export to an SQL script; kept for stored forms, read by
// nothing in the engine.
class TVSXExportToSqlOptions : public platform::TPersistent {
 public:
  std::string ClassName() const override { return "TVSXExportToSqlOptions"; }
  void Assign(const platform::TPersistent& source) override;
  bool Structure = true;
  bool AddDropTable = true;
  bool BlobSettings = false;
  bool Data = false;
  bool FieldNamesInInserts = false;
};

class TVSXTable : public TVSXDataSet {
 public:
  static constexpr std::int32_t kRangeLockAttempts = 900;
  static constexpr std::int32_t kRangeLockDelay = 100;

  explicit TVSXTable(platform::TComponent* owner);
  ~TVSXTable() override;
  std::string ClassName() const override { return "TVSXTable"; }

  // --- Properties
  bool StoreDefs = false;
  const std::string& TableName() const noexcept { return m_tableName; }
  void SetTableName(const std::string& name);
  bool Exclusive() const noexcept { return m_exclusive; }
  void SetExclusive(bool value);
  bool Exists();
  // Read empty while the index is chosen the other way.
  std::string IndexName() const { return m_indexByFields ? std::string() : m_indexText; }
  void SetIndexName(const std::string& name) { SetIndex(name, false); }
  std::string IndexFieldNames() const { return m_indexByFields ? m_indexText : std::string(); }
  void SetIndexFieldNames(const std::string& names) { SetIndex(names, !names.empty()); }
  bool Temporary() const noexcept { return m_temporary; }
  void SetTemporary(bool value);
  // The table's own temporary-files setting, used when its database
  // component was made by its session (the SQL layer sets it).
  bool DisableTempFiles = false;
  // Set only while a table repair opens the table.
  bool RepairMode = false;
  TVSXExportToSqlOptions& ExportToSqlOptions() noexcept { return *m_exportOptions; }

  platform::TDataSource* MasterSource() const noexcept { return m_masterLink->DataSource(); }
  void SetMasterSource(platform::TDataSource* source);
  const std::string& MasterFields() const noexcept { return m_masterLink->FieldNames(); }
  void SetMasterFields(const std::string& names) { m_masterLink->SetFieldNames(names); }
  platform::TMasterDataLink& MasterLink() noexcept { return *m_masterLink; }

  TVSXDataSetNotifyEvent BeforeCopy, AfterCopy, BeforeImport, AfterImport, BeforeExport, AfterExport;
  TVSXDataSetNotifyEvent BeforeRestructure, AfterRestructure, BeforeBatchMove, AfterBatchMove;
  TVSXProgressEvent OnCopyProgress, OnImportProgress, OnExportProgress, OnRestructureProgress,
      OnBatchMoveProgress;

  // --- Index fields
  int IndexFieldCount() const noexcept { return static_cast<int>(IndexFieldList().size()); }
  platform::TField* GetIndexField(int index);
  void SetIndexFieldValue(int index, const platform::TPlatformVariant& value);

  // --- Keys and ranges
  void SetKey() { SetKeyBuffer(kiLookup, true); }
  void EditKey() { SetKeyBuffer(kiLookup, false); }
  bool GotoKey();
  void GotoNearest();
  bool FindKey(const std::vector<platform::TPlatformVariant>& values);
  void FindNearest(const std::vector<platform::TPlatformVariant>& values);
  void SetRangeStart() { SetKeyBuffer(kiRangeStart, true); }
  void SetRangeEnd() { SetKeyBuffer(kiRangeEnd, true); }
  void EditRangeStart() { SetKeyBuffer(kiRangeStart, false); }
  void EditRangeEnd() { SetKeyBuffer(kiRangeEnd, false); }
  void ApplyRange();
  void CancelRange();
  void SetRange(const std::vector<platform::TPlatformVariant>& startValues,
                const std::vector<platform::TPlatformVariant>& endValues);
  // The key being edited (dsSetKey) or the search key.
  bool KeyExclusive() const;
  void SetKeyExclusive(bool value);
  std::int32_t KeyFieldCount() const;
  void SetKeyFieldCount(std::int32_t value);

  // --- Structure operations (table_structure*.cpp)
  // Create, delete, rename, empty and restructure need the table closed
  // (DeleteTable closes it); AddIndex and DeleteIndex work open or closed.
  // Each is refused inside a transaction of the database with
  // "Cannot perform '%s' operation on a database in transaction" (EmptyTable
  // and RepairTable excepted).
  void CreateTable();
  void DeleteTable();
  void RenameTable(const std::string& newName);
  void EmptyTable();
  void RenameField(const std::string& oldName, const std::string& newName);
  void AddIndex(const std::string& name, const std::string& fields, platform::TIndexOptions options,
                const std::string& descFields = std::string(), const std::string& caseInsFields = std::string());
  void DeleteIndex(const std::string& name);
  void RepairTable();
  // Creates the table from Source's definitions and copies its rows; true
  // when nothing was added to Log.
  bool ImportTable(platform::TDataSet& source, std::string& log, const platform::TIndexDefs* sourceIndexDefs = nullptr);
  // Copies the table under NewTableName into this database (empty
  // DestDatabaseFileName), "MEMORY", or another file.
  bool CopyTable(const std::string& newTableName, std::string& log, bool& continueWork,
                 const std::string& destDatabaseFileName, const std::string& destPassword, bool ignoreErrors,
                 bool overwrite, bool copyIndexes, std::int32_t progressMin, std::int32_t progressMax);
  // Rebuilds the table in the form of RestructureFieldDefs and
  // RestructureIndexDefs, carrying the rows over.
  bool RestructureTable();
  bool RestructureTableWithLog(std::string& log);
  // AddIndex's wait for the table open exclusively (attempts, ms apart).
  std::int32_t IndexLockAttempts = 50;
  std::int32_t IndexLockDelay = 100;

  // --- Services of the SQL layer
  void CreateTemporaryIndex(const std::vector<std::string>& fieldNames, const std::vector<std::string>& directions,
                            const std::vector<std::string>& caseOptions, std::string& indexName, bool& created);
  bool HasIndexOnFields(const std::vector<std::string>& fieldNames, const std::vector<std::string>& directions,
                        const std::vector<std::string>& caseOptions);
  void ApplyIndexFieldNames(const std::vector<std::string>& fieldNames, const std::vector<std::string>& descending,
                            const std::vector<std::string>& caseInsensitive);
  void CopyIndexFrom(TVSXTable& other);
  std::int64_t GetLastAutoincValue(std::int32_t fieldIndex);
  std::int64_t GetLastAutoincByFieldName(const std::string& fieldName);

  // --- Platform contract
  void Post() override;
  void Cancel() override;
  platform::TDataSource* GetDataSource() override { return m_masterLink->DataSource(); }
  void DataEvent(platform::TDataEvent event, std::intptr_t info) override;
  std::string PSGetTableName() override { return m_tableName; }
  void PSSetCommandText(const std::string& text) override;
  std::string PSGetKeyFields() override;
  std::unique_ptr<platform::TIndexDef> PSGetDefaultOrder() override;
  std::string CopierTableName() const override { return m_tableName; }
  bool IsTableComponent() const override { return true; }

  void CheckTableName() const;

 protected:
  std::unique_ptr<TVSXCursor> CreateHandle() override;
  void InitAfterOpen() override { UpdateMasterRange(); }
  // A new local table cursor on the component's engine session, the table
  // open. The caller holds the database component.
  std::unique_ptr<TVSXLocalCursor> CreateTableCursor();
  void InitFieldDefs() override;
  void UpdateIndexDefs() override;
  void DefChanged(platform::TObject*) override { StoreDefs = true; }
  void DoOnNewRecord() override;

 private:
  void SetIndex(const std::string& text, bool byFields);
  // IndexDefs, the advanced index definitions and the restructure copy.
  void LoadIndexDefsFrom(TVSXCursor& cursor);
  std::string ResolveIndexName(const std::string& text, bool byFields);
  void SetKeyBuffer(TKeyIndex kind, bool clear);
  void PostKeyBuffer(bool commit);
  bool SetCursorRange();
  void SetMasterRange();
  void UpdateMasterRange();
  void MasterChanged();
  void MasterDisabled();
  // Moves through the range change under a reading table lock when one can
  // be had.
  void UnderRangeLock(void (TVSXTable::*move)());
  void FirstMove() { First(); }
  void ResyncMove() { Resync(0); }
  bool SearchKey(std::uint8_t conditionKind);
  void SetKeyFields(TKeyIndex kind, const std::vector<platform::TPlatformVariant>& values);
  std::byte* KeyState(TKeyIndex kind) const;
  void WriteBlobDefaults();
  // The engine's temporary-storage choice for the table's cursors.
  std::uint8_t TempStorageMode() const;
  // Field objects made without definitions (persistent fields) describe the
  // table's columns too: each gets a field definition.
  void AddFieldDefsOfFieldObjects();
  // A new cursor on the table in the engine session of the held database
  // component, not opened.
  std::unique_ptr<TVSXLocalCursor> NewTableCursor();
  // A cursor for a structure change of the table, not opened: exclusive and
  // writable.
  std::unique_ptr<TVSXLocalCursor> StructureCursor();
  // The index operations' cursor: the table's own while it is open (in
  // browse mode), else one opened for the call into own.
  TVSXCursor& IndexWorkCursor(std::unique_ptr<TVSXLocalCursor>& own);
  // CreateTable's preparation of the definitions (table_definitions.cpp).
  void PrepareDefinitionsForCreate();
  // The Before, Progress and After handlers of copy, import and restructure:
  // the assigned event, else the engine's wait form unless the database
  // component is silent or the table temporary (table_events.cpp).
  enum class TStructureWork { Copy, Import, Restructure };
  void DoBeforeWork(TStructureWork work);
  TVSXProgressEvent WorkProgress(TStructureWork work);
  void DoAfterWork(TStructureWork work);
  // While another failure passes on: the handler's own failure is dropped.
  void DoAfterWorkQuietly(TStructureWork work) noexcept;
  bool ShowsWaitForm() const;
  // CopyTable's steps after the source is open (table_import_copy.cpp).
  bool CopyOpenTable(const std::string& newTableName, std::string& log, bool& continueWork,
                     const std::string& destDatabaseFileName, const std::string& destPassword, bool ignoreErrors,
                     bool overwrite, bool copyIndexes, std::int32_t progressMin, std::int32_t progressMax);
  // RestructureTableWithLog's steps after the rename (table_restructure.cpp).
  bool RestructureRenamed(TVSXTable& renewed, std::string& log, const std::string& oldName);

  std::string m_tableName;
  bool m_exclusive = false;
  bool m_temporary = false;
  std::string m_indexText;
  bool m_indexByFields = false;
  std::unique_ptr<platform::TMasterDataLink> m_masterLink;
  std::unique_ptr<TVSXExportToSqlOptions> m_exportOptions;
  std::unique_ptr<TVSXWaitForm> m_waitForm;
};

}  // namespace vsx
