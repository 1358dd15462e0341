// The main window's frame: the pane layout and the view commands
// (pane_layout.h), the toolbars (toolbars.h), the status bar's file size and
// contacts, the language switch, the View and Help menus with the help, web
// and dialog commands, the splash, the tip of the day and the window kept on
// the screen. The seams of main_window_seams.cpp that these own are here.
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>

#include "data/dm/data_module.h"
#include "data/settings/settings_startup.h"
#include "data/shared/folders.h"
#include "data/texts/language_manager.h"
#include "data/window/status_texts.h"
#include "data/window/web_addresses.h"
#include "data/window/window_on_screen.h"
#include "engine/sql/components/query.h"
#include "data/shared/user_formats.h"
#include "platform/format_settings.h"
#include "ui/controls/help_topic.h"
#include "ui/controls/open_link.h"
#include "ui/dialogs/about_box.h"
#include "ui/dialogs/frame_texts.h"
#include "ui/dialogs/help_window.h"
#include "ui/dialogs/language_dialog.h"
#include "ui/dialogs/message_win.h"
#include "ui/dialogs/splash_window.h"
#include "ui/dialogs/tip_of_the_day.h"
#include "ui/main/filters/main_filters.h"
#include "ui/main/main_window.h"
#include "ui/main/main_window_commands.h"
#include "ui/main/pane_layout.h"
#include "ui/main/toolbars.h"

namespace zelvane {

namespace {

struct TFrameAction {
  const char* Name;
  QKeySequence Keys;
};

// Step sizes in minutes. Each value becomes an action named after it, such as "AResolution15" for
// 15, so a new value also needs a text under that name plus ".Caption".
constexpr int kResolutions[] = {10, 15, 20, 30, 45, 60, 90, 120, 180};

// Moves the Help menu back to the end of the menu bar when a menu joins
// after it.
class THelpMenuLast final : public QObject {
 public:
  // The menu bar is the parent, so the filter dies with the bar whose reference it holds. The Help
  // menu must stay alive as long as the bar can still gain actions.
  THelpMenuLast(QMenuBar& bar, QMenu& help) : QObject(&bar), m_bar(bar), m_help(help) {}

 protected:
  // Qt sends ActionAdded once the new action is in the list, so the last entry can be compared
  // with the Help menu's. Taking the Help action out and adding it again puts it at the end. That
  // sends ActionAdded once more from inside this handler, and m_moving makes the nested call skip
  // the check.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ActionAdded && !m_moving) {
      const QList<QAction*> actions = m_bar.actions();
      if (!actions.isEmpty() && actions.back() != m_help.menuAction()) {
        m_moving = true;
        m_bar.removeAction(m_help.menuAction());
        m_bar.addAction(m_help.menuAction());
        m_moving = false;
      }
    }
    // The event is passed on, not swallowed, since the menu bar must still lay out the added
    // action.
    return QObject::eventFilter(watched, event);
  }

 private:
  QMenuBar& m_bar;
  QMenu& m_help;
  bool m_moving = false;
};

}  // namespace

