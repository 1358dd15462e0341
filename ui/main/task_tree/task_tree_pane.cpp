// TTaskTreePane: construction, actions, menus, settings and columns. The
// commands are in task_tree_commands.cpp.
#include "ui/main/task_tree/task_tree_pane.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QUuid>
#include <QVBoxLayout>

#include "data/items/appointment_list.h"
#include "data/settings/program_settings.h"
#include "data/settings/registry_center.h"
#include "data/shared/display_switches.h"
#include "data/task_tree/node_states.h"
#include "data/task_tree/task_cell_commit.h"
#include "data/task_tree/task_columns.h"
#include "data/task_tree/task_tree_save.h"
#include "ui/main/task_tree/task_tree_delegate.h"
#include "ui/main/task_tree/task_tree_texts.h"
#include "ui/main/task_tree/task_tree_view.h"

namespace zelvane {

namespace {

// Shortcut to the settings store that this file both reads and writes.
TKeyValues& Values() {
  return Settings().Values();
}

// One UID per run: the clipboard format names the run it came from.
const QString& RunInstance() {
  static const QString instance = QUuid::createUuid().toString(QUuid::WithoutBraces);
  return instance;
}

// Name is the action's object name and, with ".Caption" added, the key of its text. Tag is the
// number given to SetSecondarySort and compared with the stored SecSortCol. A null Name, not the 0
// tag, is what the code tests to find a separator.
struct TSecSortEntry {
  const char* Name;
  int Tag;
};
// The order of the "&Sort Subtasks By" submenu; 0 stands for a separator.
constexpr TSecSortEntry kSecSortMenu[] = {
    {"ASecSortSame", -1},     {nullptr, 0},            {"ASecSortColor", 13},  {"ASecSortTask", 1},
    {"ASecSortFinished", 2},  {"ASecSortDur", 3},      {"ASecSortSchDur", 4},  {"ASecSortCreated", 5},
    {"ASecSortComplDate", 6}, {"ASecSortDue", 7},      {"ASecSortCategory", 8}, {"ASecSortAssignee", 9},
    {"ASecSortSch", 10},      {"ASecSortComp", 11},    {"ASecSortPath", 17},   {"ASecSortAtt", 15},
    {"ASecSortNotes", 16},
};
// Reached only through the stored setting: no menu entry.
constexpr TSecSortEntry kSecSortHidden[] = {{"ASecSortPriority", 12}, {"ASecSortStatus", 14}};

}  // namespace

// The model is created in the initialiser list because the view takes a reference to it.
// MakeActions must come before MakeMenus, which places the actions, and before UpdateActionStates.
// ApplyColumns runs with the header signals already connected and suppresses their storing itself.
// The model has no task list until DataFileLoaded supplies one.
TTaskTreePane::TTaskTreePane(QWidget* parent) : QWidget(parent), m_model(std::make_unique<TTaskTreeModel>()) {
  setObjectName(QStringLiteral("pnlTodoTree"));
  m_view = new TTaskTreeView(*m_model, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_view);
  QStringList headers;
  for (int column = 0; column < kTaskColumnCount; ++column) {
    // Header texts are looked up by column number, as in "Column.1", so their keys follow the
    // column constants.
    headers << TaskTreeTexts().Text(QStringLiteral("Column.") + QString::number(column));
  }
  m_model->SetHeaderTexts(headers);
  MakeActions();
  MakeMenus();
  ConnectView();
  ApplyColumns();
  UpdateActionStates();
}

// Left to Qt, the view would be deleted by the QWidget base, which runs after the members and
// therefore after m_model is destroyed.
TTaskTreePane::~TTaskTreePane() {
  // The view goes first: it must not paint or sync over a dying model.
  delete m_view;
  m_view = nullptr;
}

void TTaskTreePane::MakeActions() {
  // One name serves as object name and caption key: "ANewTask" takes its text from
  // "ANewTask.Caption". The pane owns the action, and adding it to the pane makes its shortcut
  // work without a menu being open. An empty key sequence leaves the action without a shortcut.
  const auto make = [this](const char* name, const QKeySequence& keys, auto slot) {
    auto* action = new QAction(TaskTreeTexts().Text(QString::fromLatin1(name) + QStringLiteral(".Caption")), this);
    action->setObjectName(QString::fromLatin1(name));
    if (!keys.isEmpty()) action->setShortcut(keys);
    connect(action, &QAction::triggered, this, slot);
    addAction(action);
    return action;
  };
  ANewTask = make("ANewTask", QKeySequence(Qt::CTRL | Qt::Key_T), [this] { NewTask(); });
  ANewSubtask = make("ANewSubtask", QKeySequence(Qt::CTRL | Qt::Key_Y), [this] { NewSubtask(); });
  AEditTask = make("AEditTask", QKeySequence(Qt::CTRL | Qt::Key_E), [this] { EditTask(); });
  // setShortcuts replaces the list that make() set, so Ctrl+E has to be repeated here. Return and
  // Enter are separate keys in Qt and both are listed.
  AEditTask->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_E), QKeySequence(Qt::CTRL | Qt::Key_Return),
                           QKeySequence(Qt::CTRL | Qt::Key_Enter)});
  ADeleteTask = make("ADeleteTask", QKeySequence(), [this] { DeleteTasks(); });
  A100 = make("A100", QKeySequence(Qt::CTRL | Qt::Key_1), [this] { SetCompleted(100); });
  A80 = make("A80", QKeySequence(), [this] { SetCompleted(80); });
  A50 = make("A50", QKeySequence(), [this] { SetCompleted(50); });
  A20 = make("A20", QKeySequence(), [this] { SetCompleted(20); });
  A0 = make("A0", QKeySequence(Qt::CTRL | Qt::Key_0), [this] { SetCompleted(0); });
  // Step of ten percentage points up; ADecCompl passes the same step with a minus sign.
  AIncCompl = make("AIncCompl", QKeySequence(Qt::CTRL | Qt::Key_BracketRight), [this] { StepCompleted(10); });
  ADecCompl = make("ADecCompl", QKeySequence(Qt::CTRL | Qt::Key_BracketLeft), [this] { StepCompleted(-10); });
  APriorityInc = make("APriorityInc", QKeySequence(Qt::CTRL | Qt::Key_Equal), [this] { StepPriority(true); });
  APriorityDec = make("APriorityDec", QKeySequence(Qt::CTRL | Qt::Key_Minus), [this] { StepPriority(false); });
  AScheduleTo = make("AScheduleTo", QKeySequence(), [this] { ScheduleTask(); });
  AGoToLinkedApp = make("AGoToLinkedApp", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S), [this] { GoToLinkedApp(); });
  AExpandAll = make("AExpandAll", QKeySequence(), [this] { ExpandAll(true); });
  ACollapseAll = make("ACollapseAll", QKeySequence(), [this] { ExpandAll(false); });
  AExpandSelected = make("AExpandSelected", QKeySequence(Qt::CTRL | Qt::Key_Right), [this] { ExpandSelected(); });
  ACollapseSelected =
      make("ACollapseSelected", QKeySequence(Qt::CTRL | Qt::Key_Left), [this] { CollapseSelected(); });
  AFlatView = make("AFlatView", QKeySequence(Qt::CTRL | Qt::Key_B), [this] { SwitchFlatView(); });
  AHideCompleted = make("AHideCompleted", QKeySequence(), [this] { SwitchHideCompleted(); });
  AManualSorting = make("AManualSorting", QKeySequence(), [this] { SwitchManualSorting(); });
  ACompletedAtTheEnd = make("ACompletedAtTheEnd", QKeySequence(), [this] { SwitchCompletedAtTheEnd(); });
  ATaskUp = make("ATaskUp", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Up), [this] { MoveUpDown(true); });
  ATaskDown = make("ATaskDown", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Down), [this] { MoveUpDown(false); });
  ATaskLevelDown = make("ATaskLevelDown", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Right), [this] { MoveLevelDown(); });
  ATaskToParent = make("ATaskToParent", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Left), [this] { MoveToParent(); });
  AMakeCopyTodo = make("AMakeCopyTodo", QKeySequence(Qt::CTRL | Qt::Key_U), [this] { Duplicate(); });
  ACut = make("ACut", QKeySequence(Qt::CTRL | Qt::Key_X), [this] { CutOrCopy(true); });
  ACopy = make("ACopy", QKeySequence(Qt::CTRL | Qt::Key_C), [this] { CutOrCopy(false); });
  APaste = make("APaste", QKeySequence(Qt::CTRL | Qt::Key_V), [this] { Paste(); });
  // These four hold on/off settings. They must be checkable before ApplySettings calls setChecked,
  // which has no effect on an action that is not.
  for (QAction* check : {AFlatView, AHideCompleted, AManualSorting, ACompletedAtTheEnd}) check->setCheckable(true);

  // Keys that act only in the tree itself: elsewhere they edit text.
  for (QAction* treeOnly : {ACut, ACopy, APaste, AExpandSelected, ACollapseSelected}) {
    // make() has put these on the pane. WidgetShortcut fires only while a widget holding the
    // action has the focus, so the action must move to the view; left on the pane it would not
    // react while the tree is focused.
    removeAction(treeOnly);
    m_view->addAction(treeOnly);
    treeOnly->setShortcutContext(Qt::WidgetShortcut);
  }
  // The quick notes have the same keys: the pane's while it holds the focus.
  for (QAction* paneOnly : {ATaskLevelDown, ATaskToParent}) paneOnly->setShortcutContext(Qt::WidgetWithChildrenShortcut);

  m_secSortGroup = new QActionGroup(this);
  // Checking one sort order unchecks the previous one, across the menu entries and the hidden ones
  // alike.
  m_secSortGroup->setExclusive(true);
  // Appends each action to SecSortActions in the order of the calls. MakeMenus later walks that
  // list by position, so the order is part of the contract between the two methods.
  const auto makeSecSort = [this](const TSecSortEntry& entry) {
    auto* action = new QAction(TaskTreeTexts().Text(QString::fromLatin1(entry.Name) + QStringLiteral(".Caption")), this);
    action->setObjectName(QString::fromLatin1(entry.Name));
    action->setCheckable(true);
    action->setData(entry.Tag);
    m_secSortGroup->addAction(action);
    // The tag is captured by value, so the slot does not depend on the entry reference.
    connect(action, &QAction::triggered, this, [this, tag = entry.Tag] { SetSecondarySort(tag); });
    SecSortActions.push_back(action);
  };
  // The menu entries go first and the hidden ones after them, which keeps the menu entries at the
  // front of SecSortActions, where MakeMenus expects them. Separators produce no action.
  for (const TSecSortEntry& entry : kSecSortMenu) {
    if (entry.Name != nullptr) makeSecSort(entry);
  }
  for (const TSecSortEntry& entry : kSecSortHidden) makeSecSort(entry);
  // Stands outside the exclusive group, so it can be checked together with a sort column.
  ASecSortReverse = new QAction(TaskTreeTexts().Text(QStringLiteral("ASecSortReverse.Caption")), this);
  ASecSortReverse->setObjectName(QStringLiteral("ASecSortReverse"));
  ASecSortReverse->setCheckable(true);
  connect(ASecSortReverse, &QAction::triggered, this, [this] { SwitchSecondaryReverse(); });
}

