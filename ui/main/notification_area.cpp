/*
 * Keeps the program at work while its main window is out of sight, by tying a tray icon, a
 * keyboard hook and the reminder scheduler to the window's commands. Menu choices go through
 * RunCommand to restoring or to NewItem. Key reports arrive as X client messages, pass
 * nativeEventFilter and ShortcutReported, and reach RunShortcut on a later turn of the event loop.
 * Hiding and restoring share the application tag: HideToTray sets it, CheckRestorePassword reads
 * it and RestoreFromTray clears it. SetUpTrayIcon and LoadKeyboardHook are separate steps after
 * construction; until they run there is no icon and no key report.
 */
#include "ui/main/notification_area.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QSystemTrayIcon>
#include <xcb/xcb.h>

#include "data/dm/data_module.h"
#include "data/items/appointment_list.h"
#include "data/reminders/reminder_scheduler.h"
#include "data/texts/localized_texts.h"
#include "engine/sql/components/database.h"
#include "platform/code_page.h"
#include "ui/controls/application.h"
#include "ui/controls/foreground_window.h"
#include "ui/controls/named_controls.h"
#include "ui/dialogs/ask_password.h"
#include "ui/dialogs/reminder_window.h"
#include "ui/dialogs/tray_hint.h"
#include "ui/main/contacts_pane.h"
#include "ui/main/hook_loader.h"
#include "ui/main/main_window.h"
#include "ui/main/main_window_commands.h"
#include "ui/main/notes_pane.h"
#include "ui/main/window_messages.h"

namespace zelvane {

namespace {

// Built on first use, not during static initialisation, and kept until the program ends.
TLocalizedTexts& Texts() {
  static TLocalizedTexts texts(QStringLiteral("siLangLinked_frmZLVMain_Tray"),
                               {
                                   {"AShowTray.Caption", "&Show"},
                                   {"ANewTaskTray.Caption", "New &Task"},
                                   {"ANewAppTray.Caption", "New &Scheduled Task"},
                                   {"AHideToSystray.Caption", "Hide to Systray"},
                                   {"NoGlobalShortcuts", "Global shortcuts work only on an X11 desktop."},
                               });
  return texts;
}

QString T(const char* key) { return Texts().Text(QString::fromLatin1(key)); }

// The report the hook sends: a client message of this type whose first
// item is 1126 and whose fourth is the shortcut code.
constexpr char kHookAtomName[] = "_ZELVANE_WM_HOOKKEY";
constexpr std::uint32_t kHookMessage = 1126;

constexpr int kHoverTickMs = 1000;
constexpr int kHoverLeave = 16;

bool TrayAvailable() { return QSystemTrayIcon::isSystemTrayAvailable(); }

}  // namespace

// The window must already have its item list, alarm queue, notes pane, contacts pane and AExit,
// because the scheduler and MakeMenu reach for them here.
TNotificationArea::TNotificationArea(TfrmZLVMain& window)
    : QObject(nullptr),
      m_window(window),
      m_scheduler(std::make_unique<TReminderScheduler>(window.Appointments(), window.AlarmQueue(),
                                                       [](TAppointment& item) { return ShowReminder(item); })),
      m_hook(std::make_unique<TKeyboardHookLoader>()),
      m_messages(std::make_unique<TWindowMessages>(window)) {
  m_trayTimer.setObjectName(QStringLiteral("TrayTimer"));
  m_trayTimer.setInterval(kHoverTickMs);
  connect(&m_trayTimer, &QTimer::timeout, this, [this] { HoverTick(); });
  MakeMenu();
  auto* hide = MakeNamedAction(window, "AHideToSystray");
  hide->setText(T("AHideToSystray.Caption"));
  hide->setShortcuts({QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_M)});
  hide->setShortcutContext(Qt::WindowShortcut);
  // A QAction's shortcut fires only through a widget that holds the action, so without this
  // neither Escape nor Ctrl+M would hide the window.
  window.addAction(hide);
  connect(hide, &QAction::triggered, this, [this] { RunCommand([this] { HideToTray(); }); });
}

TNotificationArea::~TNotificationArea() {
  // The filter goes first, so that no native event reaches this object while its members are being
  // torn down.
  if (m_filterInstalled) QAbstractEventDispatcher::instance()->removeNativeEventFilter(this);
  ::zelvane::CloseTrayHint();
  if (m_hook) m_hook->Unload();
}

