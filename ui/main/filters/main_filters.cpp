/*
 * Connects the filter panel to the task tree, the schedule and the find window. All of them work
 * from the one TFilterState inside the panel's frame. A changed rule reaches the window's
 * ApplyFilters(), which hands the verdict to the tree model, filters the schedule again and then
 * updates its caption. A tab change is bracketed by two hooks that save and restore the tree's
 * focus. The window's own methods at the end forward to m_filters, which MakeFilters() has to
 * create before LoadFilterList() is called.
 */
#include "ui/main/filters/main_filters.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

#include "data/dm/data_module.h"
#include "data/filters/filter_texts.h"
#include "data/filters/filters_file.h"
#include "data/filters/schedule_filter.h"
#include "data/filters/task_filter.h"
#include "data/filters/value_lists.h"
#include "data/items/appointment.h"
#include "data/settings/program_settings.h"
#include "data/texts/localized_texts.h"
#include "data/dm/query_lines.h"
#include "data/items/contact.h"
#include "data/items/note_list.h"
#include "engine/sql/components/database.h"
#include "engine/sql/components/query.h"
#include "ui/dialogs/deleted_items.h"
#include "ui/dialogs/find_window.h"
#include "ui/main/contacts_pane.h"
#include "ui/main/filters/filter_frame.h"
#include "ui/main/notes_pane.h"
#include "ui/main/filters/filter_panel.h"
#include "ui/main/main_window.h"
#include "ui/main/schedule_pane.h"
#include "ui/main/task_tree/task_tree_pane.h"
#include "ui/main/task_tree/task_tree_view.h"

namespace zelvane {

namespace {

const QString kShowPane = QStringLiteral("ShowFilterPane");

// The callbacks below can run while no data file is open, so each pointer is tested before the
// next one is followed.
bool DataFileOpen() {
  return DM != nullptr && DM->DB != nullptr && DM->DB->Connected();
}

}  // namespace

TMainFilters::TMainFilters(TfrmZLVMain& window)
    : QObject(&window),
      AFilter(new QAction(&window)),
      AApplyFiltersToSchedule(new QAction(&window)),
      ANextFilter(new QAction(&window)),
      APrevFilter(new QAction(&window)),
      AFindGlobal(new QAction(&window)),
      AViewDeleted(new QAction(&window)),
      m_window(window),
      m_panel(new TFilterPanel(&window.TaskTree())) {
  const std::pair<QAction*, const char*> names[] = {
      {AFilter, "AFilter"},           {AApplyFiltersToSchedule, "AApplyFiltersToSchedule"},
      {ANextFilter, "ANextFilter"},   {APrevFilter, "APrevFilter"},
      {AFindGlobal, "AFindGlobal"},   {AViewDeleted, "AViewDeleted"},
  };
  for (const auto& [action, name] : names) {
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcutContext(Qt::WindowShortcut);
    // A shortcut works only while its action belongs to a widget. Adding the actions to the window
    // makes the keys work independently of the menus.
    window.addAction(action);
  }
  AFilter->setCheckable(true);
  AApplyFiltersToSchedule->setCheckable(true);
  ANextFilter->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab));
  // Qt reports Tab pressed with Shift as Key_Backtab, so a sequence with Key_Tab would not match.
  APrevFilter->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab));
  AFindGlobal->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
  AViewDeleted->setShortcut(QKeySequence(Qt::ALT | Qt::Key_5));

  // The panel stands above the tree, in the to-do pane.
  if (auto* layout = qobject_cast<QVBoxLayout*>(window.TaskTree().layout())) layout->insertWidget(0, m_panel);
  TfrmFilterFrame& frame = Frame();
  frame.SetApplyToScheduleAction(AApplyFiltersToSchedule);
  // Without an open data file the rows get empty lists instead of a query on a closed database.
  frame.State().SetValueListsSource([] { return DataFileOpen() ? LoadFilterValueLists() : TFilterValueLists{}; });
  frame.Hooks.ApplyFilters = [this] { m_window.ApplyFilters(); };
  // trigger() flips the checkable action and emits triggered, so closing from inside the pane also
  // stores the setting. setChecked() would not.
  frame.Hooks.ClosePane = [this] { AFilter->trigger(); };
  m_panel->SaveList = [this] { SaveFilterList(); };
  m_panel->TabChanging = [this] { RememberFocus(); };
  m_panel->TabChanged = [this] {
    FocusRemembered();
    m_window.FilterScheduleItems();
    UpdateScheduleCaption();
  };

  connect(AFilter, &QAction::triggered, this, [this](bool checked) {
    ShowPane(checked);
    Settings().Values().SetValue(kShowPane, checked);
  });
  connect(AApplyFiltersToSchedule, &QAction::triggered, this, [this](bool checked) {
    State().SetApplyToSchedule(checked);
    m_window.FilterScheduleItems();
    UpdateScheduleCaption();
  });
  connect(ANextFilter, &QAction::triggered, this, [this] { m_panel->ActivateNextTab(false); });
  connect(APrevFilter, &QAction::triggered, this, [this] { m_panel->ActivateNextTab(true); });

  // The tree's commands and menu.
  TTaskTreePane& tree = window.TaskTree();
  // The defaults are read when the tree asks for them, so a new item gets the category and
  // assignee of the filter active at that moment.
  tree.Hooks.FilterDefaults = [this] {
    return TFilterDefaults{State().GetCategoryFilterID(), State().GetAssigneeFilterID()};
  };
  QMenu& todo = tree.TodoMenu();
  todo.addSeparator();
  todo.addActions({AFilter, AApplyFiltersToSchedule, ANextFilter, APrevFilter});
  // The schedule pane receives the address of the frame's state, so it sees later filter changes
  // without being told; the state has to outlive its use there.
  window.SchedulePane().Filter = &State();
  // The find and deleted-items windows join the Tools menu.
  window.ToolsMenu->addSeparator();
  window.ToolsMenu->addActions({AFindGlobal, AViewDeleted});
  connect(AFindGlobal, &QAction::triggered, this, [this] { ShowFindWindow(FindHost(), &m_window); });
  connect(AViewDeleted, &QAction::triggered, this, [this] {
    ShowDeletedItems(&m_window, [this] {
      if (TfrmFind* find = FindWindow()) find->Reloaded();
      m_window.ApplyFilters();
    });
  });
  // The observer serves later language changes; the direct call below sets the first texts.
  m_languageLink = TLanguageManager::Instance().AddObserver([this] { UpdateStrings(); });
  UpdateStrings();
}