// Runs once the panes and filters exist, as both are dereferenced here. The pane layout, toolbars,
// menus and status labels must all be made before UpdateFrameStrings at the end, which writes to
// each of them without a null check.
void TfrmZLVMain::MakeFrame() {
  // The find and deleted-items commands are the filters' (made before).
  m_paneLayout = new TPaneLayout(*this, *m_panes, *m_filters->AViewDeleted);
  m_toolbars = new TToolbars(*this);
  // The filters, made before, name the schedule's caption.
  m_filters->UpdateScheduleCaption();

  // The name given here does two jobs: it is the object name, and with ".Caption" added it is the
  // key by which UpdateFrameStrings finds the text. Adding the action to the window itself keeps
  // its shortcut working without the menu being open, and RunCommand keeps a command's exceptions
  // out of the event loop.
  auto make = [this](const char* name, QKeySequence keys, std::function<void()> command) {
    auto* action = new QAction(this);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    addAction(action);
    connect(action, &QAction::triggered, this, [command = std::move(command)] { RunCommand(command); });
    m_frameActions.push_back(action);
    return action;
  };
  // The focus is read when F1 is pressed, not when the action is made, so the topic follows the
  // control in use.
  QAction* help = make("AHelp", QKeySequence(Qt::Key_F1), [this] { ShowHelpTopic(HelpContextOfFocus()); });
  QAction* about = make("AAbout", {}, [this] { ShowAbout(this); });
  QAction* tips = make("ATipOfTheDay", {}, [this] { ShowTipsDialog(); });
  // Named by the frame's texts, as the frame's own commands are.
  QAction* find = m_filters->AFindGlobal;
  // These two actions belong to the filters and keep their own commands. They join the list only
  // to get their captions with each language change.
  m_frameActions.push_back(find);
  m_frameActions.push_back(m_filters->AViewDeleted);
  // False marks a check the user asked for; FormCreate passes true for its automatic one.
  QAction* updates = make("ACheckForUpdates", {}, [this] { ShowCheckForUpdates(false); });
  QAction* company = make("ACompanyPage", {}, [] { OpenLink(QUrl(CompanyPageAddress())); });
  QAction* product = make("AProductPage", {}, [] { OpenLink(QUrl(ProductPageAddress())); });
  QAction* feedback = make("AFeedback", {}, [] { OpenLink(QUrl(FeedbackPageAddress())); });
  QAction* forum = make("AForum", {}, [] { OpenLink(QUrl(ForumPageAddress())); });
  // The action stays in the Help menu and gets its caption, but Qt shows no entry for a hidden
  // action.
  forum->setVisible(false);
  QAction* mail = make("AMail", {}, [] { OpenLink(QUrl(SupportMailAddress())); });
  QAction* refresh = make("ARefresh", QKeySequence(Qt::Key_F5), [this] { ARefresh(); });
  QAction* language = make("ALanguage", {}, [this] { ChooseAndSetLanguage(); });
  // An action group is exclusive by default, so checking one resolution unchecks the one before.
  auto* resolutionGroup = new QActionGroup(this);
  std::vector<QAction*> resolutions;
  for (int minutes : kResolutions) {
    const QByteArray name = "AResolution" + QByteArray::number(minutes);
    QAction* action = make(name.constData(), {}, [this, minutes] {
      // The setting is stored first, so that the two calls after it run with the new minutes
      // already in place.
      RC.Values().SetValue(QStringLiteral("TimeResolution"), minutes);
      ApplySettings();
      RequerySchedule();
    });
    action->setCheckable(true);
    resolutionGroup->addAction(action);
    resolutions.push_back(action);
  }

  // The View menu after the menus before it, the Help menu last.
  ViewMenu = menuBar()->addMenu(QString());
  // The menus are made without a title. UpdateFrameStrings looks it up by object name, so renaming
  // one here loses its text unless the key changes too.
  ViewMenu->setObjectName(QStringLiteral("ViewMenu"));
  for (QAction* action : m_paneLayout->ViewActions) ViewMenu->addAction(action);
  ViewMenu->addAction(m_paneLayout->AViewDeleted);
  ViewMenu->addSeparator();
  ViewMenu->addAction(m_paneLayout->AViewPane);
  ToolbarsMenu = ViewMenu->addMenu(QString());
  ToolbarsMenu->setObjectName(QStringLiteral("ToolbarsMenu"));
  for (QToolBar* toolbar : m_toolbars->Toolbars()) ToolbarsMenu->addAction(toolbar->toggleViewAction());
  ToolbarsMenu->addSeparator();
  ToolbarsMenu->addAction(m_toolbars->ACustomize);
  ToolbarsMenu->addAction(m_toolbars->AResetToolbars);
  ResolutionMenu = ViewMenu->addMenu(QString());
  ResolutionMenu->setObjectName(QStringLiteral("ResolutionMenu"));
  for (QAction* action : resolutions) ResolutionMenu->addAction(action);
  ViewMenu->addSeparator();
  ViewMenu->addAction(find);
  ViewMenu->addAction(refresh);
  ViewMenu->addAction(language);
  HelpMenu = menuBar()->addMenu(QString());
  HelpMenu->setObjectName(QStringLiteral("HelpMenu"));
  HelpMenu->addAction(help);
  HelpMenu->addAction(tips);
  HelpMenu->addSeparator();
  HelpMenu->addAction(company);
  HelpMenu->addAction(product);
  HelpMenu->addAction(feedback);
  HelpMenu->addAction(forum);
  HelpMenu->addAction(mail);
  HelpMenu->addSeparator();
  HelpMenu->addAction(updates);
  HelpMenu->addAction(about);
  // The Help menu stays last when other menus join later.
  menuBar()->installEventFilter(new THelpMenuLast(*menuBar(), *HelpMenu));

  // Status bar: the contacts and the data file's size.
  m_contactsStatus = new QLabel(this);
  m_contactsStatus->setObjectName(QStringLiteral("ContactsStatus"));
  m_dbStatus = new QLabel(this);
  m_dbStatus->setObjectName(QStringLiteral("DBStatus"));
  // Permanent widgets sit at the right of the status bar, where temporary messages do not cover
  // them.
  for (QLabel* item : {m_contactsStatus, m_dbStatus}) {
    item->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    item->setContentsMargins(6, 0, 6, 0);
    statusBar()->addPermanentWidget(item);
  }
  SetHelpTopicHandler([this](int context) { ShowHelpTopic(context); });
  // The link is kept in a member because the observer captures this window. The direct call
  // afterwards fills the texts for the language already in use.
  m_frameLanguageLink = TLanguageManager::Instance().AddObserver([this] { UpdateFrameStrings(); });
  UpdateFrameStrings();
}