void TNotificationArea::MakeMenu() {
  m_menu = new QMenu(&m_window);
  m_menu->setObjectName(QStringLiteral("TrayPopup"));
  AShowTray = MakeNamedAction(*this, "AShowTray");
  AShowTray->setText(T("AShowTray.Caption"));
  ANewTaskTray = MakeNamedAction(*this, "ANewTaskTray");
  ANewTaskTray->setText(T("ANewTaskTray.Caption"));
  ANewAppTray = MakeNamedAction(*this, "ANewAppTray");
  ANewAppTray->setText(T("ANewAppTray.Caption"));
  connect(AShowTray, &QAction::triggered, this, [this] { RunCommand([this] { RestoreFromTray(); }); });
  connect(ANewTaskTray, &QAction::triggered, this,
          [this] { RunCommand([this] { NewItem(TGlobalShortcut::NewTask); }); });
  connect(ANewAppTray, &QAction::triggered, this,
          [this] { RunCommand([this] { NewItem(TGlobalShortcut::NewScheduled); }); });
  m_menu->addAction(AShowTray);
  m_menu->addSeparator();
  m_menu->addAction(ANewTaskTray);
  m_menu->addAction(ANewAppTray);
  // The note, contact and exit entries are the panes' and the window's own actions, so their text
  // and enabled state are shared with every other place that shows them.
  m_menu->addAction(m_window.NotesPane().ANewNoteTray);
  m_menu->addAction(m_window.ContactsPane().ANewContact);
  m_menu->addSeparator();
  m_menu->addAction(m_window.AExit);
  // The menu opening closes the pop-up first.
  connect(m_menu, &QMenu::aboutToShow, this, [this] { CloseTrayHint(); });
}

// --- The icon ----------------------------------------------------------------------

void TNotificationArea::SetUpTrayIcon() {
  // Built once. Later calls only refresh the picture and show the icon again, so the activated
  // signal is not connected twice.
  if (m_icon == nullptr) {
    m_icon = new QSystemTrayIcon(this);
    m_icon->setObjectName(QStringLiteral("TrayIcon"));
    m_icon->setContextMenu(m_menu);
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
      switch (reason) {
        case QSystemTrayIcon::Trigger:
          IconClicked();
          break;
        case QSystemTrayIcon::DoubleClick:
        case QSystemTrayIcon::MiddleClick:
          // A double click may follow a Trigger that has just opened the pop-up, so it is closed
          // before the window comes back.
          CloseTrayHint();
          RunCommand([this] { RestoreFromTray(); });
          break;
        default:
          break;
      }
    });
  }
  QIcon icon = QApplication::windowIcon();
  // An icon without a picture could not be seen in the tray, so a standard one of the style stands
  // in.
  if (icon.isNull()) icon = m_window.style()->standardIcon(QStyle::SP_FileDialogDetailedView);
  m_icon->setIcon(icon);
  // No tip: the pop-up says more. Shown even without a tray: Qt docks the
  // icon when a tray appears later.
  m_icon->show();
}

void TNotificationArea::RemoveTrayIcon() {
  CloseTrayHint();
  // Hidden rather than deleted, so SetUpTrayIcon can show the same object again.
  if (m_icon != nullptr) m_icon->hide();
}

bool TNotificationArea::IconShown() const { return m_icon != nullptr && m_icon->isVisible(); }

void TNotificationArea::IconClicked() {
  if (CloseTrayHint()) return;  // a second click closes it
  ShowTrayHint();
}

void TNotificationArea::ShowTrayHint() {
  // HoverTick measures from this point, so it is taken when the pop-up opens, not when the cursor
  // next moves.
  m_hoverPoint = QCursor::pos();
  // An empty rectangle tells the pop-up that there is no icon position to go by.
  const QRect iconArea = m_icon != nullptr && TrayAvailable() ? m_icon->geometry() : QRect();
  TTrayHintActions actions;
  actions.Restore = [this] { RunCommand([this] { RestoreFromTray(); }); };
  // The actions carry the item's ID, not a pointer: the item may be deleted while the pop-up is
  // open, and then the lookup finds nothing and the click does nothing.
  actions.GoToTask = [this](std::int32_t id) {
    RunCommand([this, id] {
      if (TAppointment* item = m_window.Appointments().FindByID(id)) m_window.GoToTask(*item);
    });
  };
  actions.GoToScheduledItem = [this](std::int32_t id) {
    RunCommand([this, id] {
      if (TAppointment* item = m_window.Appointments().FindByID(id)) m_window.GoToScheduledItem(*item);
    });
  };
  ::zelvane::ShowTrayHint(m_window.Appointments(), m_window.AlarmQueue(), iconArea, std::move(actions));
  m_trayTimer.start();
}