// Builds the context menu from the actions of MakeActions; the same QAction objects serve
// shortcuts and menu, so a state set once shows in both.
void TTaskTreePane::MakeMenus() {
  m_todoMenu = new QMenu(TaskTreeTexts().Text(QStringLiteral("TodoMenu.Caption")), this);
  m_todoMenu->setObjectName(QStringLiteral("TodoMenu"));
  QMenu& menu = *m_todoMenu;
  menu.addActions({ANewTask, ANewSubtask, AEditTask, ADeleteTask});
  menu.addSeparator();
  QMenu* completion = menu.addMenu(TaskTreeTexts().Text(QStringLiteral("CompletionMenu.Caption")));
  completion->addActions({A100, A80, A50, A20, A0});
  completion->addSeparator();
  completion->addActions({AIncCompl, ADecCompl});
  QMenu* priority = menu.addMenu(TaskTreeTexts().Text(QStringLiteral("PriorityMenu.Caption")));
  priority->addActions({APriorityInc, APriorityDec});
  menu.addSeparator();
  menu.addActions({AScheduleTo, AGoToLinkedApp});
  menu.addSeparator();
  menu.addActions({ATaskUp, ATaskDown, ATaskLevelDown, ATaskToParent, AMakeCopyTodo});
  menu.addSeparator();
  menu.addActions({ACut, ACopy, APaste});
  menu.addSeparator();
  menu.addActions({AExpandAll, ACollapseAll, AExpandSelected, ACollapseSelected});
  menu.addSeparator();
  menu.addActions({AFlatView, AHideCompleted, AManualSorting, ACompletedAtTheEnd});
  m_sortSubtasksMenu = menu.addMenu(TaskTreeTexts().Text(QStringLiteral("SortSubtasksMenu.Caption")));
  m_sortSubtasksMenu->setObjectName(QStringLiteral("SortSubtasksMenu"));
  // Counts actions, not table rows. The separator in row 1 does not advance it, so "ASecSortColor"
  // in row 2 takes SecSortActions[1]. Adding a visible entry to kSecSortMenu keeps both loops in
  // step, since they read the same table.
  std::size_t next = 0;
  for (const TSecSortEntry& entry : kSecSortMenu) {
    if (entry.Name == nullptr) {
      m_sortSubtasksMenu->addSeparator();
    } else {
      m_sortSubtasksMenu->addAction(SecSortActions[next++]);
    }
  }
  m_sortSubtasksMenu->addSeparator();
  m_sortSubtasksMenu->addAction(ASecSortReverse);

  // Stays empty here; FillHeaderMenu fills it each time it is about to open.
  m_headerMenu = new QMenu(this);
  m_headerMenu->setObjectName(QStringLiteral("VTHeaderPopupMenu1"));
}

