// engine/sql/components/dataset.h
// TVSXDataSet: the class library's dataset (platform/data_access/data_set.h)
// over one engine cursor (engine/storage/table/cursor.h): record buffers,
// navigation, bookmarks, edit, post, delete, filters, Locate, BLOB streams
// and calculated fields. The table and query components derive from it and
// supply the cursor (CreateHandle); the SQL layer also uses its services
// (dataset_services.cpp) and the record copier (record_copier.h).
//
// Record buffer: the cursor's layout (cursor.h) followed by the calculated
// fields. At RecordPositionOffset: the row's TVSXRecordID (6 bytes) and the
// bookmark flag (1 byte: 0 current, 1 BOF, 2 EOF, 3 inserted). A bookmark is
// the 6 bytes of the position (BookmarkSize 7, as the buffer area). The
// calculated-fields area (at CalcFieldsOffset, CalcFieldsSize bytes) holds
// per calculated or lookup field a has-value byte and its value
// (TDataSet::ReadCalcFieldData / WriteCalcFieldData).
//
// Key buffers: six, each of the cursor's KeyBufferSize: 0 the search key,
// 1 / 2 the range start / end being edited, 3 / 4 the range start / end in
// force, 5 a save area. After the memory record (at RecordDataSize): a set
// flag (1 byte), an exclusive flag (1 byte), a field count (int32 LE).
//
// Cursor: owned (from CreateHandle) or external (a query's result cursor, a
// cursor kept across a projection); an external cursor is never freed here.
// The dataset is open at engine level exactly while it has a cursor.
//
// Database-use flags (0..15): 0 the cursor is open, 2 ExecSQL runs, 3 table
// created/deleted/renamed/emptied, 4 field definitions read, 5 index
// definitions read or changed, 10 a provider transaction or statement, 11
// a table repair. While any is set the dataset uses its database component:
// the first flag set calls AcquireDatabase (GetDatabase: the component of
// DatabaseName in the session of SessionName, opened and counted once more;
// the dataset joins its dataset list), the last one cleared ReleaseDatabase
// (under the global session lock the dataset leaves the list and the
// component is released through its session). The component closes the
// datasets in its list when it closes (CloseDataSet).
//
// Errors: record-level failures of the cursor as EVSXEngineError
// (engine/sql/exec/engine_row_error.h) through the platform's edit, post and delete
// paths; a missing cursor as EVSXException "Nil pointer occured" with the
// operation's own code; the other texts as the operations below say.
// Threads: one thread at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sql/components/adv_field_def.h"
#include "engine/sql/components/adv_index_def.h"
#include "engine/sql/components/blob_stream.h"
#include "engine/sql/components/database_client.h"
#include "engine/sql/components/record_copier.h"
#include "engine/storage/table/constraint_defs.h"
#include "engine/storage/table/cursor.h"
#include "engine/storage/table/field_defs.h"
#include "engine/storage/table/index_defs.h"
#include "platform/data_access/data_set.h"
#include "platform/data_access/index_defs.h"

namespace vsx {

class TVSXAbstractExpression;
class TVSXAO;
class TVSXDatabase;
class TVSXLocalSession;
class TVSXVariant;

class TVSXDataSet : public platform::TDataSet, public TVSXBLOBStreamDataSet, public TVSXDatabaseClient {
 public:
  static constexpr int kBookmarkAreaSize = TVSXCursor::kPositionSize + 1;
  static constexpr int kKeyBufferCount = 6;
  static constexpr int kKeyStateSize = 6;
  enum TKeyIndex { kiLookup, kiRangeStart, kiRangeEnd, kiCurRangeStart, kiCurRangeEnd, kiSave };

  explicit TVSXDataSet(platform::TComponent* owner);
  ~TVSXDataSet() override;
  std::string ClassName() const override { return "TVSXDataSet"; }

  // --- Properties
  std::string CurrentVersion() const { return "5.18 "; }
  void SetCurrentVersion(const std::string& value) { m_currentVersion = value; }
  const std::string& DatabaseName() const noexcept { return m_databaseName; }
  void SetDatabaseName(const std::string& name);
  const std::string& SessionName() const noexcept { return m_sessionName; }
  void SetSessionName(const std::string& name);
  bool InMemory() const noexcept { return m_inMemory; }
  void SetInMemory(bool value);
  bool ReadOnly = false;