bool TNotificationArea::CloseTrayHint() {
  m_trayTimer.stop();
  // The leading :: picks the free function; the bare name would call this method again without
  // end.
  return ::zelvane::CloseTrayHint();
}

void TNotificationArea::HoverTick() {
  TfrmTrayHint* hint = OpenTrayHint();
  // The pop-up can also go away without CloseTrayHint, so the timer stops itself when it finds
  // none open.
  if (hint == nullptr) {
    m_trayTimer.stop();
    return;
  }
  const QPoint cursor = QCursor::pos();
  // With the pop-up opened at x = 100, positions 84 to 116 still count as near and 117 is far. The
  // frame test below keeps the pop-up open once the cursor has moved from the icon into it.
  const bool far = cursor.x() < m_hoverPoint.x() - kHoverLeave || cursor.x() > m_hoverPoint.x() + kHoverLeave ||
                   cursor.y() < m_hoverPoint.y() - kHoverLeave || cursor.y() > m_hoverPoint.y() + kHoverLeave;
  if (far && !hint->frameGeometry().contains(cursor)) CloseTrayHint();
}

// --- Hiding and restoring --------------------------------------------------------

void TNotificationArea::HideToTray() {
  // Unsaved notes are written before either way out, minimising or hiding.
  if (m_window.NotesDirty) m_window.WriteNotesPane();
  CloseTrayHint();
  if (!TrayAvailable() || !IconShown()) {
    // Nowhere to hide: the task bar keeps the program reachable.
    m_window.showMinimized();
    return;
  }
  // Set before hide(), so code run by the hide event already reads 1. The minimising path above
  // leaves the tag alone.
  SetApplicationTag(1);
  m_window.hide();
}

bool TNotificationArea::CheckRestorePassword() {
  // Only a window hidden with the tag at 1 needs the question; in any other state restoring goes
  // straight on.
  if (ApplicationTag() != 1) return true;
  if (DM == nullptr || !DM->DB->Connected() || DM->DB->Password().empty() ||
      m_window.RC.Values().GetInt(QStringLiteral("UsePassword")) != 1) {
    return true;
  }
  QString typed;
  const bool confirmed = PasswordPrompt ? PasswordPrompt(typed) : AskForPasswordForm(typed);
  // The typed text is Unicode while the stored password is in code page 1252, so it is converted
  // before the two are compared. A cancelled prompt counts as a refusal.
  return confirmed && platform::Utf16ToCp1252(typed.toStdU16String()) == DM->DB->Password();
}

bool TNotificationArea::RestoreFromTray() {
  // Checked before the tag is cleared: after a refusal the tag is still 1, so the next attempt
  // asks again.
  if (!CheckRestorePassword()) return false;
  SetApplicationTag(0);
  if (m_window.isMinimized()) m_window.showNormal();
  ForceForegroundWindow(m_window);
  return true;
}

// --- New items from the menu and the shortcuts -----------------------------------

void TNotificationArea::NewItem(TGlobalShortcut shortcut) {
  // An editor holds the data file's transaction: only bring it forward.
  if (DM != nullptr && DM->DB->Connected() && DM->DB->InTransaction()) {
    // With no modal window there is nothing to bring forward, and the request is still dropped.
    if (QWidget* modal = QApplication::activeModalWidget()) ForceForegroundWindow(*modal);
    return;
  }
  switch (shortcut) {
    case TGlobalShortcut::NewTask:
      m_window.ExecuteNewTask();
      break;
    case TGlobalShortcut::NewScheduled:
      m_window.ExecuteNewScheduledItem();
      break;
    case TGlobalShortcut::NewContact:
      // trigger() does nothing on a disabled action, so the contact and note cases obey the
      // enabled state set elsewhere.
      m_window.ContactsPane().ANewContact->trigger();
      break;
    case TGlobalShortcut::NewNote:
      m_window.NotesPane().ANewNote->trigger();
      break;
    default:
      break;
  }
}

// --- Global shortcuts ---------------------------------------------------------------

