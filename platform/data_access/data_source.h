// platform/data_access/data_source.h
// TDataSource: the link between one dataset and the data links (data-aware
// controls, detail datasets) that follow it. It passes the dataset's data
// events on to its links and reports state and data changes.
//
// Contract
//  * State follows the dataset's while Enabled (dsInactive without a dataset
//    or when disabled); every change of state tells the links (deUpdateState)
//    and fires OnStateChange, and becoming active fires OnDataChange too.
//    While the dataset's controls are disabled the state stays as it was;
//    the links still hear whether the dataset opens or closes.
//  * While the source is active, data events reach every link; record and
//    scroll events fire OnDataChange (with the field for a field change),
//    deUpdateRecord fires OnUpdateData.
//  * SetDataSet refuses a dataset that follows this source through its
//    masters ("Circular datalinks are not allowed").
//  * Edit puts the dataset into dsEdit when AutoEdit is on and it browses.
// Ownership: neither the dataset nor the links; each side unlinks when it goes.
// Threads: as its dataset.
#pragma once

#include <vector>

#include "platform/component.h"
#include "platform/data_access/data_set_types.h"

namespace platform {

class TDataSet;
class TDataLink;

class TDataSource : public TComponent {
 public:
  explicit TDataSource(TComponent* owner);
  ~TDataSource() override;
  std::string ClassName() const override { return "TDataSource"; }

  TDataSet* DataSet() const noexcept { return m_dataSet; }
  void SetDataSet(TDataSet* dataSet);
  bool Enabled() const noexcept { return m_enabled; }
  void SetEnabled(bool value);
  bool AutoEdit = true;
  TDataSetState State() const noexcept { return m_state; }
  // Whether this source is one of the dataset's masters (directly or through others).
  bool IsLinkedTo(TDataSet* dataSet) const;
  void Edit();
  int DataLinkCount() const noexcept { return static_cast<int>(m_dataLinks.size()); }

  TNotifyEvent OnStateChange;
  TDataChangeEvent OnDataChange;
  TNotifyEvent OnUpdateData;

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  friend class TDataSet;
  friend class TDataLink;

  void DataEvent(TDataEvent event, std::intptr_t info);
  void UpdateState();
  void SetState(TDataSetState state);
  void AddDataLink(TDataLink* link);
  void RemoveDataLink(TDataLink* link);

  TDataSet* m_dataSet = nullptr;
  bool m_enabled = true;
  TDataSetState m_state = dsInactive;
  std::vector<TDataLink*> m_dataLinks;
};

}  // namespace platform