// Called at the end of MakeFrame and again after each language change. Besides the window's own
// captions it replaces the day and month names in the program-wide formats, so dates formatted
// later follow the new language.
void TfrmZLVMain::UpdateFrameStrings() {
  const TLocalizedTexts& texts = FrameTexts();
  for (QAction* action : m_frameActions) {
    action->setText(texts.Text(action->objectName() + QStringLiteral(".Caption")));
  }
  for (QMenu* menu : {ViewMenu, ToolbarsMenu, ResolutionMenu, HelpMenu}) {
    menu->setTitle(texts.Text(menu->objectName() + QStringLiteral(".Caption")));
  }
  m_contactsStatus->setToolTip(texts.Text(QStringLiteral("ContactsStatus.Hint")));
  m_dbStatus->setToolTip(texts.Text(QStringLiteral("DBStatus.Hint")));
  m_paneLayout->UpdateStrings();
  m_toolbars->UpdateStrings();
  // The date names every routine formats with.
  platform::TFormatSettings formats = platform::FormatSettings();
  // Text numbers of the long month names, January first. The short names are texts 0 to 11, and
  // May uses text 4 for both forms, which is why 4 stands between 15 and 17.
  static const int kLongMonths[] = {12, 13, 14, 15, 4, 17, 18, 19, 20, 21, 22, 23};
  for (int month = 0; month < 12; ++month) {
    formats.ShortMonthNames[static_cast<std::size_t>(month)] = texts.Text(month).toStdString();
    formats.LongMonthNames[static_cast<std::size_t>(month)] = texts.Text(kLongMonths[month]).toStdString();
  }
  // The texts run from Monday, the format arrays from Sunday, so the last text comes first: index
  // 0 takes text 30 and index 1 takes text 24. The long names do the same with 37 and 31.
  static const int kShortDays[] = {30, 24, 25, 26, 27, 28, 29};  // Sunday first
  static const int kLongDays[] = {37, 31, 32, 33, 34, 35, 36};
  for (int day = 0; day < 7; ++day) {
    formats.ShortDayNames[static_cast<std::size_t>(day)] = texts.Text(kShortDays[day]).toStdString();
    formats.LongDayNames[static_cast<std::size_t>(day)] = texts.Text(kLongDays[day]).toStdString();
  }
  platform::SetFormatSettings(formats);
  // Works on a copy, so the other user formats are kept. The two lists are emptied first because
  // the loop appends; otherwise a second language change would leave 14 names in each.
  TUserFormats user = UserFormats();
  user.ShortDayNames.clear();
  user.LongDayNames.clear();
  for (int day = 1; day <= 7; ++day) {  // Monday first
    // The remainder turns Monday-first counting into the Sunday-first index: day 1 reads index 1,
    // Monday, and day 7 reads index 0, Sunday.
    user.ShortDayNames << QString::fromStdString(formats.ShortDayNames[static_cast<std::size_t>(day % 7)]);
    user.LongDayNames << QString::fromStdString(formats.LongDayNames[static_cast<std::size_t>(day % 7)]);
  }
  SetUserFormats(user);
}

