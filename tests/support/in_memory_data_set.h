// tests/support/in_memory_data_set.h
// TInMemoryDataSet: a dataset over rows kept in memory, for tests of the
// dataset base class and as the stand-in of the engine's datasets in tests of
// the organiser's data layer.
//
// Use: describe the columns with FieldDefs().Add(...) (or create persistent
// fields, calculated ones included), Open, then Append/Insert/Post rows as
// with any dataset.
//
// Behaviour, as the engine's datasets behave where it matters:
//  * Rows keep the order they were posted in: Append adds at the end,
//    Insert before the current row. Bookmarks are the rows' ids, so they
//    survive inserts and deletes of other rows.
//  * An empty text written to a text field is stored as NULL. ftAutoInc
//    columns get the next number when a new row is posted without one.
//  * Filter (the language of filter_expression.h), Filtered, FilterOptions
//    and OnFilterRecord restrict the visible rows; so does a master link
//    (MasterSource, MasterFields, DetailFields): only rows whose detail
//    fields equal the master's fields show, and new rows take the master's
//    values. Setting them on an open dataset moves to the first row.
//  * BLOB fields keep their contents in the row; CreateBlobStream gives a
//    stream over the record of the current state, whose writes reach the
//    record when the stream is destroyed.
//  * FailNext(operation, count, text) makes the next count edits, posts or
//    deletes raise EDatabaseError(text), to drive the error events.
// Threads: one thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/data_access/data_link.h"
#include "platform/data_access/data_set.h"
#include "platform/data_access/data_source.h"

namespace platform::testutil {

class FilterExpression;

class TInMemoryDataSet : public TDataSet {
 public:
  explicit TInMemoryDataSet(TComponent* owner = nullptr);
  ~TInMemoryDataSet() override;
  std::string ClassName() const override { return "TInMemoryDataSet"; }

  bool ReadOnly = false;
  // All rows, whatever the filter.
  int RowCount() const noexcept { return static_cast<int>(m_rows.size()); }

  // Master link: this dataset's DetailFields follow MasterSource's MasterFields.
  TDataSource* MasterSource() const { return m_masterLink.DataSource(); }
  void SetMasterSource(TDataSource* source);
  const std::string& MasterFields() const noexcept { return m_masterLink.FieldNames(); }
  void SetMasterFields(const std::string& names);
  std::string DetailFields;
  TDataSource* GetDataSource() override { return m_masterLink.DataSource(); }

  enum class Operation { Edit, Post, Delete };
  void FailNext(Operation operation, int count, const std::string& text);

  void SetFiltered(bool value) override;
  void SetFilterText(const std::string& text) override;
  void SetFilterOptions(TFilterOptions options) override;
  void SetOnFilterRecord(TFilterRecordEvent handler) override;

  bool GetFieldData(TField* field, void* buffer) override;
  using TDataSet::GetFieldData;
  void SetFieldData(TField* field, const void* buffer) override;
  using TDataSet::SetFieldData;
  std::unique_ptr<TStream> CreateBlobStream(TField* field, TBlobStreamMode mode) override;
  bool BookmarkValid(const std::byte* bookmark) override;
  int CompareBookmarks(const std::byte* b1, const std::byte* b2) override;
  void SetRecNo(int value) override;

  using Value = std::optional<std::vector<std::byte>>;
  struct Record;

 protected:
  TRecordBuffer AllocRecordBuffer() override;
  void FreeRecordBuffer(TRecordBuffer& buffer) override;
  void GetBookmarkData(TRecordBuffer buffer, std::byte* data) override;
  TBookmarkFlag GetBookmarkFlag(TRecordBuffer buffer) override;
  void SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag flag) override;
  void SetBookmarkData(TRecordBuffer buffer, const std::byte* data) override;
  TGetResult GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) override;
  int GetRecordSize() override { return static_cast<int>(FieldDefs().Count()); }
  void InternalAddRecord(TRecordBuffer buffer, bool append) override;
  void InternalClose() override;
  void InternalDelete() override;
  void InternalFirst() override { m_position = -1; }
  void InternalLast() override { m_position = RowCount(); }
  void InternalGotoBookmark(const std::byte* bookmark) override;
  void InternalSetToRecord(TRecordBuffer buffer) override;
  void InternalInitRecord(TRecordBuffer buffer) override;
  void InternalOpen() override;
  bool IsCursorOpen() override { return m_open; }
  void InternalPost() override;
  void InternalCancel() override;
  void InternalEdit() override;
  void ClearCalcFields(TRecordBuffer buffer) override;
  bool GetCanModify() override { return !ReadOnly; }
  int GetRecordCount() override;
  int GetRecNo() override;
  void DoOnNewRecord() override;

 private:
  struct Row {
    std::int32_t id;
    std::vector<Value> values;
  };

  Record* StateRecord() const;
  int IndexOfRow(std::int32_t id) const;
  void LoadRow(int index, Record& record);
  // Whether the row in record passes the master range, the filter text and OnFilterRecord.
  bool Accepts(Record& record);
  void FailIfAsked(Operation operation);
  void MasterChanged();
  void MasterDisabled();
  void RestartIfOpen();
  void AssignAutoIncValues(Record& record);

  std::vector<Row> m_rows;
  int m_position = -1;
  std::int32_t m_nextId = 1;
  bool m_open = false;
  std::unique_ptr<Record> m_oldRecord;
  Record* m_filterRecord = nullptr;
  std::unique_ptr<FilterExpression> m_filter;
  TMasterDataLink m_masterLink;
  std::vector<TPlatformVariant> m_masterValues;
  bool m_masterRange = false;
  struct Failure {
    int count = 0;
    std::string text;
  };
  Failure m_failures[3];
};

}  // namespace platform::testutil
