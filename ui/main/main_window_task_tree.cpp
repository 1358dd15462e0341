// TfrmZLVMain: the to-do pane in its slot, its menu and its hooks, and the
// window's task-tree steps.
#include <QMenuBar>
#include <QPointer>

#include "data/items/appointment.h"
#include "ui/dialogs/app_properties.h"
#include "ui/dialogs/attachments_window.h"
#include "ui/main/main_window.h"
#include "ui/main/notes_pane.h"
#include "ui/main/pane_slots.h"
#include "ui/main/task_tree/task_tree_pane.h"
#include "ui/main/task_tree/task_tree_view.h"

namespace zelvane {

namespace {

// The tree as the window's to-do slot holds it: it lets go of the items
// before the lists empty and rebuilds from them once they are filled.
class TTodoSlotPane final : public TMainPane {
 public:
  explicit TTodoSlotPane(TfrmZLVMain& window) : m_window(window), m_pane(new TTaskTreePane(&window)) {}
  ~TTodoSlotPane() override { delete m_pane.data(); }
  TTaskTreePane& Pane() { return *m_pane; }
  QWidget& Widget() override { return *m_pane; }
  // A reload of the same file (a refresh, the automatic deletion) keeps the
  // expanded and focused tasks: they are noted before the lists empty.
  void DataFileClosing() override {
    m_reloading = m_pane->Model().List() != nullptr;
    if (m_reloading) m_pane->SaveNodeStates();
    m_closedFile = m_window.DataFileName();
    m_pane->DataFileClosing();
  }
  void DataFileLoaded() override {
    m_pane->DataFileLoaded(m_window.Appointments(), m_window.DataFileName());
    if (m_reloading && m_closedFile == m_window.DataFileName()) m_pane->LoadNodeStates();
    m_reloading = false;
  }
  // The window applies settings after a file loaded too; the rebuild that
  // follows keeps the expanded and focused tasks.
  void ApplySettings() override {
    const bool loaded = m_pane->Model().List() != nullptr;
    if (loaded) m_pane->SaveNodeStates();
    m_pane->ApplySettings();
    if (loaded) m_pane->LoadNodeStates();
  }
  void SaveState() override { m_pane->SaveState(); }

 private:
  TfrmZLVMain& m_window;
  QPointer<TTaskTreePane> m_pane;
  bool m_reloading = false;
  QString m_closedFile;  // its slot's panel may go first
};

}  // namespace

void TfrmZLVMain::MakeTaskTree() {
  auto todo = std::make_unique<TTodoSlotPane>(*this);
  m_taskTree = &todo->Pane();
  m_panes->SetPane(TPaneKind::Todo, std::move(todo));
  menuBar()->addMenu(&m_taskTree->TodoMenu());
  TTaskTreeHooks& hooks = m_taskTree->Hooks;
  hooks.TasksChanged = [this] { UpdateStatusBar(); };
  hooks.EditAppointment = [](TAppointment& item, bool isAggregatedParent) {
    return EditAppointment(item, isAggregatedParent);
  };
  hooks.ShowAttachments = [](TAppointment& item) { ShowAttachments(1, item.ID(), &item); };
  hooks.TaskLeaving = [this](TAppointment& item) {
    if (m_notesPane->ShownItem() == &item) m_notesPane->ClearShownObject();
  };
  // The notes pane shows the focused task's notes while "UseForTaskNotes"
  // is on; with none it falls back to its own note.
  hooks.SelectionChanged = [this](TAppointment* focused) {
    if (!RC.Values().GetBool(QStringLiteral("UseForTaskNotes")) || !NotesMemoCanFocus()) return;
    if (focused == nullptr && m_notesPane->ShownKind() != TNotesPane::TKind::Item) return;
    if (focused != nullptr && m_notesPane->ShownItem() == focused) return;
    m_notesPane->ShowItem(focused);
  };
  // The schedule's side (its pane fills these seams in main_window_seams.cpp
  // or a file of its own): Go to Schedule, the calendar's day for Schedule
  // Task to, and the requery after a task was scheduled. Go to To-do and
  // drops from the planners come the other way: TaskTree().GoToTask and the
  // tree model's drop of the task format.
  hooks.GoToScheduledItem = [this](TAppointment& item) {
    GoToScheduledItem(item);
    RequerySchedule();
  };
  hooks.CalendarDate = [this] { return CalendarSelectedDay(); };
  hooks.ScheduleChanged = [this] { RequerySchedule(); };
  connect(&m_taskTree->Model(), &TTaskTreeModel::VisibilityChanged, this, [this] { UpdateStatusBar(); });
}

// The window's task-tree steps. The slot's pane follows the file's load and
// close, the settings and the saving of its state itself (TTodoSlotPane
// above), so the steps that would repeat that work do nothing here.
void TfrmZLVMain::ApplyTaskTreeSetup() {}
void TfrmZLVMain::ApplyTaskTreeColumns() {}
void TfrmZLVMain::ApplyTaskTreeLook(bool /*animatedToggle*/, int /*todoFontSize*/, bool /*rowSelect*/) {}
void TfrmZLVMain::ApplyGridlineSettings() {}
void TfrmZLVMain::ApplyManualSorting() {}
// Imports and other changes of the list outside the tree's own commands.
// A rebuild renumbers the nodes: the expanded and focused tasks are noted
// by ID first and found again after.
void TfrmZLVMain::RebuildTaskTree() {
  if (m_taskTree == nullptr || m_taskTree->Model().List() == nullptr) return;
  m_taskTree->SaveNodeStates();
  m_taskTree->RebuildTaskTree();
  m_taskTree->LoadNodeStates();
}
// The tray menu, the global shortcuts and the reminder pop-up.
void TfrmZLVMain::ExecuteNewTask() {
  if (m_taskTree != nullptr) m_taskTree->NewTask();
}
void TfrmZLVMain::GoToTask(TAppointment& item) {
  if (m_taskTree != nullptr) m_taskTree->GoToTask(item);
}
void TfrmZLVMain::ClearTaskTree() {}
void TfrmZLVMain::SortTaskTree() {
  if (m_taskTree != nullptr) m_taskTree->SortTaskTree();
}
void TfrmZLVMain::SaveTaskTreeColumns() {}
// Compact and repair and the timed save keep the expanded and focused tasks
// in "NodeStates" themselves.
void TfrmZLVMain::SaveNodeStates() {
  if (m_taskTree != nullptr) m_taskTree->SaveNodeStates();
}
void TfrmZLVMain::LoadNodeStates() {
  if (m_taskTree != nullptr && m_taskTree->Model().List() != nullptr) m_taskTree->LoadNodeStates();
}

int TfrmZLVMain::VisibleTaskCount() const {
  return m_taskTree == nullptr ? 0 : m_taskTree->Model().VisibleTaskCount();
}

}  // namespace zelvane
