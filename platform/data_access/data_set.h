// platform/data_access/data_set.h
// TDataSet: the class library's dataset, the base of every dataset of the
// system (the engine's table and query components, test fakes). It keeps the
// state machine, the ring of record buffers, fields and their definitions,
// bookmarks, filters, calculated and lookup fields, Locate and Lookup, and
// tells data sources about every change; a derived dataset supplies the
// records through the protected virtual slots below.
//
// States and their transitions
//   dsInactive --Open--> dsBrowse --Edit--> dsEdit --Post/Cancel--> dsBrowse
//   dsBrowse --Insert/Append--> dsInsert --Post/Cancel--> dsBrowse
//   dsBrowse --Close--> dsInactive (an edit is cancelled first by derived
//   datasets that ask for it). dsSetKey is entered and left by derived
//   datasets (key buffers). dsCalcFields, dsFilter, dsOldValue, dsNewValue
//   and dsInternalCalc are temporary states: the dataset switches into one
//   while it computes calculated fields, filters or reads old values, and
//   back afterwards, without telling data sources.
//
// Events, in the order they run
//   Open:   BeforeOpen, (OpenCursor, InternalOpen), AfterOpen, AfterScroll
//           when not empty.  Close: BeforeClose, AfterClose.
//   Scroll (First, Last, Next, Prior, MoveBy, Locate, GotoBookmark, RecNo):
//           BeforeScroll, the move, AfterScroll.
//   Edit:   BeforeEdit, InternalEdit, AfterEdit.
//   Insert/Append: BeforeInsert, InternalInsert, OnNewRecord, AfterInsert.
//   Post:   BeforePost, InternalPost, AfterPost.
//   Cancel: BeforeCancel, (BeforeScroll for an insert), InternalCancel,
//           AfterCancel, (AfterScroll).
//   Delete: BeforeDelete, BeforeScroll, InternalDelete, AfterDelete,
//           AfterScroll.
//   Refresh: BeforeRefresh, InternalRefresh, AfterRefresh.
//   InternalEdit, InternalPost and InternalDelete run under OnEditError,
//   OnPostError and OnDeleteError: an EDatabaseError they raise goes to the
//   handler, whose Action (daFail by default) passes it on (daFail), ends
//   the operation silently with EAbort (daAbort) or runs it again (daRetry).
//
// Record buffers
//   The dataset keeps BufferCount buffers (the largest BufferCount of its
//   data links, at least 1) plus one spare, each from AllocRecordBuffer.
//   Buffers 0..RecordCount-1 hold the records around the current one in
//   order; ActiveBuffer is the current record. The spare (TempBuffer) reads
//   records for Locate, Resync and lookups. CurrentRecord is the buffer the
//   derived cursor stands on (-1: unknown; UpdateCursorPos moves the cursor
//   to the active record before every operation that needs it).
//   Invariants: 0 <= ActiveRecord < max(RecordCount, 1);
//               RecordCount <= BufferCount; -1 <= CurrentRecord < RecordCount.
//
// Derived datasets implement: AllocRecordBuffer, FreeRecordBuffer,
// GetRecord, GetRecordSize, GetBookmarkData/Flag, SetBookmarkData/Flag,
// InternalFirst, InternalLast, InternalGotoBookmark, InternalSetToRecord,
// InternalInitRecord, InternalOpen, InternalClose, IsCursorOpen,
// InternalInitFieldDefs, InternalAddRecord, InternalDelete, InternalPost,
// GetFieldData and SetFieldData; the others have working defaults. Part of
// them are helpers a derived dataset calls: BindFields, CreateFields,
// GetCalcFields, DoFilterRecord, ReadCalcFieldData, WriteCalcFieldData.
//
// Errors: EDatabaseError with the class library's texts (database_error.h),
// prefixed by the dataset's Name when it has one.
// Ownership: a dataset owns its FieldDefs, its default fields, and the fields
// created for it; it frees every field of its list when it is destroyed.
// A derived dataset closes itself in its own destructor (Destroying();
// Close();), while its record slots still exist; a field destroyed while its
// dataset is open closes the dataset first.
// Threads: one thread at a time.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/component.h"
#include "platform/data_access/data_set_types.h"
#include "platform/data_access/field_defs.h"
#include "platform/data_access/fields.h"
#include "platform/data_access/index_defs.h"
#include "platform/platform_variant.h"
#include "platform/stream.h"

