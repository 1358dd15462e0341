// The main window's steps that belong to the notification area, the
// reminders and the timers of its life in the background: the icon, hiding
// and restoring, the reminder queue, the day change, automatic saving and
// hiding, and the keyboard hook (notification_area.h holds the machinery).
#include <QSystemTrayIcon>
#include <QTimer>

#include "data/dm/data_module.h"
#include "data/items/appointment_list.h"
#include "data/items/item_store.h"
#include "data/reminders/day_change.h"
#include "data/reminders/reminder_scheduler.h"
#include "data/settings/registry_center.h"
#include "data/shared/clock.h"
#include "data/shared/date_serial.h"
#include "engine/sql/components/database.h"
#include "ui/controls/application.h"
#include "ui/main/main_window.h"
#include "ui/main/main_window_commands.h"
#include "ui/main/notification_area.h"

namespace zelvane {

// The entry point after any change of items: the queue is made again from
// Appointments and the timer armed for its head.
void TfrmZLVMain::RebuildAlarmQueue() { m_notificationArea->Scheduler().Rebuild(); }

void TfrmZLVMain::SetUpTrayIcon() { m_notificationArea->SetUpTrayIcon(); }
void TfrmZLVMain::RemoveTrayIcon() { m_notificationArea->RemoveTrayIcon(); }
void TfrmZLVMain::HideToSystray() { m_notificationArea->HideToTray(); }
bool TfrmZLVMain::RestoreFromTray() { return m_notificationArea->RestoreFromTray(); }

// Minimised with "HideOnMinimize": out of the task bar into the tray, when
// there is one; otherwise it stays minimised, reachable.
void TfrmZLVMain::HideApplicationWindow() {
  if (!QSystemTrayIcon::isSystemTrayAvailable() || !m_notificationArea->IconShown()) return;
  SetApplicationTag(1);
  // Hidden after the minimise has been handled, not inside its event.
  QTimer::singleShot(0, this, [this] {
    if (ApplicationTag() == 1) hide();
  });
}

void TfrmZLVMain::LoadKeyboardHook() { m_notificationArea->LoadKeyboardHook(); }
void TfrmZLVMain::UnloadKeyboardHook() { m_notificationArea->UnloadKeyboardHook(); }
bool TfrmZLVMain::KeyboardHookActive() const { return m_notificationArea->KeyboardHookActive(); }
void TfrmZLVMain::RenameShortcuts() { m_notificationArea->RenameShortcuts(); }

void TfrmZLVMain::StartNewDay() {
  TAppointmentList& items = Appointments();
  for (TAppointment* item : ReopenRecurringTasks(items, ClockToday())) {
    RunCommand([&items, item] { items.Store().SaveTask(*item); });
  }
  RebuildAlarmQueue();
  ApplyTaskFilter();
  FilterScheduleItems();
  m_panes->Root().update();
  RC.Values().SetValue(QStringLiteral("LastDayAccessed"), DayNumber(ClockNow()));
}

void TfrmZLVMain::DayChangedTimerTimer() {
  DayChangedTimer->stop();
  struct TRestart {
    QTimer* timer;
    ~TRestart() { timer->start(); }
  } restart{DayChangedTimer};
  if (DM == nullptr || !DM->DB->Connected()) return;
  if (NotesDirty) WriteNotesPane();
  const TKeyValues& settings = RC.Values();
  if (settings.GetInt(QStringLiteral("LastDayAccessed")) != DayNumber(ClockNow())) {
    StartNewDay();
  } else {
    // The reminder timer does not run while the machine sleeps: read the
    // wall clock again every minute.
    m_notificationArea->Scheduler().Rearm();
  }
  if (settings.GetBool(QStringLiteral("AutoCheck")) &&
      ClockNow() > settings.GetFloat(QStringLiteral("LastAutoCheck")) + 1) {
    ShowCheckForUpdates(true);
  }
  if (!SkipBackupRetry && settings.GetBool(QStringLiteral("BackupOnStartup"))) BackupIfDue();
}

void TfrmZLVMain::AutosaveTimerTimer() { SaveAll(); }

void TfrmZLVMain::AutominimizeTimerTimer() {
  if (ApplicationTag() != 1) HideToSystray();
}

}  // namespace zelvane
