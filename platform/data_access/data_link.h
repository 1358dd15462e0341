// platform/data_access/data_link.h
// TDataLink: what a data-aware control or a detail dataset holds to follow a
// data source: it hears the dataset's events through virtual slots and sees
// a window of BufferCount records of the dataset's buffer ring.
// TDetailDataLink names the dataset that depends on the link;
// TMasterDataLink is the link a detail dataset keeps to its master.
//
// Contract
//  * Active is true while the source is active; ActiveChanged tells of each
//    change. Editing follows the dataset's edit states (unless ReadOnly).
//  * BufferCount (default 1) asks the dataset for that many record buffers;
//    the link's window starts at a first record that follows the active
//    record, so ActiveRecord (0..RecordCount-1) is the active record's place
//    in the window; SetActiveRecord moves the dataset's active buffer (for
//    painting rows) and must be set back by the caller.
//  * Events: deFieldChange / deRecordChange -> RecordChanged(field or
//    nullptr) unless the link is writing (UpdateRecord); deDataSetChange ->
//    DataSetChanged; deDataSetScroll -> DataSetScrolled(distance);
//    deLayoutChange -> LayoutChanged; deUpdateRecord -> UpdateRecord (which
//    calls UpdateData); deCheckBrowseMode -> CheckBrowseMode; deFocusControl
//    -> FocusControl. The defaults pass DataSetChanged, DataSetScrolled and
//    LayoutChanged on to RecordChanged(nullptr).
//  * TMasterDataLink: FieldNames names master fields (";"-separated), which
//    become Fields while the link is active; OnMasterChange fires when the
//    master's record or one of those fields changes (not in dsSetKey), and
//    when the link becomes active with fields; OnMasterDisable when it
//    becomes inactive or has no fields. Its CheckBrowseMode ends an edit of
//    the detail dataset before the master moves.
// Ownership: a link belongs to its creator; it leaves its source when
// destroyed or given another.
// Threads: as its dataset.
#pragma once

#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/data_access/data_set_types.h"

namespace platform {

class TDataSet;
class TDataSource;

class TDataLink : public TPersistent {
 public:
  TDataLink() = default;
  ~TDataLink() override;
  std::string ClassName() const override { return "TDataLink"; }

  TDataSource* DataSource() const noexcept { return m_dataSource; }
  void SetDataSource(TDataSource* source);
  TDataSet* DataSet() const;
  bool Active() const noexcept { return m_active; }
  bool Editing() const noexcept { return m_editing; }
  bool ReadOnly = false;
  int BufferCount() const noexcept { return m_bufferCount; }
  void SetBufferCount(int value);
  int ActiveRecord() const;
  void SetActiveRecord(int value);
  int RecordCount() const;
  // Puts the dataset into edit mode when allowed; true when it is editing.
  bool Edit();
  // Writes the control's pending value (UpdateData) into the record.
  void UpdateRecord();

 protected:
  friend class TDataSource;
  friend class TDataSet;

  virtual void ActiveChanged() {}
  virtual void CheckBrowseMode() {}
  virtual void DataSetChanged() { RecordChanged(nullptr); }
  virtual void DataSetScrolled(int distance) { DataSetChanged(); }
  virtual void EditingChanged() {}
  virtual void FocusControl(TField** field) {}
  virtual void LayoutChanged() { DataSetChanged(); }
  virtual void RecordChanged(TField* field) {}
  virtual void UpdateData() {}

 private:
  void DataEvent(TDataEvent event, std::intptr_t info);
  void UpdateState();
  void SetActive(bool value);
  void SetEditing(bool value);
  void UpdateRange();

  TDataSource* m_dataSource = nullptr;
  bool m_active = false;
  bool m_editing = false;
  bool m_updating = false;
  int m_bufferCount = 1;
  int m_firstRecord = 0;
};

class TDetailDataLink : public TDataLink {
 public:
  std::string ClassName() const override { return "TDetailDataLink"; }
  // The dataset that depends on this link, if any.
  virtual TDataSet* GetDetailDataSet() const { return nullptr; }
};

class TMasterDataLink : public TDetailDataLink {
 public:
  explicit TMasterDataLink(TDataSet* dataSet) : m_dataSet(dataSet) {}
  std::string ClassName() const override { return "TMasterDataLink"; }

  const std::string& FieldNames() const noexcept { return m_fieldNames; }
  void SetFieldNames(const std::string& names);
  const std::vector<TField*>& Fields() const noexcept { return m_fields; }
  TDataSet* GetDetailDataSet() const override { return m_dataSet; }

  TNotifyEvent OnMasterChange;
  TNotifyEvent OnMasterDisable;

 protected:
  void ActiveChanged() override;
  void CheckBrowseMode() override;
  void LayoutChanged() override { ActiveChanged(); }
  void RecordChanged(TField* field) override;

 private:
  TDataSet* m_dataSet;
  std::string m_fieldNames;
  std::vector<TField*> m_fields;
};

}  // namespace platform