// Joins the view's signals and callbacks to the pane's commands. The view and delegate report what
// the user did; changes to tasks are made from here through the model and the save functions.
void TTaskTreePane::ConnectView() {
  TTaskTreeView& view = *m_view;
  view.setContextMenuPolicy(Qt::CustomContextMenu);
  connect(&view, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    // States are refreshed just before the menu opens, so it shows what applies to the present
    // selection.
    UpdateActionStates();
    // For a scrolling view the requested position is relative to the viewport, hence the viewport
    // does the mapping.
    m_todoMenu->popup(m_view->viewport()->mapToGlobal(pos));
  });
  connect(view.header(), &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    FillHeaderMenu();
    m_headerMenu->popup(m_view->header()->mapToGlobal(pos));
  });
  connect(&view, &TTaskTreeView::QuickTaskRequested, this, [this](bool asChild) { QuickTask(asChild); });
  connect(&view, &TTaskTreeView::DeleteRequested, this, [this] { DeleteTasks(); });
  connect(&view, &TTaskTreeView::EditRequested, this, [this] { EditTask(); });
  connect(&view, &TTaskTreeView::AttachmentsRequested, this, [this](TNodeId node) { ShowAttachments(node); });
  connect(&view, &TTaskTreeView::HeaderClicked, this, [this](int column) { HeaderClick(column); });
  connect(&view, &TTaskTreeView::SelectionChangedByUser, this, [this] {
    UpdateActionStates();
    if (!Hooks.SelectionChanged) return;
    const TNodeId focused = m_view->CurrentNode();
    const QModelIndex index = m_model->IndexOfNode(focused);
    // The current node can lie outside the selection, for example after it was deselected with
    // Ctrl+click. The hook then gets nullptr in place of a task that is not shown as selected.
    const bool shown = index.isValid() && m_view->selectionModel()->isSelected(index);
    Hooks.SelectionChanged(shown ? m_model->NodeItem(focused) : nullptr);
  });
  connect(&view, &TTaskTreeView::FinishedToggled, this, [this](TNodeId node) {
    Run([&] { ToggleTaskFinished(*m_model, node); });
  });
  connect(&view, &TTaskTreeView::CompletionClicked, this, [this](TNodeId node, int percent) {
    Run([&] {
      // The change object is created before the task is altered and lives until the lambda ends,
      // so it spans both the new percentage and the save.
      TTaskTreeModel::TChange change(*m_model);
      m_model->NodeItem(node)->SetCompleted(percent);
      SaveTouchedNode(*m_model, node);
    });
  });
  connect(&view, &TTaskTreeView::PriorityMenuRequested, this,
          [this](TNodeId node, QPoint pos) { ShowPriorityMenu(node, pos); });
  // Decides whether a cell may be edited. The whole selection is passed on, because an edit can
  // concern several tasks; with nothing selected, the node of the cell itself stands in.
  view.MayEdit = [this](const QModelIndex& index) {
    std::vector<TNodeId> selected;
    Selected(selected);
    if (selected.empty()) selected.push_back(m_model->NodeOfIndex(index));
    return MayEditCell(*m_model, selected, index.column());
  };
  view.Delegate().CommitText = [this](const QModelIndex& index, const QString& text) {
    // The node and column are captured in place of the model index: the commit runs later from the
    // event queue, and a QModelIndex may no longer be valid after the tree changes.
    const TNodeId node = m_model->NodeOfIndex(index);
    const int column = index.column();
    // After the editor closes: a question must not open inside its commit.
    QMetaObject::invokeMethod(
        this, [this, node, column, text] { CommitCell(node, column, text); }, Qt::QueuedConnection);
  };
  view.Delegate().PickNames = [this](int column) { PickNames(column); };
  connect(m_model.get(), &TTaskTreeModel::Dropped, this, [this] {
    const TMoveOutcome& outcome = m_model->LastDrop();
    // Expansion is brought in line before nodes are selected. When the outcome holds both moved
    // nodes and one to select, the single node is selected last. Failed moves are reported at the
    // end, once the tree, the hook and the action states are up to date.
    m_view->SyncExpansion();
    if (!outcome.Moved.empty()) m_view->SelectNodes(outcome.Moved);
    if (outcome.Select != kNoNode) m_view->SelectNodes({outcome.Select});
    m_view->setFocus();
    if (Hooks.TasksChanged) Hooks.TasksChanged();
    UpdateActionStates();
    if (!outcome.FailedTasks.isEmpty()) ReportFailedMoves(outcome.FailedTasks);
  });
  QHeaderView* header = view.header();
  // These signals also fire for changes made by the program; the store methods ignore those made
  // while ApplyColumns runs.
  connect(header, &QHeaderView::sectionResized, this, [this](int, int, int) { StoreColumnWidths(); });
  connect(header, &QHeaderView::sectionMoved, this, [this](int, int, int) { StoreColumnPositions(); });
}

