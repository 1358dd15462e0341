// TfrmZLVMain: the to-do pane in the window, its menu and its hooks, and
// its life with the data files.
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>

#include "data/items/appointment.h"
#include "ui/dialogs/app_properties.h"
#include "ui/main/main_window.h"
#include "ui/main/task_tree/task_tree_pane.h"
#include "ui/main/task_tree/task_tree_view.h"

namespace zelvane {

void TfrmZLVMain::MakeTaskTree() {
  m_taskTree = new TTaskTreePane(this);
  // The open file's name stays in sight at the left of the status bar.
  statusBar()->insertWidget(0, m_dataFileLabel, 1);
  m_dataFileLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  menuBar()->addMenu(&m_taskTree->TodoMenu());
  TTaskTreeHooks& hooks = m_taskTree->Hooks;
  hooks.TasksChanged = [this] { UpdateStatusBar(); };
  hooks.EditAppointment = [](TAppointment& item, bool isAggregatedParent) {
    return EditAppointment(item, isAggregatedParent);
  };
  connect(&m_taskTree->Model(), &TTaskTreeModel::VisibilityChanged, this, [this] { UpdateStatusBar(); });
}

void TfrmZLVMain::TaskTreeClosing() {
  m_taskTree->DataFileClosing();
}

void TfrmZLVMain::TaskTreeLoaded(const QString& fileName) {
  m_taskTree->DataFileLoaded(Appointments(), fileName);
}

int TfrmZLVMain::VisibleTaskCount() const {
  return m_taskTree == nullptr ? 0 : m_taskTree->Model().VisibleTaskCount();
}

}  // namespace zelvane