// The contact count is 0 while there is no data module or its contact query is closed. The size is
// blank when no data file is named, and is given for 0 bytes when the named file does not exist.
void TfrmZLVMain::UpdateFileStatus() {
  m_contactsStatus->setText(QString::number(
      DM != nullptr && DM->Q_Contact->Active() ? DM->Q_Contact->RecordCount() : 0));
  const QFileInfo file(m_dataFileName);
  m_dbStatus->setText(m_dataFileName.isEmpty() ? QString() : FileSizeText(file.exists() ? file.size() : 0));
}

// --- Pane layout -------------------------------------------------------------------

void TfrmZLVMain::ArrangePanes(int pane, bool force) { m_paneLayout->ArrangePanes(pane, force); }

void TfrmZLVMain::ApplyPaneVisibility() { m_paneLayout->ApplyViewPaneSetting(); }

void TfrmZLVMain::SetPaneCaption(int pane, const QString& text) {
  // A caption that arrives before MakeFrame has made the pane layout is dropped, not kept for
  // later. The other pane methods here have no such check and need the layout to exist.
  if (m_paneLayout != nullptr) m_paneLayout->SetCaption(pane, text);
}

void TfrmZLVMain::ShowPane(int pane) { m_paneLayout->ShowPane(pane); }

bool TfrmZLVMain::IsPaneShown(int pane) const { return m_paneLayout->IsPaneShown(pane); }

int TfrmZLVMain::GetFocusedPane() const { return m_paneLayout->GetFocusedPane(); }

void TfrmZLVMain::KeepWindowOnScreen() {
  std::vector<QRect> screens;
  // The primary screen goes first in the list and is skipped in the loop, so it is not entered
  // twice.
  if (QScreen* primary = QGuiApplication::primaryScreen()) screens.push_back(primary->geometry());
  for (QScreen* screen : QGuiApplication::screens()) {
    if (screen != QGuiApplication::primaryScreen()) screens.push_back(screen->geometry());
  }
  // A maximised or minimised window is judged by the place it returns to when restored.
  const QRect bounds = isMaximized() || isMinimized() ? normalGeometry() : geometry();
  const QPoint corner = KeepWindowOnScreens(bounds, screens);
  // The bounds leave out the window frame, but move() places the frame's corner, so the frame's
  // offset is taken off. With contents at (108, 131) and the frame at (100, 100) the offset is (8,
  // 31), and a wanted corner of (50, 60) becomes move(42, 29).
  if (corner != bounds.topLeft()) move(corner - (geometry().topLeft() - pos()));
}

// --- Toolbars ------------------------------------------------------------------------

void TfrmZLVMain::LoadToolbarLayout() { m_toolbars->Load(GetToolbarsFileName()); }