namespace platform {

class TDataSource;
class TDataLink;
class TParams;
class TStrings;

class TDataSet : public TComponent {
 public:
  explicit TDataSet(TComponent* owner);
  ~TDataSet() override;
  std::string ClassName() const override { return "TDataSet"; }

  // --- Open and close
  void Open() { SetActive(true); }
  void Close() { SetActive(false); }
  bool Active() const noexcept { return m_state != dsInactive && m_state != dsOpening; }
  virtual void SetActive(bool value);
  TDataSetState State() const noexcept { return m_state; }
  bool Modified() const noexcept { return m_modified; }
  bool Bof() const noexcept { return m_bof; }
  bool Eof() const noexcept { return m_eof; }
  bool IsEmpty() const noexcept { return m_activeRecordCount == 0 && m_state != dsInsert; }
  bool CanModify() { return GetCanModify(); }
  bool DefaultFields() const noexcept { return m_defaultFields; }
  void CheckActive() const;
  void CheckInactive() const;
  // Ends an edit (Post when modified, else Cancel) or a key edit; the
  // dataset must be active.
  void CheckBrowseMode();

  // --- Navigation
  void First();
  void Last();
  void Next() { MoveBy(1); }
  void Prior() { MoveBy(-1); }
  int MoveBy(int distance);
  void Refresh();
  bool FindFirst() { return FindRecord(true, true); }
  bool FindLast() { return FindRecord(true, false); }
  bool FindNext() { return FindRecord(false, true); }
  bool FindPrior() { return FindRecord(false, false); }
  // Rereads the buffers around the cursor's record (rmExact: it must still
  // be there, else "Record not found"; rmCenter: put it in the middle).
  void Resync(TResyncMode mode);
  int RecordCount() { return GetRecordCount(); }
  int RecNo() { return GetRecNo(); }
  virtual void SetRecNo(int value) {}
  int RecordSize() { return GetRecordSize(); }

  // --- Editing
  void Edit();
  void Insert();
  void Append();
  virtual void Post();
  virtual void Cancel();
  void Delete();
  // Tells the data links to write their pending edits into the record.
  void UpdateRecord();
  void ClearFields();
  // Insert or Append, the fields set in order (an Empty variant leaves a field
  // alone), then Post.
  void InsertRecord(const std::vector<TPlatformVariant>& values);
  void AppendRecord(const std::vector<TPlatformVariant>& values);

  // --- Bookmarks
  // The active record's bookmark, or none when it has none (empty, inserted).
  TBookmark GetBookmark();
  void GotoBookmark(const std::byte* bookmark);
  // Whether the record still exists; false without a bookmark.
  virtual bool BookmarkValid(const std::byte* bookmark) { return false; }
  // -1, 0 or 1 in the dataset's order; both none 0, only b1 none 1, only b2 none -1.
  virtual int CompareBookmarks(const std::byte* b1, const std::byte* b2);
  int BookmarkSize() const noexcept { return m_bookmarkSize; }

  // --- Fields
  TFields& Fields() noexcept { return m_fields; }
  const TFields& Fields() const noexcept { return m_fields; }
  TFieldDefs& FieldDefs() noexcept { return *m_fieldDefs; }
  int FieldCount() const noexcept { return m_fields.Count(); }
  TField* FindField(std::string_view name) const { return m_fields.FindField(name); }
  // Raises "Field '%s' not found".
  TField* FieldByName(std::string_view name) const;
  TField* FieldByNumber(int fieldNo) const { return m_fields.FieldByNumber(fieldNo); }
  // The fields named in a ";"-separated list, in its order; raises for an unknown name.
  void GetFieldList(std::vector<TField*>& list, std::string_view fieldNames) const;
  void GetFieldNames(TStrings& list);
  // One value, or an array of values for several names.
  TPlatformVariant FieldValues(std::string_view fieldNames) const;
  void SetFieldValues(std::string_view fieldNames, const TPlatformVariant& value);
  int CalcFieldsSize() const noexcept { return m_calcFieldsSize; }
  bool AutoCalcFields = true;