TfrmFilterFrame& TMainFilters::Frame() {
  return *m_panel->frmFilterFrame1;
}

TFilterState& TMainFilters::State() {
  return Frame().State();
}

void TMainFilters::UpdateStrings() {
  const TLocalizedTexts& texts = FilterFrameTexts();
  for (QAction* action : {AFilter, AApplyFiltersToSchedule, ANextFilter, APrevFilter}) {
    action->setText(texts.Text(action->objectName() + QStringLiteral(".Caption")));
    const QString hint = texts.Text(action->objectName() + QStringLiteral(".Hint"));
    if (!hint.isEmpty()) action->setToolTip(hint);
  }
  m_panel->UpdateStrings();
  UpdateScheduleCaption();
}

void TMainFilters::ShowPane(bool show) {
  m_panel->setVisible(show);
  // setChecked() doesn't emit triggered, so showing or hiding the pane here neither calls back
  // into this method nor writes the setting.
  AFilter->setChecked(show);
}

void TMainFilters::LoadFilterList() {
  TFilterState& state = State();
  state.Filters().Clear();
  // The qualified name is needed: inside the class the plain name finds this member function and
  // not the free function that reads the list. SaveFilterList() does the same.
  zelvane::LoadFilterList(state.Filters());
  m_panel->ShowFilterTabs();
  // On "All" the action follows the setting.
  AApplyFiltersToSchedule->setChecked(state.ApplyToSchedule());
  ShowPane(Settings().Values().GetBool(kShowPane, true));
}

void TMainFilters::SaveFilterList() {
  zelvane::SaveFilterList(State().Filters());
}

void TMainFilters::DataFileLoaded() {
  // The rows' lists name the new file's categories and assignees.
  Frame().ShowRows();
}

// Runs on each filter pass, but rebuilds the rows' lists only when the data file's name differs
// from the one remembered. The name is stored before the rows are rebuilt, so a filter pass
// started from there would not rebuild them again.
void TMainFilters::ApplyTaskFilter() {
  if (m_listsFile != m_window.DataFileName()) {
    m_listsFile = m_window.DataFileName();
    DataFileLoaded();
    // Another file's items: a search over the old ones ends.
    if (TfrmFind* find = FindWindow()) find->Reloaded();
  }
  TTaskTreePane& tree = m_window.TaskTree();
  tree.Model().SetFilterVerdict(State().Verdict());
  m_window.UpdateStatusBar();
}

void TMainFilters::UpdateScheduleCaption() {
  // The schedule's one title is the frame's caption bar.
  const bool filtered = ScheduleCaptionFiltered(State().CurrentFilter(), State().ApplyToSchedule());
  m_window.SetPaneCaption(static_cast<int>(TPaneKind::Schedule), FilterFrameTexts().Text(filtered ? 272 : 273));
}

