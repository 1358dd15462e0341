// platform/data_access/data_source.cpp
#include "platform/data_access/data_source.h"

#include <algorithm>

#include "platform/data_access/data_link.h"
#include "platform/data_access/data_set.h"
#include "platform/data_access/database_error.h"

namespace platform {

// Relays what a dataset reports to the registered data links and to the source's own handlers.
// State events go through UpdateState and SetState, which store the state and act only on a
// change; other events pass only while the stored state is not dsInactive. Links hear an event
// before the handlers do. Loops over the links walk a copy of m_dataLinks, because a link that
// unregisters meanwhile would invalidate the iterators of the list itself.
TDataSource::TDataSource(TComponent* owner) : TComponent(owner) {}

TDataSource::~TDataSource() {
  Destroying();
  for (TDataLink* link : std::vector<TDataLink*>(m_dataLinks)) link->SetDataSource(nullptr);
  SetDataSet(nullptr);
}

// Climbs from dataset to master source to that source's dataset. If D follows source M, M's
// dataset is P and P follows this source, the second step returns true. The depth limit ends the
// walk on a ring that does not contain this source.
bool TDataSource::IsLinkedTo(TDataSet* dataSet) const {
  for (int depth = 0; dataSet != nullptr && depth < 1000; ++depth) {
    TDataSource* master = dataSet->GetDataSource();
    if (master == nullptr) return false;
    if (master == this) return true;
    dataSet = master->DataSet();
  }
  return false;
}

void TDataSource::SetDataSet(TDataSet* dataSet) {
  if (dataSet == m_dataSet) return;
  // Checked before anything changes, so a refused dataset leaves the old link in place. nullptr
  // passes, as IsLinkedTo(nullptr) is false.
  if (IsLinkedTo(dataSet)) DatabaseError(db_text::kCircularDataLink, this);
  if (m_dataSet != nullptr) {
    RemoveFreeNotification(m_dataSet);
    m_dataSet->RemoveDataSource(this);
  }
  m_dataSet = dataSet;
  if (dataSet != nullptr) {
    dataSet->AddDataSource(this);
    FreeNotification(dataSet);
  }
  if (!HasState(csDestroying)) UpdateState();
}

void TDataSource::SetEnabled(bool value) {
  m_enabled = value;
  UpdateState();
}

void TDataSource::Edit() {
  if (AutoEdit && m_state == dsBrowse && m_dataSet != nullptr) m_dataSet->Edit();
}

void TDataSource::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove && component == m_dataSet) {
    // The dataset is going: forget it without calling into it.
    m_dataSet = nullptr;
    UpdateState();
  }
}

void TDataSource::UpdateState() {
  SetState(m_enabled && m_dataSet != nullptr ? m_dataSet->State() : dsInactive);
}

void TDataSource::SetState(TDataSetState state) {
  if (state == m_state) return;
  const TDataSetState prior = m_state;
  // Stored before the links are told, so a link that reads State() sees the new value.
  m_state = state;
  for (TDataLink* link : std::vector<TDataLink*>(m_dataLinks)) link->DataEvent(deUpdateState, 0);
  if (HasState(csDestroying)) return;
  if (OnStateChange) OnStateChange(this);
  if (prior == dsInactive && OnDataChange) OnDataChange(this, nullptr);
}

void TDataSource::DataEvent(TDataEvent event, std::intptr_t info) {
  if (event == deUpdateState) {
    UpdateState();
    return;
  }
  if (m_state == dsInactive) return;
  for (TDataLink* link : std::vector<TDataLink*>(m_dataLinks)) link->DataEvent(event, info);
  switch (event) {
    case deFieldChange:
      if (OnDataChange) OnDataChange(this, reinterpret_cast<TField*>(info));
      break;
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
      if (OnDataChange) OnDataChange(this, nullptr);
      break;
    case deUpdateRecord:
      if (OnUpdateData) OnUpdateData(this);
      break;
    default:
      break;
  }
}

void TDataSource::AddDataLink(TDataLink* link) {
  m_dataLinks.push_back(link);
  if (m_dataSet != nullptr) m_dataSet->UpdateBufferCount();
}

void TDataSource::RemoveDataLink(TDataLink* link) {
  m_dataLinks.erase(std::remove(m_dataLinks.begin(), m_dataLinks.end(), link), m_dataLinks.end());
  if (m_dataSet != nullptr) m_dataSet->UpdateBufferCount();
}

}  // namespace platform