  // --- Filters
  const std::string& Filter() const noexcept { return m_filterText; }
  void SetFilter(const std::string& text) { SetFilterText(text); }
  bool Filtered() const noexcept { return m_filtered; }
  TFilterOptions FilterOptions() const noexcept { return m_filterOptions; }
  const TFilterRecordEvent& OnFilterRecord() const noexcept { return m_onFilterRecord; }

  // --- Searching
  // Moves to the first record whose key fields (";"-separated) equal the
  // values (one value, or an array of them in the fields' order); true and
  // the scroll events when found, false and no move otherwise.
  virtual bool Locate(std::string_view keyFields, const TPlatformVariant& keyValues, TLocateOptions options);
  // The value of ResultFields in the first such record, or Null; the dataset
  // does not move.
  virtual TPlatformVariant Lookup(std::string_view keyFields, const TPlatformVariant& keyValues,
                                  std::string_view resultFields);

  // --- Data-aware controls
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const noexcept { return m_disableCount != 0; }
  // The master data source this dataset follows, if any (derived datasets).
  virtual TDataSource* GetDataSource() { return nullptr; }
  // Whether the source leads back to this dataset (its dataset, or a master
  // of it, is this one): linking to it would close a circle.
  bool IsLinkedTo(TDataSource* source);

  // --- BLOBs
  // A stream over a BLOB field of the current state's record; nullptr when
  // the dataset has none to give. Writes reach the record when the stream is
  // destroyed.
  virtual std::unique_ptr<TStream> CreateBlobStream(TField* field, TBlobStreamMode mode);

  // --- Field data (what fields call; derived datasets implement)
  virtual bool GetFieldData(TField* field, void* buffer);
  virtual bool GetFieldData(TField* field, void* buffer, bool nativeFormat);
  virtual void SetFieldData(TField* field, const void* buffer);
  virtual void SetFieldData(TField* field, const void* buffer, bool nativeFormat);
  // Reads the current record into buffer; false when there is none.
  virtual bool GetCurrentRecord(TRecordBuffer buffer) { return false; }
  // A field's value in another state (dsOldValue, dsNewValue...).
  TPlatformVariant GetStateFieldValue(TDataSetState state, const TField* field);

  // Tells data sources (unless controls are disabled) and reacts itself.
  virtual void DataEvent(TDataEvent event, std::intptr_t info);

  // --- Events
  TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
  TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
  TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
  TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
  TDataSetNotifyEvent BeforeRefresh, AfterRefresh;
  TDataSetNotifyEvent OnCalcFields, OnNewRecord;
  TDataSetErrorEvent OnEditError, OnPostError, OnDeleteError;
  TUpdateRecordEvent OnUpdateRecord;

  // --- Provider support (the class library's IProviderSupport). Nothing in
  // the system drives datasets through providers; the slots exist so that
  // datasets can keep their contract. The defaults do nothing, answer
  // "no", or (PSExecuteStatement, PSExecute) raise EDatabaseError.
  virtual int PSExecuteStatement(const std::string& sql, TParams* params);
  virtual void PSExecute();
  virtual std::string PSGetQuoteChar() { return "\""; }
  virtual void PSStartTransaction() {}
  virtual void PSEndTransaction(bool commit) {}
  virtual bool PSInTransaction() { return false; }
  virtual bool PSIsSQLBased() { return false; }
  virtual bool PSIsSQLSupported() { return false; }
  virtual void PSReset() {}
  virtual bool PSUpdateRecord(TUpdateKind kind, TDataSet* delta) { return false; }
  virtual std::string PSGetKeyFields() { return ""; }
  virtual std::string PSGetTableName() { return ""; }
  virtual void PSSetCommandText(const std::string& text) {}
  virtual TParams* PSGetParams() { return nullptr; }
  virtual void PSSetParams(TParams* params) {}
  // A new index definition the caller owns, or nullptr.
  virtual std::unique_ptr<TIndexDef> PSGetDefaultOrder() { return nullptr; }

