// platform/data_access/data_link.cpp
#include "platform/data_access/data_link.h"

#include <algorithm>

#include "platform/data_access/data_set.h"
#include "platform/data_access/data_source.h"
#include "platform/data_access/field.h"

namespace platform {

TDataLink::~TDataLink() {
  // Not SetDataSource: ActiveChanged overrides are gone by now.
  if (m_dataSource != nullptr) m_dataSource->RemoveDataLink(this);
}

void TDataLink::SetDataSource(TDataSource* source) {
  if (source == m_dataSource) return;
  if (m_dataSource != nullptr) m_dataSource->RemoveDataLink(this);
  m_dataSource = source;
  if (source != nullptr) source->AddDataLink(this);
  UpdateState();
}

TDataSet* TDataLink::DataSet() const { return m_dataSource == nullptr ? nullptr : m_dataSource->DataSet(); }

void TDataLink::SetBufferCount(int value) {
  value = std::max(value, 1);
  if (value == m_bufferCount) return;
  m_bufferCount = value;
  if (m_active) {
    UpdateRange();
    DataSet()->UpdateBufferCount();
    UpdateRange();
  }
}

int TDataLink::ActiveRecord() const {
  if (!m_active) return 0;
  return DataSet()->m_activeRecord - m_firstRecord;
}

void TDataLink::SetActiveRecord(int value) {
  if (!m_active) return;
  TDataSet* dataSet = DataSet();
  dataSet->m_activeRecord = std::clamp(value + m_firstRecord, 0, std::max(dataSet->m_activeRecordCount - 1, 0));
}

int TDataLink::RecordCount() const {
  if (!m_active) return 0;
  return std::min(DataSet()->m_activeRecordCount, m_bufferCount);
}

bool TDataLink::Edit() {
  if (!ReadOnly && m_dataSource != nullptr) m_dataSource->Edit();
  return m_editing;
}

void TDataLink::UpdateRecord() {
  m_updating = true;
  try {
    UpdateData();
  } catch (...) {
    m_updating = false;
    throw;
  }
  m_updating = false;
}

void TDataLink::UpdateState() {
  SetActive(m_dataSource != nullptr && m_dataSource->State() != dsInactive);
  SetEditing(m_dataSource != nullptr && IsEditMode(m_dataSource->State()) && !ReadOnly);
}

void TDataLink::SetActive(bool value) {
  if (value == m_active) return;
  m_active = value;
  if (value) {
    UpdateRange();
  } else {
    m_firstRecord = 0;
  }
  ActiveChanged();
}

void TDataLink::SetEditing(bool value) {
  if (value == m_editing) return;
  m_editing = value;
  EditingChanged();
}

void TDataLink::UpdateRange() {
  TDataSet* dataSet = DataSet();
  const int minimum = std::max(dataSet->m_activeRecord - m_bufferCount + 1, 0);
  const int maximum = std::min(std::max(dataSet->m_bufferCount - m_bufferCount, 0), dataSet->m_activeRecord);
  m_firstRecord = std::clamp(m_firstRecord, minimum, std::max(minimum, maximum));
}

void TDataLink::DataEvent(TDataEvent event, std::intptr_t info) {
  if (event == deUpdateState) {
    UpdateState();
    return;
  }
  if (event == deDisabledStateChange) {
    // Controls are disabled: the link only hears whether the dataset is open.
    if (info != 0) {
      UpdateState();
    } else {
      SetActive(false);
      SetEditing(false);
    }
    return;
  }
  if (!m_active) return;
  switch (event) {
    case deFieldChange:
    case deRecordChange:
      if (!m_updating) RecordChanged(reinterpret_cast<TField*>(info));
      break;
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange: {
      // Keep the active record inside this link's window, and say how far
      // the window moved.
      int count = 0;
      if (m_dataSource->State() != dsSetKey) {
        const int active = DataSet()->m_activeRecord;
        const int first = m_firstRecord + static_cast<int>(info);
        const int last = first + m_bufferCount - 1;
        if (active > last) {
          count = active - last;
        } else if (active < first) {
          count = active - first;
        }
        m_firstRecord = first + count;
      }
      if (event == deDataSetChange) {
        DataSetChanged();
      } else if (event == deDataSetScroll) {
        DataSetScrolled(count);
      } else {
        LayoutChanged();
      }
      break;
    }
    case deUpdateRecord:
      UpdateRecord();
      break;
    case deCheckBrowseMode:
      CheckBrowseMode();
      break;
    case deFocusControl:
      FocusControl(reinterpret_cast<TField**>(info));
      break;
    default:
      break;
  }
}

void TMasterDataLink::SetFieldNames(const std::string& names) {
  if (names == m_fieldNames) return;
  m_fieldNames = names;
  ActiveChanged();
}

void TMasterDataLink::ActiveChanged() {
  m_fields.clear();
  if (Active()) {
    try {
      DataSet()->GetFieldList(m_fields, m_fieldNames);
    } catch (...) {
      m_fields.clear();
      throw;
    }
  }
  if (m_dataSet == nullptr || !m_dataSet->Active() || m_dataSet->HasState(csDestroying)) return;
  if (Active() && !m_fields.empty()) {
    if (OnMasterChange) OnMasterChange(this);
  } else if (OnMasterDisable) {
    OnMasterDisable(this);
  }
}

void TMasterDataLink::CheckBrowseMode() {
  if (m_dataSet != nullptr && m_dataSet->Active()) m_dataSet->CheckBrowseMode();
}

void TMasterDataLink::RecordChanged(TField* field) {
  if (DataSource()->State() == dsSetKey || m_dataSet == nullptr || !m_dataSet->Active() || m_fields.empty()) return;
  if (field != nullptr && std::find(m_fields.begin(), m_fields.end(), field) == m_fields.end()) return;
  if (OnMasterChange) OnMasterChange(this);
}

}  // namespace platform
