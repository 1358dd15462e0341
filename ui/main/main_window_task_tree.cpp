// TfrmZLVMain: the to-do pane in its slot, its menu and its hooks.
#include <QMenuBar>
#include <QPointer>

#include "data/items/appointment.h"
#include "ui/dialogs/app_properties.h"
#include "ui/main/main_window.h"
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
  connect(&m_taskTree->Model(), &TTaskTreeModel::VisibilityChanged, this, [this] { UpdateStatusBar(); });
}

int TfrmZLVMain::VisibleTaskCount() const {
  return m_taskTree == nullptr ? 0 : m_taskTree->Model().VisibleTaskCount();
}

}  // namespace zelvane