  // Property setters that derived datasets refine.
  virtual void SetFiltered(bool value);
  virtual void SetFilterText(const std::string& text);
  virtual void SetFilterOptions(TFilterOptions options);
  virtual void SetOnFilterRecord(TFilterRecordEvent handler);

 protected:
  friend class TDataSource;
  friend class TDataLink;
  friend class TField;
  friend class TFieldDefs;
  friend class TFields;
  friend class TIndexDefs;

  // --- Record slots (derived datasets implement)
  virtual TRecordBuffer AllocRecordBuffer() { return nullptr; }
  virtual void FreeRecordBuffer(TRecordBuffer& buffer) { buffer = nullptr; }
  virtual void GetBookmarkData(TRecordBuffer buffer, std::byte* data) {}
  virtual TBookmarkFlag GetBookmarkFlag(TRecordBuffer buffer) { return bfCurrent; }
  virtual void SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag flag) {}
  virtual void SetBookmarkData(TRecordBuffer buffer, const std::byte* data) {}
  virtual TGetResult GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) { return grError; }
  virtual int GetRecordSize() { return 0; }
  virtual void InternalAddRecord(TRecordBuffer buffer, bool append) {}
  virtual void InternalClose() {}
  virtual void InternalDelete() {}
  virtual void InternalFirst() {}
  virtual void InternalLast() {}
  virtual void InternalGotoBookmark(const std::byte* bookmark) {}
  virtual void InternalSetToRecord(TRecordBuffer buffer) {}
  virtual void InternalInitFieldDefs() {}
  virtual void InternalInitRecord(TRecordBuffer buffer) {}
  virtual void InternalOpen() {}
  virtual bool IsCursorOpen() { return false; }
  // The base checks required fields ("Field '%s' must have a value").
  virtual void InternalPost();
  virtual void InternalCancel() {}
  virtual void InternalEdit() {}
  virtual void InternalInsert() {}
  virtual void InternalRefresh() {}
  // Called inside a catch block: hands the exception being handled to the
  // application's handler (platform/application_exception.h).
  virtual void InternalHandleException();
  virtual void ClearCalcFields(TRecordBuffer buffer) {}
  virtual void CloseBlob(TField* field) {}
  virtual void DataConvert(TField* field, const void* source, void* dest, bool toNative);
  virtual bool FindRecord(bool restart, bool goForward) { return false; }
  virtual bool GetCanModify() { return true; }
  virtual bool GetIsIndexField(TField* field) { return false; }
  virtual int GetRecordCount() { return -1; }
  virtual int GetRecNo() { return -1; }
  // Marks the buffer as a new record: InternalInitRecord, ClearCalcFields,
  // bookmark flag inserted.
  virtual void InitRecord(TRecordBuffer buffer);
  // Fills FieldDefs: InternalInitFieldDefs (with the cursor open), else opens
  // the cursor for the information only.
  virtual void InitFieldDefs();
  // Derived datasets with indexes keep their IndexDefs current here.
  virtual void UpdateIndexDefs() {}
  virtual void DefChanged(TObject* sender) {}
  virtual void OpenCursor(bool infoQuery);
  virtual void CloseCursor();
  virtual bool GetNextRecord();
  virtual bool GetPriorRecord();
  virtual void GetCalcFields(TRecordBuffer buffer);
  virtual void CalculateFields(TRecordBuffer buffer);
  // The generic search: walks the records from the first in dsFilter with
  // TempBuffer as the filter buffer, comparing the key fields. Derived
  // datasets with a faster way override it. With syncCursor the cursor
  // stays on the record found.
  virtual bool LocateRecord(std::string_view keyFields, const TPlatformVariant& keyValues,
                            TLocateOptions options, bool syncCursor);

  virtual void DoBeforeOpen() { Fire(BeforeOpen); }
  virtual void DoAfterOpen() { Fire(AfterOpen); }
  virtual void DoBeforeClose() { Fire(BeforeClose); }
  virtual void DoAfterClose() { Fire(AfterClose); }
  virtual void DoBeforeInsert() { Fire(BeforeInsert); }
  virtual void DoAfterInsert() { Fire(AfterInsert); }
  virtual void DoBeforeEdit() { Fire(BeforeEdit); }
  virtual void DoAfterEdit() { Fire(AfterEdit); }
  virtual void DoBeforePost() { Fire(BeforePost); }
  virtual void DoAfterPost() { Fire(AfterPost); }
  virtual void DoBeforeCancel() { Fire(BeforeCancel); }
  virtual void DoAfterCancel() { Fire(AfterCancel); }
  virtual void DoBeforeDelete() { Fire(BeforeDelete); }
  virtual void DoAfterDelete() { Fire(AfterDelete); }
  virtual void DoBeforeScroll() { Fire(BeforeScroll); }
  virtual void DoAfterScroll() { Fire(AfterScroll); }
  virtual void DoBeforeRefresh() { Fire(BeforeRefresh); }
  virtual void DoAfterRefresh() { Fire(AfterRefresh); }
  virtual void DoOnCalcFields() { Fire(OnCalcFields); }
  virtual void DoOnNewRecord() { Fire(OnNewRecord); }

  void Loaded() override;

  // --- Helpers for derived datasets
  // In line: every field read asks for it.
  TRecordBuffer ActiveBuffer() const noexcept {
    return m_buffers.empty() ? nullptr : m_buffers[static_cast<std::size_t>(m_activeRecord)];
  }
  TRecordBuffer TempBuffer() const;
  TRecordBuffer CalcBuffer() const noexcept { return m_calcBuffer; }
  // The record a filter or Locate is looking at (dsFilter); the setter
  // answers the one it replaces, to be put back.
  TRecordBuffer FilterBuffer() const noexcept { return m_filterBuffer; }
  TRecordBuffer SetFilterBuffer(TRecordBuffer buffer) noexcept { return std::exchange(m_filterBuffer, buffer); }
  TRecordBuffer Buffer(int index) const;
  int ActiveRecord() const noexcept { return m_activeRecord; }
  int CurrentRecord() const noexcept { return m_currentRecord; }
  int BufferCount() const noexcept { return m_bufferCount; }
  int BufferedRecordCount() const noexcept { return m_activeRecordCount; }
  void SetState(TDataSetState state);
  // Switches state without telling anyone; restore with RestoreState.
  TDataSetState SetTempState(TDataSetState state);
  void RestoreState(TDataSetState state);
  void SetModified(bool value) { m_modified = value; }
  void SetBookmarkSize(int size) { m_bookmarkSize = size; }
  bool BookmarkAvailable();
  void UpdateCursorPos();
  void CursorPosChanged() { m_currentRecord = -1; }
  void ClearBuffers();
  void FreeFieldBuffers();
  void CheckCanModify();
  // Creates a field for every FieldDef (the default fields).
  virtual void CreateFields();
  virtual void DestroyFields();
  // Default fields kept between a close and the next open while the field
  // definitions stay the same (data_set_kept_fields.cpp), for a dataset
  // opened again and again such as a prepared query run per lookup.
  // SetAsideDefaultFields empties the field list as DestroyFields does (its
  // data links hear deFieldListChange) but keeps the fields nothing outside
  // the dataset holds on to: owned by the dataset, no name, no
  // FreeNotification link (a lookup dataset, a control watching the field),
  // owning nothing, not loading or designing; the others are freed.
  // TakeBackDefaultFields, with an empty field list, gives the kept fields
  // back when they are exactly one per definition in order, each with its
  // definition's name (case included), type and the size it was made from:
  // each is reset to a new field's properties (TField::ResetProperties) and
  // set up from its definition as CreateFields would and bound as
  // BindFields(true) would bind it (no BindFields call needed after a true
  // answer); otherwise it frees them and answers false. Between the two, a field a caller held belongs
  // to no dataset, as a freed one would no longer; after the open it may be
  // the same object again, with nothing of what was set on it before.
  void SetAsideDefaultFields();
  bool TakeBackDefaultFields();
  void FreeKeptDefaultFields() noexcept;
  // Binds the fields to FieldDefs (FieldNo, types) and lays out the
  // calculated-fields area; unbinds with false.
  void BindFields(bool binding);
  void SetDefaultFields(bool value) { m_defaultFields = value; }
  // The record filter callback: with Filtered and OnFilterRecord, runs the
  // handler for buffer in dsFilter (Accept starts true; an exception goes to
  // InternalHandleException and leaves Accept as it was); true otherwise.
  bool DoFilterRecord(TRecordBuffer buffer);
  // The stand-in store of calculated and lookup fields: at field->Offset() in
  // the area, a has-value byte and DataSize bytes.
  static bool ReadCalcFieldData(const TField* field, const std::byte* area, void* dest);
  static void WriteCalcFieldData(const TField* field, std::byte* area, const void* source);
  // Whether a record's key fields match (the generic Locate's test).
  bool RecordMatches(const std::vector<TField*>& fields, const TPlatformVariant& keyValues,
                     TLocateOptions options);

 private:
  void Fire(const TDataSetNotifyEvent& event) {
    if (event) event(*this);
  }
  void OpenCursorComplete();
  void DoInternalOpen();
  void SetBufferCount(int value);
  void AdjustLinksFirstRecord(int delta);
  void SetBufferListSize(int value);
  void UpdateBufferCount();
  void MoveBuffer(int currentIndex, int newIndex);
  void SetCurrentRecord(int index);
  int GetNextRecords();
  int GetPriorRecords();
  void ActivateBuffers();
  void BeginInsertAppend();
  void EndInsertAppend();
  void CheckOperation(void (TDataSet::*operation)(), const TDataSetErrorEvent& errorEvent);
  void UpdateCalcFields();
  void AddDataSource(TDataSource* source);
  void RemoveDataSource(TDataSource* source);
  void AddField(TField* field);
  void RemoveField(TField* field);
  void SetRecordValues(const std::vector<TPlatformVariant>& values);

  TDataSetState m_state = dsInactive;
  std::vector<TRecordBuffer> m_buffers;
  int m_bufferCount = 0;
  int m_activeRecordCount = 0;  // records held in the buffers (the class library's FRecordCount)
  int m_activeRecord = 0;
  int m_currentRecord = -1;
  bool m_bof = true;
  bool m_eof = true;
  bool m_modified = false;
  bool m_internalOpenComplete = false;
  bool m_streamedActive = false;
  bool m_defaultFields = false;
  int m_bookmarkSize = 0;
  int m_calcFieldsSize = 0;
  bool m_internalCalcFields = false;
  TRecordBuffer m_calcBuffer = nullptr;
  TRecordBuffer m_filterBuffer = nullptr;
  int m_disableCount = 0;
  TDataSetState m_disableState = dsInactive;
  TDataEvent m_enableEvent = deDataSetChange;
  std::string m_filterText;
  bool m_filtered = false;
  TFilterOptions m_filterOptions = 0;
  TFilterRecordEvent m_onFilterRecord;
  std::vector<TDataSource*> m_dataSources;
  TFields m_fields;
  std::unique_ptr<TFieldDefs> m_fieldDefs;
  // SetAsideDefaultFields' fields with the definition size each was made from.
  struct TKeptField {
    TField* field;
    int defSize;
  };
  std::vector<TKeptField> m_keptFields;
};

}  // namespace platform