// --- Life cycle

void TTaskTreePane::DataFileClosing() {
  // An open editor is closed before the model releases its items, since the delegate works on task
  // pointers obtained from the model.
  if (m_view->IsEditing()) m_view->closePersistentEditor(m_view->currentIndex());
  m_model->ReleaseItems();
}

void TTaskTreePane::DataFileLoaded(TAppointmentList& list, const QString& dataFile) {
  // Must be worked out before m_dataFile and the model's list are replaced below; afterwards both
  // comparisons would find equal values.
  const bool newFile = dataFile != m_dataFile || m_model->List() != &list;
  m_dataFile = dataFile;
  m_model->SetDragSource(RunInstance(), dataFile);
  m_model->SetList(&list);
  m_view->SyncExpansion();
  // Stored node states are applied for another file, another list object or the first load.
  // Loading the same file into the same list again skips them, so the stored states do not
  // override the tree's present ones.
  if (newFile || !m_statesRestored) {
    LoadNodeStates();
    m_statesRestored = true;
  }
  UpdateActionStates();
}

// Copies the look settings into the view and the delegate's public fields, which paint() reads for
// each cell; the delegate does not look at the settings store for them.
void TTaskTreePane::ApplyLook() {
  const TKeyValues& values = Values();
  QFont font = m_view->font();
  // A stored size below 4 is raised to 4, as a point size must be positive; without a stored value
  // 8 is used.
  font.setPointSize(std::max(4, values.GetInt(QStringLiteral("TodoFontSize"), 8)));
  m_view->setFont(font);
  m_view->setAnimated(values.GetBool(QStringLiteral("AnimatedToggle"), false));
  TTaskTreeDelegate& delegate = m_view->Delegate();
  delegate.RowSelect = values.GetBool(QStringLiteral("RowSelect"));
  delegate.GridLines.Horizontal = values.GetBool(QStringLiteral("HorizGridlines"), true);
  delegate.GridLines.Vertical = values.GetBool(QStringLiteral("VertGridlines"));
  delegate.GridLines.Strong = values.GetBool(QStringLiteral("StrongGridlines"));
  delegate.CriticalDueShow = values.GetBool(QStringLiteral("CriticalDueShow"), true);
  delegate.CriticalDue = values.GetInt(QStringLiteral("CriticalDue"), 2);
}