  // --- Engine level
  TVSXCursor* Cursor() const noexcept { return m_cursor; }
  // --- Database component (database_client.h)
  void CloseDataSet() override { Close(); }
  bool IsQuery() const noexcept override { return false; }
  std::string ClientSessionName() const override { return m_sessionName; }
  void AssignSessionName(const std::string& sessionName) override { m_sessionName = sessionName; }
  // The component held while a use flag is set, else null.
  TVSXDatabase* Database() const noexcept { return m_database; }
  // The held component's engine session (null when none is held or it is
  // not connected): the session the dataset's cursors work in.
  TVSXLocalSession* EngineSession() const noexcept;
  // The component of DatabaseName ("MEMORY" when InMemory) in SessionName's
  // session (20002 when unknown), opened, with one more use counted.
  TVSXDatabase* GetDatabase();
  // One use less, through the component's own session.
  static void ReleaseDatabaseComponent(TVSXDatabase* database);
  // A database component loaded before its named session existed sits in
  // the default session: when SessionName's session does not know
  // DatabaseName but the default session does, that component moves to its
  // own session (TVSXDatabase::BindSession(true)).
  void BindSession();
  void SetDatabaseFlag(int flag, bool value);
  bool DatabaseFlag(int flag) const noexcept { return flag >= 0 && flag < 16 && (m_databaseFlags >> flag) & 1; }
  bool UsesDatabase() const noexcept { return m_databaseFlags != 0; }
  void SwitchToIndex(const std::string& indexName);
  bool ResetRange();
  void InitKeyBuffer(std::byte* buffer);
  bool HasIndexFieldNames() const;
  // 1-based cursor field numbers of the active index's columns, in order.
  const std::vector<std::int32_t>& IndexFieldList() const noexcept { return m_indexFields; }
  std::byte* KeyBuffer(TKeyIndex index) const noexcept { return m_keyBuffers[index]; }

  // --- Definition lists (tables create, restructure and copy through them)
  platform::TIndexDefs& IndexDefs() noexcept { return m_indexDefs; }
  // An open query makes its engine and advanced field lists and restructure
  // copy from its cursor on first use, and its close empties all three; a
  // table makes them at once, and its restructure copy outlives the close.
  TVSXFieldDefs& EngineFieldDefs() {
    LoadPendingDefinitionLists();
    return *m_engineFieldDefs;
  }
  TVSXIndexDefs& EngineIndexDefs() noexcept { return *m_engineIndexDefs; }
  TVSXConstraintDefs& EngineConstraintDefs() noexcept { return *m_engineConstraintDefs; }
  TVSXAdvFieldDefs& AdvFieldDefs() {
    LoadPendingDefinitionLists();
    return m_advFieldDefs;
  }
  TVSXAdvIndexDefs& AdvIndexDefs() noexcept { return m_advIndexDefs; }
  TVSXAdvFieldDefs& RestructureFieldDefs() {
    LoadPendingDefinitionLists();
    return m_restructureFieldDefs;
  }
  TVSXAdvIndexDefs& RestructureIndexDefs() noexcept { return m_restructureIndexDefs; }

  // --- Platform contract
  void SetActive(bool value) override;
  void SetFiltered(bool value) override;
  void SetFilterText(const std::string& text) override;
  void SetFilterOptions(platform::TFilterOptions options) override;
  void SetOnFilterRecord(platform::TFilterRecordEvent handler) override;
  void SetRecNo(int value) override;
  bool BookmarkValid(const std::byte* bookmark) override;
  int CompareBookmarks(const std::byte* b1, const std::byte* b2) override;
  std::unique_ptr<platform::TStream> CreateBlobStream(platform::TField* field,
                                                      platform::TBlobStreamMode mode) override;
  bool GetCurrentRecord(platform::TRecordBuffer buffer) override;
  using platform::TDataSet::GetFieldData;
  using platform::TDataSet::SetFieldData;
  bool GetFieldData(platform::TField* field, void* buffer) override;
  void SetFieldData(platform::TField* field, const void* buffer) override;