void TfrmZLVMain::SaveToolbarLayout() { m_toolbars->Save(GetToolbarsFileName()); }

// --- Language ------------------------------------------------------------------------

void TfrmZLVMain::SetLanguage(const QString& language) {
  QString name = language;
  // An empty name means no language was stored yet. It is remembered now, because the name is
  // filled in on the next line.
  const bool firstStart = name.isEmpty();
  if (firstStart) name = TLanguageManager::DefaultLanguageFor(QLocale::system());
  // Observers (UpdateStrings of every window) run inside.
  const QString used = TLanguageManager::Instance().SetLanguage(name, GetExeFolder());
  // The language the manager reports is stored, not the one asked for. This comes before the
  // question below, since ChooseAndSetLanguage reads the setting as its starting choice. That
  // method calls back with the chosen name, which does not count as a first start unless it is
  // empty.
  RC.Values().SetValue(QStringLiteral("Language"), used);
  // On a first start the user chooses, when there is anything to choose.
  if (firstStart && TLanguageManager::AvailableLanguages(GetExeFolder()).size() > 1) ChooseAndSetLanguage();
}

void TfrmZLVMain::ChooseAndSetLanguage() {
  QString name = RC.Values().GetString(QStringLiteral("Language"));
  // The dialog changes the name in place. When it returns false, both the setting and the current
  // language stay as they were.
  if (!ChooseLanguage(name, this, GetExeFolder())) return;
  RC.Values().SetValue(QStringLiteral("Language"), name);
  SetLanguage(name);
}

// --- Help ----------------------------------------------------------------------------

int TfrmZLVMain::HelpContextOfFocus() const {
  // Climbs from the focused widget through its parents to the nearest non-zero help context, so a
  // control without one takes that of its container. The result is 0 when nothing has the focus or
  // no parent has a context.
  for (QWidget* widget = QApplication::focusWidget(); widget != nullptr; widget = widget->parentWidget()) {
    const QVariant context = widget->property("HelpContext");
    if (context.isValid() && context.toInt() != 0) return context.toInt();
  }
  return 0;
}

void TfrmZLVMain::ShowHelpTopic(int context) {
  const QString folder = HelpFolder();
  // Checked on each call, before any window is made, so a missing help folder gives a message and
  // no empty window.
  if (!HelpInstalled(folder)) {
    MessageDlg(FrameTexts().Text(316), TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
    return;
  }
  // Made on first use and then reused. It keeps the folder it was made with, and as a child of the
  // main window it is deleted along with it.
  if (m_helpWindow == nullptr) m_helpWindow = new THelpWindow(folder, this);
  m_helpWindow->ShowTopic(context);
  m_helpWindow->show();
  // Showing a window that is already open does not bring it forward, so it is raised and activated
  // as well.
  m_helpWindow->raise();
  m_helpWindow->activateWindow();
}

// --- Splash and tips -----------------------------------------------------------------

void TfrmZLVMain::CloseSplash() {
  // There may be no splash, in which case nothing is waited for.
  if (TfrmSplash* splash = CurrentSplash()) splash->WaitAndClose();
}

void TfrmZLVMain::ShowTipsDialog() {
  TKeyValues& settings = RC.Values();
  bool showOnStartup = settings.GetBool(QStringLiteral("ShowTipOfTheDay"));
  int tipIndex = settings.GetInt(QStringLiteral("NextTipIndex"));
  // The leading qualifier picks the free function; the plain name would find this method and call
  // for the wrong arguments. The dialog changes both locals, and they are stored only when it
  // returns true.
  if (!::zelvane::ShowTipsDialog(showOnStartup, tipIndex, this)) return;
  settings.SetValue(QStringLiteral("ShowTipOfTheDay"), showOnStartup);
  settings.SetValue(QStringLiteral("NextTipIndex"), tipIndex);
}

}  // namespace zelvane
