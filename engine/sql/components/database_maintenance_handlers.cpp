/*
 * Builds the three callbacks of a maintenance run, each forwarding to the component's own event or
 * else driving a wait form. They share that form: Before creates it, Progress moves it and After
 * drops it. Events are looked up at each call, so one assigned during the run is used from the
 * next call on.
 */
#include "engine/sql/components/database_maintenance_handlers.h"

#include "engine/sql/components/database.h"

namespace vsx {
namespace {

// The component's own events of each operation and the default wait text.
struct TVSXMaintenanceEvents {
  const char* WaitMessage;
  platform::TNotifyEvent TVSXDatabase::*Before;
  TVSXProgressEvent TVSXDatabase::*Progress;
  platform::TNotifyEvent TVSXDatabase::*After;
};

// The enum value is the index, so the rows must keep the enum's order: Repair is 1 and picks the
// second row.
const TVSXMaintenanceEvents& EventsOf(TVSXMaintenanceKind kind) {
  static const TVSXMaintenanceEvents events[] = {
      {"Compacting Database...", &TVSXDatabase::BeforeCompact, &TVSXDatabase::OnCompactProgress,
       &TVSXDatabase::AfterCompact},
      {"Repairing Database...", &TVSXDatabase::BeforeRepair, &TVSXDatabase::OnRepairProgress,
       &TVSXDatabase::AfterRepair},
      {"Changing Database Settings...", &TVSXDatabase::BeforeChangeDatabaseSettings,
       &TVSXDatabase::OnChangeDatabaseSettingsProgress, &TVSXDatabase::AfterChangeDatabaseSettings},
  };
  return events[static_cast<int>(kind)];
}

}  // namespace

platform::TNotifyEvent TVSXMaintenanceHandlers::Before() {
  return [this](platform::TObject* sender) {
    // An assigned event is called even in SilentMode, which only holds back the default form.
    if (const platform::TNotifyEvent& event = m_database.*EventsOf(m_kind).Before) {
      event(sender);
      return;
    }
    if (m_database.SilentMode()) return;
    m_form = StartEngineWait(EventsOf(m_kind).WaitMessage);
    if (!m_form) return;
    m_form->SetProgress(0);
    if (m_kind == TVSXMaintenanceKind::Repair) m_form->ShowNow();
  };
}

TVSXProgressEvent TVSXMaintenanceHandlers::Progress() {
  return [this](platform::TObject* sender, int percentDone, bool& continueWork) {
    if (const TVSXProgressEvent& event = m_database.*EventsOf(m_kind).Progress) {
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
    if (const platform::TNotifyEvent& event = m_database.*EventsOf(m_kind).After) {
      event(sender);
      return;
    }
    // SilentMode is not asked here: a form exists only if Before started one, and it must be
    // finished even if the mode has changed since.
    if (!m_form) return;
    m_form->FinishWait();
    m_form.reset();
  };
}

}  // namespace vsx
