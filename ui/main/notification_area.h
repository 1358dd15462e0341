// ui/main/notification_area.h
// TNotificationArea: the main window's life in the background: the icon in
// the notification area with its menu and pop-up, hiding there and coming
// back (with the restore password), the reminder scheduler and its window,
// and the global shortcuts reported by the keyboard hook.
//
// The icon: QSystemTrayIcon, shown from the window's creation until its
// shut-down. Most Linux trays report no hover: a click opens the pop-up
// (TfrmTrayHint beside the icon), a double click restores, the context menu
// ("&Show", "New &Task", "New &Scheduled Task", "New &Quick Note", "New
// &Contact", "E&xit") opens on the right button. While the pop-up is open
// the hover timer (TrayTimer, 1 s) closes it once the cursor is more than 16
// pixels from where it was opened and outside it. With no tray at all,
// hiding minimises instead, so the program stays reachable; a tray that
// appears later gets the icon (Qt docks it then).
// Hidden: ApplicationTag() is 1 while hidden here; RestoreFromTray asks for
// the data file's password first when it has one and "UsePassword" is 1.
// Reminders: Scheduler() serves the queue (data/reminders/reminder_scheduler.h)
// with ShowReminder; the main window's RebuildAlarmQueue() calls its Rebuild.
// Global shortcuts: the hook's reports (X client messages to the main
// window) are read by a native event filter and handled later from the event
// loop, never inside the report; while a shortcut's editor is open, further
// reports are ignored. A "new" shortcut while hidden asks for the restore
// password first, as restoring does.
// It also keeps the window's desktop messages (window_messages.h: the end of
// the session, SIGTERM and SIGHUP).
// Threads: user-interface thread only.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPoint>
#include <QTimer>
#include <cstdint>
#include <memory>

#include "data/reminders/global_shortcuts.h"

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace zelvane {

class TfrmZLVMain;
class TKeyboardHookLoader;
class TReminderScheduler;
class TWindowMessages;

class TNotificationArea : public QObject, public QAbstractNativeEventFilter {
 public:
  explicit TNotificationArea(TfrmZLVMain& window);
  ~TNotificationArea() override;

  // --- The icon
  void SetUpTrayIcon();
  void RemoveTrayIcon();
  bool IconShown() const;
  QSystemTrayIcon* Icon() const { return m_icon; }
  QMenu& TrayPopup() { return *m_menu; }
  QTimer& TrayTimer() { return m_trayTimer; }
  // The icon's click, as the tray reports it: the pop-up opens (or closes).
  void IconClicked();
  // Closes the pop-up and stops the hover timer; true when one was open.
  bool CloseTrayHint();
  void ShowTrayHint();

  // --- Hiding and restoring
  void HideToTray();
  bool CheckRestorePassword();
  bool RestoreFromTray();
  // How the restore password is asked (tests answer it): true with the text.
  std::function<bool(QString& typed)> PasswordPrompt;

  // --- Reminders
  TReminderScheduler& Scheduler() { return *m_scheduler; }

  // --- Global shortcuts
  // The hook library to load (default: beside the executable; tests name
  // the built one). Unloads a loaded one first.
  void SetHookLibraryPath(const QString& path);
  void LoadKeyboardHook();
  void UnloadKeyboardHook();
  bool KeyboardHookActive() const;
  // Names the enabled shortcuts again to a running hook.
  void RenameShortcuts();
  // Why global shortcuts do not work (empty when they do): no X11, the
  // library missing, keys another program holds.
  QString HookProblem() const;
  // A reported key release (the shortcut code); acts later, from the event loop.
  void ShortcutReported(std::uint32_t code);
  // Runs the action now (tests; the report's delayed handling).
  void RunShortcut(TGlobalShortcut shortcut);

  // --- Menu actions
  QAction* AShowTray = nullptr;
  QAction* ANewTaskTray = nullptr;
  QAction* ANewAppTray = nullptr;

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  void MakeMenu();
  void HoverTick();
  void NewItem(TGlobalShortcut shortcut);

  TfrmZLVMain& m_window;
  QSystemTrayIcon* m_icon = nullptr;
  QMenu* m_menu = nullptr;
  QTimer m_trayTimer;
  QPoint m_hoverPoint;
  std::unique_ptr<TReminderScheduler> m_scheduler;
  std::unique_ptr<TKeyboardHookLoader> m_hook;
  std::unique_ptr<TWindowMessages> m_messages;
  std::uint32_t m_hookAtom = 0;
  bool m_inShortcut = false;
  bool m_filterInstalled = false;
};

}  // namespace zelvane