// Brings switches, look, checks, model and sorting in line with the stored settings.
// ApplyManualSorting comes last because it reads the AManualSorting check set here and ends by
// refreshing the action states.
void TTaskTreePane::ApplySettings() {
  ReadDisplaySwitches();
  ApplyLook();
  const TKeyValues& values = Values();
  // setChecked does not emit triggered, so these calls update the marks without running the
  // Switch... commands behind them.
  AFlatView->setChecked(values.GetBool(QStringLiteral("FlatView")));
  AHideCompleted->setChecked(values.GetBool(QStringLiteral("HideCompleted")));
  AManualSorting->setChecked(values.GetBool(QStringLiteral("ManualSorting")));
  ACompletedAtTheEnd->setChecked(values.GetBool(QStringLiteral("CompletedAtTheEnd"), true));
  const int secSort = values.GetInt(QStringLiteral("SecSortCol"), -1);
  // A stored number that matches no action leaves the whole group unchecked; the default -1
  // matches "ASecSortSame".
  for (QAction* action : SecSortActions) action->setChecked(action->data().toInt() == secSort);
  ASecSortReverse->setChecked(values.GetBool(QStringLiteral("SecSortDesc")));
  m_model->SetHideCompleted(AHideCompleted->isChecked());
  // The path column follows the flat view and has no stored visibility of its own in this step.
  m_view->setColumnHidden(kColPath, !AFlatView->isChecked());
  m_model->SetSortSettings(TTaskSortSettings::FromSettings());
  // SetFlatView is called when the mode really changes; otherwise the tree is rebuilt explicitly,
  // so the settings applied above take effect either way.
  if (m_model->FlatView() != AFlatView->isChecked()) {
    m_model->SetFlatView(AFlatView->isChecked());
  } else {
    m_model->Rebuild();
  }
  ApplyManualSorting();
}