void TNotificationArea::LoadKeyboardHook() {
  // The filter is in place before the hook loads, so the first report is not missed. The flag
  // keeps repeated loads from installing it again.
  if (!m_filterInstalled) {
    QAbstractEventDispatcher::instance()->installNativeEventFilter(this);
    m_filterInstalled = true;
  }
  // winId() creates the native window if there is none yet; its X identifier is where the hook
  // sends its reports.
  m_hook->Load(static_cast<std::uint32_t>(m_window.winId()), EnabledShortcutCodes(m_window.RC.Values()));
  // Never silently dead: the status line says why shortcuts do not work.
  if (const QString problem = HookProblem(); !problem.isEmpty()) m_window.m_statusLabel->setText(problem);
}

void TNotificationArea::UnloadKeyboardHook() { m_hook->Unload(); }

void TNotificationArea::SetHookLibraryPath(const QString& path) {
  // The new loader is only created here; LoadKeyboardHook must be called again before shortcuts
  // work.
  m_hook->Unload();
  m_hook = std::make_unique<TKeyboardHookLoader>(path);
}

bool TNotificationArea::KeyboardHookActive() const { return m_hook->IsActive(); }

void TNotificationArea::RenameShortcuts() {
  // A stopped hook needs no renaming, since LoadKeyboardHook reads the enabled codes afresh.
  if (!m_hook->IsActive()) return;
  m_hook->Rename(EnabledShortcutCodes(m_window.RC.Values()));
  if (const QString problem = HookProblem(); !problem.isEmpty()) m_window.m_statusLabel->setText(problem);
}

QString TNotificationArea::HookProblem() const {
  // The platform is tested first because without X11 the loader's own reason would not explain the
  // failure.
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return T("NoGlobalShortcuts");
  return m_hook->Reason();
}

bool TNotificationArea::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/) {
  if (eventType != "xcb_generic_event_t") return false;
  auto* event = static_cast<xcb_generic_event_t*>(message);
  // The top bit marks events sent by another client and must be masked off: a sent client message
  // has type 33 + 128 = 161, and 161 & 0x7f gives 33 again.
  if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
  auto* client = reinterpret_cast<xcb_client_message_event_t*>(event);
  // Zero means the atom has not been looked up. The first client message of any type fetches it
  // with one round trip to the X server; a failed lookup leaves zero and is tried again at the
  // next message.
  if (m_hookAtom == 0) {
    auto* native = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (native == nullptr) return false;
    xcb_connection_t* connection = native->connection();
    // The length excludes the closing null: sizeof gives 20, the name has 19 characters.
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(sizeof kHookAtomName - 1), kHookAtomName);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (reply == nullptr) return false;
    m_hookAtom = reply->atom;
    // xcb allocates the reply with malloc and leaves it to the caller to free.
    free(reply);
  }
  // Format 32 must hold before data32 is meaningful, since a client message may also carry bytes
  // or 16-bit items.
  if (client->type != m_hookAtom || client->format != 32 || client->data.data32[0] != kHookMessage) return false;
  ShortcutReported(client->data.data32[3]);
  return true;  // ours: Qt would warn of an unknown client message
}

void TNotificationArea::ShortcutReported(std::uint32_t code) {
  // While a shortcut's editor is open, further reports are dropped; the
  // report itself never waits for what it starts.
  if (m_inShortcut) return;
  // Matched against the settings of this moment, so a report for a shortcut switched off meanwhile
  // ends here.
  const TGlobalShortcut shortcut = MatchGlobalShortcut(m_window.RC.Values(), code);
  if (shortcut == TGlobalShortcut::None) return;
  // With this object as context, the call is dropped if the object is destroyed before the event
  // loop gets to it.
  QTimer::singleShot(0, this, [this, shortcut] { RunShortcut(shortcut); });
}

void TNotificationArea::RunShortcut(TGlobalShortcut shortcut) {
  // Tested again because two reports can both be queued before either runs: the first opens an
  // editor, whose own event loop then delivers the second.
  if (m_inShortcut || shortcut == TGlobalShortcut::None) return;
  m_inShortcut = true;
  // The destructor clears the flag on every way out, an exception included; a flag left set would
  // silence all later shortcuts.
  struct TReset {
    bool& flag;
    ~TReset() { flag = false; }
  } reset{m_inShortcut};
  RunCommand([this, shortcut] {
    if (shortcut == TGlobalShortcut::Show) {
      if (RestoreFromTray()) ForceForegroundWindow(m_window);
      return;
    }
    // The "new" rows: while hidden with a restore password, it is asked first.
    if (!CheckRestorePassword()) return;
    NewItem(shortcut);
  });
}

}  // namespace zelvane
