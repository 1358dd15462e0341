#include "engine/sql/components/database_maintenance_handlers.h"

#include "engine/sql/components/database.h"

namespace vsx {
namespace {

const char* WaitMessage(TVSXMaintenanceKind kind) {
  switch (kind) {
    case TVSXMaintenanceKind::Compact:
      return "Compacting Database...";
    case TVSXMaintenanceKind::Repair:
      return "Repairing Database...";
    case TVSXMaintenanceKind::ChangeSettings:
      break;
  }
  return "Changing Database Settings...";
}

}  // namespace

const platform::TNotifyEvent& TVSXMaintenanceHandlers::BeforeEvent() const {
  switch (m_kind) {
    case TVSXMaintenanceKind::Compact:
      return m_database.BeforeCompact;
    case TVSXMaintenanceKind::Repair:
      return m_database.BeforeRepair;
    case TVSXMaintenanceKind::ChangeSettings:
      break;
  }
  return m_database.BeforeChangeDatabaseSettings;
}

const TVSXProgressEvent& TVSXMaintenanceHandlers::ProgressEvent() const {
  switch (m_kind) {
    case TVSXMaintenanceKind::Compact:
      return m_database.OnCompactProgress;
    case TVSXMaintenanceKind::Repair:
      return m_database.OnRepairProgress;
    case TVSXMaintenanceKind::ChangeSettings:
      break;
  }
  return m_database.OnChangeDatabaseSettingsProgress;
}

const platform::TNotifyEvent& TVSXMaintenanceHandlers::AfterEvent() const {
  switch (m_kind) {
    case TVSXMaintenanceKind::Compact:
      return m_database.AfterCompact;
    case TVSXMaintenanceKind::Repair:
      return m_database.AfterRepair;
    case TVSXMaintenanceKind::ChangeSettings:
      break;
  }
  return m_database.AfterChangeDatabaseSettings;
}

platform::TNotifyEvent TVSXMaintenanceHandlers::Before() {
  return [this](platform::TObject* sender) {
    if (const platform::TNotifyEvent& event = BeforeEvent()) {
      event(sender);
      return;
    }
    if (m_database.SilentMode()) return;
    m_form = StartEngineWait(WaitMessage(m_kind));
    if (!m_form) return;
    m_form->SetProgress(0);
    if (m_kind == TVSXMaintenanceKind::Repair) m_form->ShowNow();
  };
}

TVSXProgressEvent TVSXMaintenanceHandlers::Progress() {
  return [this](platform::TObject* sender, int percentDone, bool& continueWork) {
    if (const TVSXProgressEvent& event = ProgressEvent()) {
      event(sender, percentDone, continueWork);
      return;
    }
    if (m_database.SilentMode()) return;
    if (m_form && m_kind == TVSXMaintenanceKind::Repair) m_form->ShowNow();
    continueWork = WaitProgress(m_form.get(), percentDone);
  };
}

platform::TNotifyEvent TVSXMaintenanceHandlers::After() {
  return [this](platform::TObject* sender) {
    if (const platform::TNotifyEvent& event = AfterEvent()) {
      event(sender);
      return;
    }
    if (!m_form) return;
    m_form->FinishWait();
    m_form.reset();
  };
}

}  // namespace vsx