  // Provider support. PSStartTransaction / PSEndTransaction hold use flag 10
  // around a transaction of the database component (Commit with flush).
  // PSExecuteStatement (query.cpp) runs the statement in a query of its own
  // over this dataset's database, holding use flag 10; the rows affected.
  int PSExecuteStatement(const std::string& sql, platform::TParams* params) override;
  void PSStartTransaction() override;
  void PSEndTransaction(bool commit) override;
  std::string PSGetQuoteChar() override { return "`"; }
  bool PSInTransaction() override;
  bool PSIsSQLBased() override { return true; }
  bool PSIsSQLSupported() override { return true; }
  void PSReset() override;
  bool PSUpdateRecord(platform::TUpdateKind kind, platform::TDataSet* delta) override;

  // --- BLOB stream contract (blob_stream.h)
  bool IsReadOnly() const override { return ReadOnly; }
  // [10108]; write modes need dsInsert or dsEdit, else 10111.
  TVSXStream* OpenCursorBLOB(platform::TField& field, platform::TBlobStreamMode mode) override;
  void CloseBlob(platform::TField* field) override;

  // --- Services of the SQL layer (dataset_services.cpp)
  // Values of the record of the current state as typed values; BLOB fields
  // through BLOB streams. fieldNo counts table fields (byTableNumber) or the
  // cursor's fields. [10315] / [10316].
  void GetFieldValue(TVSXVariant& value, std::int32_t fieldNo, bool byTableNumber);
  void SetFieldValue(const TVSXVariant& value, std::int32_t fieldNo, bool byTableNumber);
  // [10500] no cursor, [10503] no dest, [10504] dest without cursor.
  void CopyFieldValueTo(std::int32_t fieldNo, std::int32_t destFieldNo, TVSXDataSet* dest, bool byTableNumber);
  // [10300]; the expression is borrowed and must outlive its use.
  void SetSQLFilterExpression(TVSXAbstractExpression* expression, TVSXAO* op, TVSXCursor* outerCursor);
  // [10320] Shows only the named table fields, renamed by the aliases, and
  // reopens on the same cursor. When reopening fails the dataset is opened
  // again without the projection (a new cursor) and the error passes on.
  void SetProjection(const std::vector<std::string>& fieldNames, const std::vector<std::string>& aliases);
  // The record copier (record_copier.h); this dataset names the table in
  // messages.
  bool CopyRecordsFrom(platform::TDataSet& source, platform::TDataSet& dest, std::string& log, bool& continueWork,
                       bool ignoreErrors, bool byFieldNumber, const TVSXProgressEvent& progressEvent,
                       std::int32_t progressMin, std::int32_t progressMax, std::int64_t* copiedCount = nullptr);
  // The table name messages show: "unknown" here; the table component names its own.
  virtual std::string CopierTableName() const { return "unknown"; }
  // Whether the dataset is a table component (the copier's ByFieldNumber).
  virtual bool IsTableComponent() const { return false; }

 protected:
  // --- Engine level hooks
  virtual std::unique_ptr<TVSXCursor> CreateHandle() { return nullptr; }
  virtual void DestroyHandle();
  virtual void InitAfterOpen() {}
  // The database component's part of the use flags.
  virtual void AcquireDatabase();
  virtual void ReleaseDatabase();
  // Which key buffer dsSetKey edits (the table's range and key editing).
  void SetEditedKey(TKeyIndex index) noexcept { m_editKey = index; }
  TKeyIndex EditedKey() const noexcept { return m_editKey; }
  // Hands in a cursor the dataset uses but never frees (a query's result).
  void SetExternalCursor(TVSXCursor* cursor) noexcept { m_externalCursor = cursor; }
  // The external cursor's field lists were built by the statement that has
  // just made it: the open that follows takes them as they are instead of
  // having the cursor build them again (once; Close forgets it).
  void MarkCursorListsFresh() noexcept { m_cursorListsFresh = true; }
  TVSXCursor* ExternalCursor() const noexcept { return m_externalCursor; }
  // The record of the current state, or none.
  std::byte* GetActiveRecBuf() const;
  // FieldDefs, the engine and advanced field definitions and the restructure
  // copy, from the field lists cursor builds.
  void LoadFieldDefsFrom(TVSXCursor& cursor);
  void LoadPendingDefinitionLists();
  TVSXCursor& RequireCursor(int nativeError) const;