// Remembers the task's ID and not its node, so that the task can be looked up afresh after the tab
// change. -1 stands for no focused task.
void TMainFilters::RememberFocus() {
  TTaskTreePane& tree = m_window.TaskTree();
  const TAppointment* item = tree.Model().NodeItem(tree.View().CurrentNode());
  m_focusedID = item != nullptr ? item->ID() : -1;
}

void TMainFilters::FocusRemembered() {
  TTaskTreePane& tree = m_window.TaskTree();
  TTaskTreeModel& model = tree.Model();
  TNodeId node = m_focusedID >= 0 ? model.NodeOfID(m_focusedID) : kNoNode;
  // The task itself when it stays visible, else its nearest visible ancestor.
  while (node != kNoNode && node != kRootNode && !model.IsVisible(node)) node = model.ParentNode(node);
  if (node != kNoNode && node != kRootNode) tree.View().SelectNodes({node});
  tree.View().viewport()->update();
}

// The callbacks capture the window and not this object or the local host, so the returned copy
// stays usable for as long as the window exists.
TFindHost TMainFilters::FindHost() {
  TfrmZLVMain& window = m_window;
  TFindHost host;
  host.Appointments = [&window] { return &window.Appointments(); };
  host.QuickNotes = [&window] { return &window.QuickNotes(); };
  host.TaskShown = [&window](TAppointment& task) {
    const TTaskTreeModel& model = window.TaskTree().Model();
    const TNodeId node = model.NodeOf(&task);
    // A task without a node in the tree counts as not shown, and IsVisible() is asked only about
    // real nodes.
    return node != kNoNode && model.IsVisible(node);
  };
  host.ItemPassesFilter = [&window](TAppointment& item) { return window.ItemPassesFilter(&item); };
  host.LoadContacts = [](TContactList& contacts) {
    // With no data file open, the list stays as the caller passed it.
    if (!DataFileOpen()) return;
    // A private query: the contact cards keep their row.
    vsx::TVSXQuery query(nullptr);
    query.SetDatabaseName("db");
    SetSQLLines(query, {QStringLiteral("SELECT * FROM TContact"), QStringLiteral("WHERE NOT Deleted"),
                        QStringLiteral("ORDER BY DisplayAs")});
    query.Open();
    contacts.LoadFromDataset(query);
  };
  host.GoToTask = [&window](TAppointment& task) { window.GoToTask(task); };
  host.GoToScheduledItem = [&window](TAppointment& item) { window.GoToScheduledItem(item); };
  host.ShowNote = [&window](std::int32_t id) {
    // An id that no longer belongs to a note is ignored.
    if (TNote* note = window.QuickNotes().FindByID(id)) window.NotesPane().ShowNote(note);
  };
  host.GoToContact = [&window](std::int32_t id) { window.ContactsPane().GoToContact(id); };
  host.EditItem = [&window](TAppointment& item) {
    // The edit calls take no item, so the item has to be made current first. In the schedule,
    // editing starts only if the pane reports that it reached the item; otherwise whatever was
    // current there would be edited.
    if (item.IsATask) {
      window.GoToTask(item);
      window.TaskTree().EditTask();
    } else if (window.SchedulePane().GoToScheduledItem(item)) {
      window.SchedulePane().EditScheduledItem();
    }
  };
  // The argument is unused: the pane edits its current contact, so GoToContact has to be called
  // before this.
  host.EditContact = [&window](TContact&) { window.ContactsPane().EditCurrentContact(); };
  return host;
}

// --- The window's side ---------------------------------------------------------

void TfrmZLVMain::MakeFilters() {
  // The constructor reaches into the task tree, the schedule pane and ToolsMenu, so all three must
  // exist by now.
  m_filters = std::make_unique<TMainFilters>(*this);
}

void TfrmZLVMain::LoadFilterList() {
  m_filters->LoadFilterList();
}

void TfrmZLVMain::ApplyTaskFilter() {
  if (m_filters != nullptr) m_filters->ApplyTaskFilter();
}

void TfrmZLVMain::ApplyFilters() {
  // The tree goes first because this step also notices a change of data file and refreshes the
  // rows' lists.
  ApplyTaskFilter();
  FilterScheduleItems();
  if (m_filters != nullptr) m_filters->UpdateScheduleCaption();
}

bool TfrmZLVMain::ItemPassesFilter(TAppointment* item) {
  // A null item never passes. Until m_filters exists, every other item does.
  if (item == nullptr) return false;
  return m_filters == nullptr || zelvane::ItemPassesFilter(item, m_filters->State().Verdict());
}

}  // namespace zelvane