// Stores what is not written on each change: the node states, plus a final copy of the column
// visibility. Widths and positions are stored as the header reports them.
void TTaskTreePane::SaveState() {
  SaveNodeStates();
  for (int column = 0; column < kTaskColumnCount; ++column) {
    if (HasVisibleSetting(column)) Values().SetValue(ColumnVisibleSetting(column), !m_view->isColumnHidden(column));
  }
}

void TTaskTreePane::LoadNodeStates() {
  const std::vector<std::int32_t> ids = ParseNodeStates(Values().GetString(QStringLiteral("NodeStates")));
  // The model restores its own states and returns the node that had the focus, or kNoNode. The
  // view is then synced before that node is selected.
  const TNodeId focused = m_model->RestoreNodeStates(ids);
  m_view->SyncExpansion();
  if (focused != kNoNode) m_view->SelectNodes({focused});
}

void TTaskTreePane::SaveNodeStates() {
  // Without a list there are no nodes to describe, and leaving early keeps the stored states from
  // being overwritten with an empty set.
  if (m_model->List() == nullptr) return;
  Values().SetValue(QStringLiteral("NodeStates"), FormatNodeStates(m_model->CollectNodeStates(m_view->CurrentNode())));
}

void TTaskTreePane::RebuildTaskTree() {
  m_model->Rebuild();
  UpdateActionStates();
}

void TTaskTreePane::SortTaskTree() {
  // Settings are read afresh from the store, so a caller must write a changed sort value there
  // first.
  m_model->SetSortSettings(TTaskSortSettings::FromSettings());
}

// Applies the state of the AManualSorting check. Manual order and sorting by column exclude each
// other, so the subtask sort menu is disabled and the header loses its sort column (-1) while
// manual order is on.
void TTaskTreePane::ApplyManualSorting() {
  const bool manual = AManualSorting->isChecked();
  m_sortSubtasksMenu->setEnabled(!manual);
  // Written before SortTaskTree is called, because that method takes its settings from the store
  // and not from the action.
  Values().SetValue(QStringLiteral("ManualSorting"), manual);
  if (manual) {
    m_view->SetSortColumn(-1, false);
  } else {
    // The stored column and direction are left untouched in manual mode, so switching it off
    // brings back the former sort; column 1 is the default.
    m_view->SetSortColumn(Values().GetInt(QStringLiteral("SortCol"), 1), Values().GetBool(QStringLiteral("SortDesc")));
  }
  SortTaskTree();
  UpdateActionStates();
}

// --- Columns