  // --- Platform slots
  platform::TRecordBuffer AllocRecordBuffer() override;
  void FreeRecordBuffer(platform::TRecordBuffer& buffer) override;
  void GetBookmarkData(platform::TRecordBuffer buffer, std::byte* data) override;
  platform::TBookmarkFlag GetBookmarkFlag(platform::TRecordBuffer buffer) override;
  void SetBookmarkFlag(platform::TRecordBuffer buffer, platform::TBookmarkFlag flag) override;
  void SetBookmarkData(platform::TRecordBuffer buffer, const std::byte* data) override;
  platform::TGetResult GetRecord(platform::TRecordBuffer buffer, platform::TGetMode mode, bool doCheck) override;
  int GetRecordSize() override;
  void InternalAddRecord(platform::TRecordBuffer buffer, bool append) override;
  void InternalClose() override;
  void InternalDelete() override;
  void InternalFirst() override;
  void InternalLast() override;
  void InternalGotoBookmark(const std::byte* bookmark) override;
  void InternalSetToRecord(platform::TRecordBuffer buffer) override;
  void InternalInitFieldDefs() override;
  void InternalInitRecord(platform::TRecordBuffer buffer) override;
  void InternalOpen() override;
  bool IsCursorOpen() override { return m_cursor != nullptr; }
  void InternalPost() override;
  void InternalCancel() override;
  void InternalEdit() override;
  void InternalInsert() override;
  void InternalRefresh() override;
  void ClearCalcFields(platform::TRecordBuffer buffer) override;
  bool FindRecord(bool restart, bool goForward) override;
  bool GetCanModify() override;
  bool GetIsIndexField(platform::TField* field) override;
  int GetRecordCount() override;
  int GetRecNo() override;
  void InitRecord(platform::TRecordBuffer buffer) override;
  void OpenCursor(bool infoQuery) override;
  void CloseCursor() override;
  bool LocateRecord(std::string_view keyFields, const platform::TPlatformVariant& keyValues,
                    platform::TLocateOptions options, bool syncCursor) override;

 private:
  void CheckNotOpenOnDatabase();
  void BuildIndexFieldList();
  void FreeKeyBuffers() noexcept;
  void FreeOldRecord() noexcept;
  // Switches the cursor's filter on (Filter text, OnFilterRecord) or off.
  void ApplyFilter(bool on);
  // The record number of the record at a bookmark's position, -1 when it
  // cannot be read; the cursor's position is kept.
  std::int64_t RecNoAt(const std::byte* position);
  static platform::TBookmarkFlag FlagOf(std::uint8_t value) noexcept;
  std::byte* PositionArea(platform::TRecordBuffer buffer) const;
  // After a filter setting changed on an open dataset: the cursor's filter
  // follows (when Filtered) and the dataset moves to its first record.
  void RefilterIfOpen();

  TVSXCursor* m_cursor = nullptr;
  std::unique_ptr<TVSXCursor> m_ownedCursor;
  TVSXCursor* m_externalCursor = nullptr;
  std::uint32_t m_databaseFlags = 0;
  TVSXDatabase* m_database = nullptr;
  TKeyIndex m_editKey = kiLookup;
  std::string m_currentVersion;
  std::string m_databaseName;
  std::string m_sessionName;
  bool m_inMemory = false;
  std::byte* m_oldRecord = nullptr;
  std::array<std::byte*, kKeyBufferCount> m_keyBuffers{};
  std::vector<std::int32_t> m_indexFields;
  std::int32_t m_indexFieldsSize = 0;
  bool m_creatingBlobStream = false;
  bool m_keepExternalCursor = false;  // a projection reopens on the same cursor
  bool m_cursorListsFresh = false;    // MarkCursorListsFresh
  // LoadFieldDefsFrom left the engine and advanced lists to be made from
  // this cursor (the open one) when first asked for.
  TVSXCursor* m_pendingListsCursor = nullptr;

  platform::TIndexDefs m_indexDefs;
  std::unique_ptr<TVSXFieldDefs> m_engineFieldDefs;
  std::unique_ptr<TVSXIndexDefs> m_engineIndexDefs;
  std::unique_ptr<TVSXConstraintDefs> m_engineConstraintDefs;
  TVSXAdvFieldDefs m_advFieldDefs;
  TVSXAdvIndexDefs m_advIndexDefs;
  TVSXAdvFieldDefs m_restructureFieldDefs;
  TVSXAdvIndexDefs m_restructureIndexDefs;
};

}  // namespace vsx
