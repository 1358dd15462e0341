// The main window's side of the plug-ins (exchange/plugins/): loading them at
// creation and freeing them at shut-down (the window's LoadPlugins and
// UnloadPlugins steps), their entries in the main menu's submenus, and what
// the plug-in host asks of the window (TPluginWindow), answered by
// TMainWindowPlugins, a child object of the window registered while it lives.
#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <array>

#include "data/items/note.h"
#include "data/notes/quick_notes_model.h"
#include "data/shared/folders.h"
#include "data/filters/task_filter.h"
#include "data/task_tree/task_tree_model.h"
#include "exchange/plugins/plugin_manager.h"
#include "exchange/plugins/plugin_window.h"
#include "ui/dialogs/message_win.h"
#include "ui/dialogs/name_question.h"
#include "ui/dialogs/plugins_dialog.h"
#include "ui/main/main_window.h"
#include "ui/main/main_window_commands.h"
#include "ui/main/main_window_plugins.h"
#include "ui/main/main_window_texts.h"
#include "ui/main/notes_pane.h"
#include "ui/main/schedule_pane.h"
#include "ui/main/task_tree/task_tree_pane.h"
#include "ui/main/task_tree/task_tree_view.h"

namespace zelvane {

namespace {

// The submenu of each menu code, 2001 to 2008: the object name of the
// window's menu, and the caption of one made here when the window has none.
struct TPluginSubmenu {
  const char* ObjectName;
  const char* Caption;
};

constexpr std::array<TPluginSubmenu, 8> kSubmenus{{
    {"FileMenu", "&File"},
    {"TodoMenu", "&To-do"},
    {"sbmView", "&View"},
    {"mnuNotes", "&Quick Notes"},
    {"ScheduleMenu", "&Schedule"},
    {"mnuContacts", "&Contacts"},
    {"ToolsMenu", "Too&ls"},
    {"sbmHelp", "&Help"},
}};

constexpr char kTagProperty[] = "PluginTag";
constexpr char kPluginSeparator[] = "PluginSeparator";

// The verdict of the filter the task tree applies (the filter pane's).
bool TaskPassesActiveFilter(TfrmZLVMain& window, TAppointment& task) {
  return zelvane::ItemPassesFilter(&task, window.TaskTree().Model().FilterVerdict());
}

}  // namespace

TMainWindowPlugins::TMainWindowPlugins(TfrmZLVMain& window) : QObject(&window), m_window(window) {
  setObjectName(QStringLiteral("MainWindowPlugins"));
  // "&Plugins..." opens the manager; it closes the Tools menu's own commands.
  APlugins = new QAction(&window);
  APlugins->setObjectName(QStringLiteral("APlugins"));
  window.addAction(APlugins);
  connect(APlugins, &QAction::triggered, this, [] { RunCommand([] { ShowPluginsDialog(); }); });
  if (window.ToolsMenu != nullptr) window.ToolsMenu->addAction(APlugins);
  UpdateStrings();
  m_languageLink = TLanguageManager::Instance().AddObserver([this] { UpdateStrings(); });
  SetPluginWindow(this);
}

void TMainWindowPlugins::UpdateStrings() {
  APlugins->setText(MainWindowTexts().Text(QStringLiteral("APlugins.Caption")));
}

TMainWindowPlugins::~TMainWindowPlugins() {
  if (PluginWindow() == this) SetPluginWindow(nullptr);
}

TMainWindowPlugins& TMainWindowPlugins::Of(TfrmZLVMain& window) {
  if (auto* made = window.findChild<TMainWindowPlugins*>(QStringLiteral("MainWindowPlugins"),
                                                          Qt::FindDirectChildrenOnly)) {
    return *made;
  }
  return *new TMainWindowPlugins(window);
}

TAppointmentList* TMainWindowPlugins::PluginAppointments() {
  return &m_window.Appointments();
}

TNoteList* TMainWindowPlugins::PluginQuickNotes() {
  return &m_window.QuickNotes();
}

std::vector<TAppointment*> TMainWindowPlugins::SelectedTasks() {
  std::vector<TAppointment*> tasks;
  TTaskTreePane& tree = m_window.TaskTree();
  for (const TNodeId node : tree.View().SelectedNodes()) {
    if (TAppointment* item = tree.Model().NodeItem(node)) tasks.push_back(item);
  }
  return tasks;
}

bool TMainWindowPlugins::ItemPassesFilter(TAppointment& task) {
  return TaskPassesActiveFilter(m_window, task);
}

TAppointment* TMainWindowPlugins::CurrentScheduledItem() {
  return m_window.SchedulePane().GetSelectedScheduledItem();
}

TNote* TMainWindowPlugins::CurrentNote() {
  TNotesPane& pane = m_window.NotesPane();
  if (TNote* shown = pane.ShownNote()) return shown;
  const int row = pane.CB().currentIndex();
  return row >= 0 ? pane.ComboModel().NoteAt(row) : nullptr;
}

void TMainWindowPlugins::ItemsLeaving(const std::vector<TAppointment*>& items) {
  TTaskTreeModel& model = m_window.TaskTree().Model();
  TNotesPane& notes = m_window.NotesPane();
  // The nodes go before their items are freed, as when the user deletes.
  TTaskTreeModel::TChange change(model);
  for (TAppointment* item : items) {
    if (notes.ShownItem() == item) notes.ClearShownObject();
    if (const TNodeId node = model.NodeOf(item); model.IsNode(node)) model.RemoveNode(node);
  }
}

void TMainWindowPlugins::NoteLeaving(TNote* note) {
  TNotesPane& notes = m_window.NotesPane();
  if (notes.ShownNote() == note) notes.ClearShownObject();
}

void TMainWindowPlugins::RefreshAfterPlugin() {
  m_window.ARefresh();
}

bool TMainWindowPlugins::AskPluginQuestion(const QString& text) {
  return MessageDlg(text, TMsgDlgType::mtWarning, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo) == mrYes;
}

void TMainWindowPlugins::ShowPluginError(const QString& text) {
  MessageDlg(text, TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
}

QMenu* TMainWindowPlugins::Submenu(int menuCode, bool make) {
  if (menuCode < ZELVANE_MENU_FILE || menuCode > ZELVANE_MENU_HELP) return nullptr;
  const TPluginSubmenu& wanted = kSubmenus[static_cast<std::size_t>(menuCode - ZELVANE_MENU_FILE)];
  const QString name = QString::fromLatin1(wanted.ObjectName);
  for (QAction* action : m_window.menuBar()->actions()) {
    if (action->menu() != nullptr && action->menu()->objectName() == name) return action->menu();
  }
  if (!make) return nullptr;
  // The window has no such menu yet (View, Help): one is made for the entries.
  QMenu* menu = m_window.menuBar()->addMenu(QString::fromLatin1(wanted.Caption));
  menu->setObjectName(name);
  return menu;
}

void TMainWindowPlugins::AddPluginMenuItem(int pluginIndex, const QString& caption, int menuCode, int entryIndex) {
  QMenu* menu = Submenu(menuCode, true);
  if (menu == nullptr) return;
  // The plug-in entries of a submenu follow one separator.
  const QList<QAction*> actions = menu->actions();
  if (actions.isEmpty() || !IsPluginMenuTag(actions.last()->property(kTagProperty).toInt())) {
    QAction* separator = menu->addSeparator();
    separator->setProperty(kPluginSeparator, true);
  }
  const int tag = PluginMenuTag(pluginIndex, entryIndex);
  auto* entry = new QAction(caption, menu);
  entry->setObjectName(QStringLiteral("PluginItem%1").arg(tag));
  entry->setProperty(kTagProperty, tag);
  connect(entry, &QAction::triggered, this, [tag] {
    RunCommand([tag] {
      // A category or assignee the plug-in names that does not exist yet is
      // asked about, as when a user types it.
      const TNameQuestionWhile names;
      Plugins().RunMenuCommand(tag);
    });
  });
  menu->addAction(entry);
}

void TMainWindowPlugins::RemovePluginMenuItems() {
  for (QAction* top : m_window.menuBar()->actions()) {
    QMenu* menu = top->menu();
    if (menu == nullptr) continue;
    for (QAction* action : menu->actions()) {
      if (IsPluginMenuTag(action->property(kTagProperty).toInt()) || action->property(kPluginSeparator).toBool()) {
        menu->removeAction(action);
        delete action;
      }
    }
    // A menu made only for plug-in entries goes with them.
    if (menu->actions().isEmpty() &&
        (menu->objectName() == QLatin1String("sbmView") || menu->objectName() == QLatin1String("sbmHelp"))) {
      m_window.menuBar()->removeAction(top);
      menu->deleteLater();
    }
  }
}

// --- The window's steps ------------------------------------------------------------

void TfrmZLVMain::LoadPlugins() {
  TMainWindowPlugins::Of(*this);
  Plugins().LoadPlugins(GetPluginsFolder());
}

void TfrmZLVMain::UnloadPlugins() {
  Plugins().UnloadPlugins();
}

}  // namespace zelvane