void TTaskTreePane::ApplyColumns() {
  // Resizing, hiding and moving sections below make the header emit its signals. While this flag
  // is set the store methods return at once, so half-applied widths and positions do not overwrite
  // the stored ones.
  m_applyingColumns = true;
  QHeaderView& header = *m_view->header();
  const TKeyValues& values = Values();
  for (int column = 0; column < kTaskColumnCount; ++column) {
    // A column without a stored width gets its FormWidth from the column table; a negative stored
    // width becomes 0.
    const int width = values.GetInt(ColumnWidthSetting(column), TaskColumns()[static_cast<std::size_t>(column)].FormWidth);
    header.resizeSection(column, std::max(0, width));
  }
  for (int column = 0; column < kTaskColumnCount; ++column) {
    if (HasVisibleSetting(column)) m_view->setColumnHidden(column, !values.GetBool(ColumnVisibleSetting(column), true));
  }
  // The path column depends on the FlatView setting, and this call comes after the loop so that it
  // has the last word.
  m_view->setColumnHidden(kColPath, !values.GetBool(QStringLiteral("FlatView")));
  // Each moveSection shifts the sections in between, so the result depends on the order of the
  // moves. PositionApplyOrder supplies that order; looping over column numbers could give a
  // different layout.
  for (const int column : PositionApplyOrder()) {
    // Stored positions outside the header's range are clamped: with 18 columns, 25 would become 17
    // and -3 would become 0.
    const int position = std::clamp(values.GetValue(ColumnPositionSetting(column)).toInt(), 0, kTaskColumnCount - 1);
    // moveSection works on visual positions, so the column's present one is looked up anew on each
    // pass.
    header.moveSection(header.visualIndex(column), position);
  }
  // The row number column is put back at the far left, whatever the stored positions produced.
  if (header.visualIndex(kColRowNumber) != 0) header.moveSection(header.visualIndex(kColRowNumber), 0);
  m_applyingColumns = false;
}

void TTaskTreePane::StoreColumnWidths() {
  if (m_applyingColumns) return;
  for (int column = 0; column < kTaskColumnCount; ++column) {
    // A hidden section reports a width of 0. Skipping it keeps the last real width in the store,
    // so the column regains it when shown again.
    if (!m_view->isColumnHidden(column)) Values().SetValue(ColumnWidthSetting(column), m_view->columnWidth(column));
  }
}

void TTaskTreePane::StoreColumnPositions() {
  if (m_applyingColumns) return;
  for (int column = 0; column < kTaskColumnCount; ++column) {
    // One move changes the visual index of all sections it passes, so the positions are stored for
    // all columns and not just the one dragged.
    Values().SetValue(ColumnPositionSetting(column), m_view->header()->visualIndex(column));
  }
}

void TTaskTreePane::FillHeaderMenu() {
  // Rebuilt on each opening, so the check marks match the present visibility. clear() also deletes
  // the former entries, which belong to the menu.
  m_headerMenu->clear();
  // Columns whose menu caption differs from their header text, paired with the number of the text
  // to use; the others show the header text.
  const std::pair<int, int> renamed[] = {{kColRowNumber, 307}, {kColDue, 308},        {kColFinished, 309},
                                         {kColCreated, 310},   {kColDateCompleted, 311}, {kColScheduled, 312},
                                         {kColCompletion, 313}};
  for (int column = 0; column < kTaskColumnCount; ++column) {
    // These two get no entry: the task column cannot be hidden from this menu, and the path column
    // follows the flat view.
    if (column == kColTask || column == kColPath) continue;
    QString caption = m_model->HeaderTexts().value(column);
    for (const auto& [renamedColumn, ids] : renamed) {
      if (renamedColumn == column) caption = TaskTreeTexts().Text(ids);
    }
    QAction* entry = m_headerMenu->addAction(caption);
    entry->setCheckable(true);
    entry->setChecked(!m_view->isColumnHidden(column));
    entry->setData(column);
    // Connected after setChecked, so setting the first mark does not run the slot. The slot
    // captures the column by value, shows or hides it, and stores the choice at once.
    connect(entry, &QAction::toggled, this, [this, column](bool on) {
      m_view->setColumnHidden(column, !on);
      Values().SetValue(ColumnVisibleSetting(column), on);
      m_view->viewport()->update();
    });
  }
}

}  // namespace zelvane
