// TTaskTreePane: the commands of the to-do pane.
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <cmath>

#include "data/items/appointment.h"
#include "data/items/appointment_list.h"
#include "data/items/item_store.h"
#include "data/settings/program_settings.h"
#include "data/settings/registry_center.h"
#include "data/shared/date_serial.h"
#include "data/shared/display_switches.h"
#include "data/task_tree/task_cell_commit.h"
#include "data/task_tree/task_columns.h"
#include "data/task_tree/task_mime.h"
#include "data/task_tree/task_tree_moves.h"
#include "data/task_tree/task_tree_save.h"
#include "ui/controls/item_images.h"
#include "ui/controls/modal_result.h"
#include "ui/dialogs/get_date_time.h"
#include "ui/dialogs/item_pickers.h"
#include "ui/dialogs/message_win.h"
#include "ui/dialogs/name_question.h"
#include "ui/main/task_tree/task_tree_pane.h"
#include "ui/main/task_tree/task_tree_texts.h"
#include "ui/main/task_tree/task_tree_view.h"

namespace zelvane {

namespace {

TKeyValues& Values() {
  return Settings().Values();
}

// Any answer but Yes, closing the box included, comes back as false, so a caller can simply return
// on it.
bool AskYes(int ids) {
  return MessageDlg(TaskTreeTexts().Text(ids), TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo) ==
         mrYes;
}

}  // namespace

// Wraps the commands that change the tree. A std::exception ends here as a message and does not
// reach the caller, so the code after a Run call also runs when the command failed. A caller that
// must know the outcome reads a variable the command sets, as QuickTask does with its node and
// MoveToParent with its list.
void TTaskTreePane::Run(const std::function<void()>& command) {
  try {
    command();
  } catch (const std::exception& error) {
    // The tree shows only what is stored: the list holds what its rows say.
    m_model->Rebuild();
    // The tree is put right before the message opens, because the modal box lets the window
    // repaint while it waits.
    m_view->SyncExpansion();
    ShowExceptionMessage(error);
  }
  // Stands outside the try block so that the enabled states are refreshed after success and
  // failure alike.
  UpdateActionStates();
}

void TTaskTreePane::Selected(std::vector<TNodeId>& nodes) const {
  nodes = m_view->SelectedNodes();
}

// Gives kNoNode when nothing is selected; callers test for that before they use the node.
TNodeId TTaskTreePane::FirstSelected() const {
  const std::vector<TNodeId> nodes = m_view->SelectedNodes();
  return nodes.empty() ? kNoNode : nodes.front();
}

// An open cell editor counts as "no focus", so that Ctrl with an arrow key still moves the cursor
// through the text being typed instead of moving the task.
bool TTaskTreePane::TreeHasFocus() const {
  return m_view->hasFocus() && !m_view->IsEditing();
}

// Gives a Ctrl+key shortcut back to the widget that has the focus. sendEvent delivers at once and
// straight to that widget, so the shortcut is not matched a second time, and the two events may
// live on the stack.
void TTaskTreePane::PassKeyToFocus(Qt::Key key) {
  QWidget* target = QApplication::focusWidget();
  if (target == nullptr) return;
  QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::ControlModifier);
  QApplication::sendEvent(target, &press);
  QApplication::sendEvent(target, &release);
}

// The common ending of commands that add, move or delete tasks. The view takes over the model's
// expansion first, so that a node under a parent that has just been expanded can be shown when it
// is selected; the hook comes last, when the tree is settled.
void TTaskTreePane::FinishMove(const std::vector<TNodeId>& nodes) {
  m_view->SyncExpansion();
  m_view->SelectNodes(nodes);
  if (Hooks.TasksChanged) Hooks.TasksChanged();
}

void TTaskTreePane::ReportFailedMoves(const QStringList& tasks) {
  MessageDlg(TaskTreeTexts().Text(QStringLiteral("MoveFailed")) + QStringLiteral("\n") + tasks.join(QLatin1Char('\n')),
             TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
}

// --- New tasks

void TTaskTreePane::NewTask() {
  // Comes before the list check, so the pane is brought up even when no task list is loaded.
  if (Hooks.ShowPane) Hooks.ShowPane();
  if (m_model->List() == nullptr) return;
  // With no item dialog hooked in, the task is made directly in the tree and its text is typed in
  // the cell.
  if (!Hooks.EditAppointment) {
    QuickTask(false);
    return;
  }
  Run([&] {
    // The new task becomes a sibling of the first selected one, so it takes that task's parent.
    // With nothing selected, or a top-level task selected, the parent stays null.
    const TNodeId selected = FirstSelected();
    TAppointment* parent = selected != kNoNode && !m_model->IsTopLevel(selected)
                               ? m_model->NodeItem(m_model->ParentNode(selected))
                               : nullptr;
    const TFilterDefaults defaults = Hooks.FilterDefaults ? Hooks.FilterDefaults() : TFilterDefaults{};
    // The pointer owns the task while the dialog is open, so cancelling destroys it and the tree
    // is never touched. Only release() below hands it on to PlaceNewTask.
    std::unique_ptr<TAppointment> item(MakeNewTask(*m_model->List(), parent, defaults, false));
    if (!Hooks.EditAppointment(*item, false)) return;
    const TNodeId node = PlaceNewTask(*m_model, item.release(), selected, kNoNode);
    FinishMove({node});
  });
}

void TTaskTreePane::NewSubtask() {
  std::vector<TNodeId> selected;
  Selected(selected);
  // A subtask needs one unambiguous parent, so no selection and a multiple selection both do
  // nothing.
  if (selected.size() != 1 || m_model->List() == nullptr) return;
  if (Hooks.ShowPane) Hooks.ShowPane();
  if (!Hooks.EditAppointment) {
    QuickTask(true);
    return;
  }
  Run([&] {
    const TFilterDefaults defaults = Hooks.FilterDefaults ? Hooks.FilterDefaults() : TFilterDefaults{};
    std::unique_ptr<TAppointment> item(
        MakeNewTask(*m_model->List(), m_model->NodeItem(selected.front()), defaults, true));
    if (!Hooks.EditAppointment(*item, false)) return;
    // The last argument is the parent to go under; NewTask fills the third one instead, the task
    // to be placed beside.
    const TNodeId node = PlaceNewTask(*m_model, item.release(), kNoNode, selected.front());
    // Must precede FinishMove, which carries the model's expansion over to the view; otherwise the
    // new subtask could sit selected under a closed parent.
    m_model->SetExpanded(selected.front(), true);
    FinishMove({node});
  });
}

void TTaskTreePane::QuickTask(bool asChild) {
  if (m_model->List() == nullptr) return;
  // Declared outside the command so that it is still kNoNode when adding the task failed; then no
  // cell editor is opened below.
  TNodeId node = kNoNode;
  Run([&] {
    const TFilterDefaults defaults = Hooks.FilterDefaults ? Hooks.FilterDefaults() : TFilterDefaults{};
    const TNodeId first = FirstSelected();
    node = AddQuickTask(*m_model, first, asChild, defaults);
    if (asChild && first != kNoNode) m_model->SetExpanded(first, true);
    FinishMove({node});
  });
  if (node == kNoNode) return;
  m_view->setFocus();
  m_view->EditCell(node, kColTask, QChar());
}

void TTaskTreePane::EditTask() {
  std::vector<TNodeId> selected;
  Selected(selected);
  if (selected.size() != 1 || !Hooks.EditAppointment) return;
  const TNodeId node = selected.front();
  Run([&] {
    TAppointment& item = *m_model->NodeItem(node);
    // The second argument is true only for a task that has children while AggregateParentPropOn is
    // set; new tasks pass false. When the dialog returns false, nothing is touched or redrawn.
    if (!Hooks.EditAppointment(item, AggregateParentPropOn && m_model->HasChildNodes(node))) return;
    {
      // The inner block ends the change before the row is refreshed and the selection is restored.
      TTaskTreeModel::TChange change(*m_model);
      m_model->Touch(node);
    }
    m_model->NodeChanged(node);
    FinishMove({node});
  });
}

// --- Delete

void TTaskTreePane::DeleteTasks() {
  std::vector<TNodeId> selected;
  Selected(selected);
  if (selected.empty()) return;
  // The question is asked unless "ConfirmDelete" has been switched off; a missing setting counts
  // as on.
  if (Values().GetBool(QStringLiteral("ConfirmDelete"), true) && !AskYes(113)) return;
  Run([&] {
    // The neighbour has to be chosen while the doomed nodes are still in the tree. It is
    // remembered by item ID, with 0 for none, and looked up again afterwards, so nothing relies on
    // a node taken before the deletion.
    const TNodeId next = NodeToSelectAfterDelete(*m_model, selected);
    const std::int32_t nextID = next == kNoNode ? 0 : m_model->NodeItem(next)->ID();
    // Lets the pane's owner drop its references to a task that is leaving, for instance one on
    // show elsewhere.
    DeleteTaskNodes(*m_model, selected, [this](TAppointment* item) {
      if (Hooks.TaskLeaving) Hooks.TaskLeaving(*item);
    });
    const TNodeId after = m_model->NodeOfID(nextID);
    FinishMove(after == kNoNode ? std::vector<TNodeId>{} : std::vector<TNodeId>{after});
  });
}

// --- Completion and priority

void TTaskTreePane::SetCompleted(int percent) {
  std::vector<TNodeId> selected;
  Selected(selected);
  if (selected.empty()) return;
  Run([&] { SetTasksCompleted(*m_model, selected, percent); });
  // The selection taken before the command is put back, so that several steps can be applied to
  // the same tasks in a row.
  m_view->SelectNodes(selected);
}

void TTaskTreePane::StepCompleted(int step) {
  std::vector<TNodeId> selected;
  Selected(selected);
  // Stepping works on a single task, unlike SetCompleted, which gives one percentage to the whole
  // selection.
  if (selected.size() != 1) return;
  Run([&] { StepTaskCompleted(*m_model, selected.front(), step); });
}

void TTaskTreePane::StepPriority(bool up) {
  std::vector<TNodeId> selected;
  Selected(selected);
  if (selected.empty()) return;
  Run([&] { StepTasksPriority(*m_model, selected, up); });
  m_view->SelectNodes(selected);
}

void TTaskTreePane::ShowPriorityMenu(TNodeId node, const QPoint& globalPos) {
  TAppointment* item = m_model->NodeItem(node);
  if (item == nullptr) return;
  // The menu lives on the stack and owns its entries and their group. The chosen entry therefore
  // stays valid until the function returns, and is gone afterwards.
  QMenu menu(this);
  menu.setObjectName(QStringLiteral("PriorityPopup"));
  auto* group = new QActionGroup(&menu);
  for (int priority = 0; priority <= 8; ++priority) {
    QAction* entry = menu.addAction(PriorityImage(priority), TaskTreeTexts().Text(QStringLiteral("Priority.") + QString::number(priority)));
    entry->setCheckable(true);
    entry->setChecked(item->GetPriority() == priority);
    // The priority travels with the entry, so the choice does not depend on its position or text.
    entry->setData(priority);
    group->addAction(entry);
  }
  QAction* chosen = menu.exec(globalPos);
  // exec gives null when the menu is dismissed, and the priority then stays as it was.
  if (chosen == nullptr) return;
  Run([&] { SetTaskPriority(*m_model, node, chosen->data().toInt()); });
}

// --- Schedule

void TTaskTreePane::ScheduleTask() {
  std::vector<TNodeId> selected;
  Selected(selected);
  if (selected.size() != 1) return;
  const TNodeId node = selected.front();
  TAppointment& item = *m_model->NodeItem(node);
  // A begin date of zero or less means the task has none. The day then comes from the calendar if
  // it is hooked in, and otherwise from today.
  double day = item.GetBeginDate();
  if (day <= 0) day = Hooks.CalendarDate ? Hooks.CalendarDate() : std::floor(DateTimeToSerial(QDateTime::currentDateTime()));
  // "WorkBeginTime" counts half hours.
  const double start = std::floor(day) + Values().GetInt(QStringLiteral("WorkBeginTime"), 18) / 2.0 / 24.0;
  QDateTime moment = SerialToDateTime(start);
  // The dialog changes the moment in place; cancelling leaves before anything is created.
  if (!InputDateTime(moment)) return;
  Run([&] {
    item.CreateScheduledItem(DateTimeToSerial(moment));
    SaveOrReloadTask(item);
    m_model->NodeChanged(node);
    if (Hooks.TasksChanged) Hooks.TasksChanged();
  });
  // Follows Run rather than sitting inside it, so the schedule is told after a failed save as
  // well.
  if (Hooks.ScheduleChanged) Hooks.ScheduleChanged();
}

void TTaskTreePane::ShowAttachments(TNodeId node) {
  TAppointment* item = m_model->NodeItem(node);
  if (item == nullptr || !Hooks.ShowAttachments) return;
  Run([&] {
    Hooks.ShowAttachments(*item);
    // The row is refreshed after the hook returns, since the attachments may have changed
    // meanwhile.
    m_model->NodeChanged(node);
  });
}

void TTaskTreePane::GoToLinkedApp() {
  std::vector<TNodeId> selected;
  Selected(selected);
  if (selected.size() != 1) return;
  TAppointment* linked = m_model->NodeItem(selected.front())->GetLinked();
  if (linked != nullptr && Hooks.GoToScheduledItem) Hooks.GoToScheduledItem(*linked);
}

// Returns false, with the pane and the selection untouched, when the item has no node or its node
// is not visible, for example because a filter hides it.
bool TTaskTreePane::GoToTask(TAppointment& item) {
  const TNodeId node = m_model->NodeOf(&item);
  if (node == kNoNode || !m_model->IsVisible(node)) return false;
  if (Hooks.ShowPane) Hooks.ShowPane();
  m_view->SelectNodes({node});
  m_view->setFocus();
  return true;
}

// --- Expand and collapse

void TTaskTreePane::ExpandAll(bool expand) {
  // Expansion is kept in the model; the view only follows it, so each of these commands changes
  // the model first and syncs once at the end.
  m_model->SetAllExpanded(expand);
  m_view->SyncExpansion();
}

void TTaskTreePane::ExpandSelected() {
  std::vector<TNodeId> selected;
  Selected(selected);
  for (const TNodeId node : selected) {
    for (const TNodeId below : m_model->Subtree(node)) {
      if (m_model->HasChildNodes(below)) m_model->SetExpanded(below, true);
    }
  }
  m_view->SyncExpansion();
}

// An open task with children is closed together with everything below it. A leaf or an already
// closed task closes its parent instead and passes the selection up, so repeating the command
// climbs one level at a time. At the top level the task just stays selected.
void TTaskTreePane::CollapseSelected() {
  std::vector<TNodeId> selected;
  Selected(selected);
  std::vector<TNodeId> select;
  for (const TNodeId node : selected) {
    if (m_model->HasChildNodes(node) && m_model->IsExpanded(node)) {
      for (const TNodeId below : m_model->Subtree(node)) m_model->SetExpanded(below, false);
      select.push_back(node);
    } else if (!m_model->IsTopLevel(node)) {
      const TNodeId parent = m_model->ParentNode(node);
      m_model->SetExpanded(parent, false);
      // Two selected leaves of one parent put that parent in the list twice.
      select.push_back(parent);
    } else {
      select.push_back(node);
    }
  }
  m_view->SyncExpansion();
  m_view->SelectNodes(select);
}

// --- Views and order

void TTaskTreePane::SwitchFlatView() {
  const bool flat = AFlatView->isChecked();
  Values().SetValue(QStringLiteral("FlatView"), flat);
  // The path column appears only in the flat view, where the nesting no longer shows where a task
  // belongs.
  m_view->setColumnHidden(kColPath, !flat);
  m_model->SetFlatView(flat);
  m_view->SyncExpansion();
  UpdateActionStates();
}

void TTaskTreePane::SwitchHideCompleted() {
  Values().SetValue(QStringLiteral("HideCompleted"), AHideCompleted->isChecked());
  m_model->SetHideCompleted(AHideCompleted->isChecked());
  m_view->SyncExpansion();
  if (Hooks.TasksChanged) Hooks.TasksChanged();
  UpdateActionStates();
}

void TTaskTreePane::SwitchManualSorting() {
  ApplyManualSorting();
}

void TTaskTreePane::SwitchCompletedAtTheEnd() {
  Values().SetValue(QStringLiteral("CompletedAtTheEnd"), ACompletedAtTheEnd->isChecked());
  SortTaskTree();
}

void TTaskTreePane::SetSecondarySort(int column) {
  Values().SetValue(QStringLiteral("SecSortCol"), column);
  // Exactly the entry whose data equals the column is ticked, so the entries behave like a radio
  // group.
  for (QAction* action : SecSortActions) action->setChecked(action->data().toInt() == column);
  SortTaskTree();
}

void TTaskTreePane::SwitchSecondaryReverse() {
  Values().SetValue(QStringLiteral("SecSortDesc"), ASecSortReverse->isChecked());
  SortTaskTree();
}

void TTaskTreePane::HeaderClick(int column) {
  if (!IsValidTaskColumn(column) || column == kColRowNumber) return;
  const std::vector<TNodeId> selected = m_view->SelectedNodes();
  const TNodeId current = m_view->CurrentNode();
  // Clicking the current sort column reverses it; a different column starts ascending. With column
  // 3 ascending, a click on 3 makes it descending, and a click on 5 then gives 5 ascending. While
  // manual sorting is on, a click on the stored column also starts ascending, since that order was
  // not on show.
  if (Values().GetInt(QStringLiteral("SortCol"), 1) == column && !AManualSorting->isChecked()) {
    Values().SetValue(QStringLiteral("SortDesc"), !Values().GetBool(QStringLiteral("SortDesc")));
  } else {
    Values().SetValue(QStringLiteral("SortCol"), column);
    Values().SetValue(QStringLiteral("SortDesc"), false);
  }
  // Sorting by a column and manual order exclude each other, so a header click ends manual sorting
  // before the order is applied.
  AManualSorting->setChecked(false);
  ApplyManualSorting();
  // The sort keeps the selection and the focused task.
  if (!selected.empty()) {
    std::vector<TNodeId> reselect = selected;
    if (current != kNoNode) {
      // The focused task is moved to the front of the list: with 4, 7 and 9 selected and 7
      // focused, the nodes are selected as 7, 4, 9.
      std::erase(reselect, current);
      reselect.insert(reselect.begin(), current);
    }
    m_view->selectionModel()->clearSelection();
    m_view->SelectNodes(reselect);
  }
}

// --- Moves

void TTaskTreePane::MoveUpDown(bool up) {
  std::vector<TNodeId> selected;
  Selected(selected);
  if (selected.empty()) return;
  // Moving by hand has an effect only in manual order, since a column sort would put the tasks
  // straight back. The user is asked before the switch, and a refusal leaves both the order and
  // the tasks alone.
  if (!AManualSorting->isChecked()) {
    if (!AskYes(390)) return;
    AManualSorting->setChecked(true);
    ApplyManualSorting();
  }
  Run([&] { MoveTasksUpDown(*m_model, selected, up); });
  FinishMove(selected);
}

void TTaskTreePane::MoveLevelDown() {
  // The shortcut can arrive while another widget or the cell editor has the focus; the key then
  // belongs there and is passed on.
  if (!TreeHasFocus()) {
    PassKeyToFocus(Qt::Key_Right);
    return;
  }
  std::vector<TNodeId> selected;
  Selected(selected);
  if (!CanMoveLevelDown(*m_model, selected)) return;
  Run([&] { MoveTasksLevelDown(*m_model, selected); });
  FinishMove(selected);
}

void TTaskTreePane::MoveToParent() {
  if (!TreeHasFocus()) {
    PassKeyToFocus(Qt::Key_Left);
    return;
  }
  std::vector<TNodeId> selected;
  Selected(selected);
  if (!CanMoveToParent(*m_model, selected)) return;
  std::vector<TNodeId> moved;
  Run([&] { moved = MoveTasksToParent(*m_model, selected); });
  // The list is empty when nothing moved or the command failed, and the earlier selection is then
  // kept.
  FinishMove(moved.empty() ? selected : moved);
}

void TTaskTreePane::Duplicate() {
  std::vector<TNodeId> selected;
  Selected(selected);
  if (selected.empty()) return;
  std::vector<TNodeId> copies;
  Run([&] { copies = DuplicateTasks(*m_model, selected); });
  FinishMove(copies);
}

void TTaskTreePane::CutOrCopy(bool cut) {
  std::vector<TNodeId> selected;
  Selected(selected);
  if (selected.empty()) return;
  // A selected task's own subtasks go with it, so only the topmost selected nodes are named.
  // Cutting merely sets a mark in the data: the tasks stay in the tree until they are pasted.
  PutOnClipboard(m_model->MimeDataOfNodes(TopSelectedNodes(*m_model, selected), cut));
  UpdateActionStates();
}

void TTaskTreePane::PutOnClipboard(QMimeData* data) {
  // Remembered before the clipboard is set, so that code reacting to the clipboard's change
  // already compares with the new data. The clipboard takes ownership; this pointer only serves to
  // recognise the pane's own data.
  m_clipboardData = data;
  QApplication::clipboard()->setMimeData(data);
}

// Only tasks of this very run can be pasted, and only this pane puts them on
// the clipboard: anything else is never asked for its formats. Asking another
// program is a round trip that waits on it (seconds when it is busy), and the
// enabled states are updated on every change of selection.
std::optional<TTaskTransfer> TTaskTreePane::ClipboardTransfer() const {
  if (m_model->List() == nullptr || m_clipboardData.isNull() ||
      QApplication::clipboard()->mimeData() != m_clipboardData.data()) {
    return std::nullopt;
  }
  return OwnTaskTransfer(m_clipboardData.data(), m_model->Instance(), m_model->DataFile());
}

void TTaskTreePane::Paste() {
  const std::optional<TTaskTransfer> transfer = ClipboardTransfer();
  if (!transfer) return;
  const TNodeId focused = m_view->CurrentNode();
  // Checked again here although the action is normally disabled, because the clipboard or the
  // focused node may have changed since the last update.
  if (!CanPasteAt(*m_model, transfer->IDs, transfer->Cut, focused)) return;
  Run([&] {
    if (transfer->Cut) {
      const TMoveOutcome outcome = PasteMoves(*m_model, transfer->IDs, focused);
      // Cut tasks move once; the clipboard keeps them as a copy afterwards.
      TTaskTransfer copy = *transfer;
      copy.Cut = false;
      auto* data = new QMimeData;
      data->setData(kTaskMimeType, EncodeTaskTransfer(copy));
      // Replaces the data the transfer was read from; the transfer holds its own IDs, so the steps
      // below can still use it.
      PutOnClipboard(data);
      FinishMove(outcome.Moved);
      // Some tasks may have moved while others failed, so the moved ones are selected first and
      // the failures are named after that.
      if (!outcome.FailedTasks.isEmpty()) ReportFailedMoves(outcome.FailedTasks);
    } else {
      FinishMove(PasteCopies(*m_model, transfer->IDs, focused));
    }
  });
}

// --- Cell edits

void TTaskTreePane::CommitCell(TNodeId edited, int column, const QString& text) {
  // The node may have left the tree while its editor was open; the typed text is then dropped.
  if (!m_model->IsNode(edited)) return;
  std::vector<TNodeId> selected;
  Selected(selected);
  // An edit in a row outside the selection concerns that row alone and leaves the selected tasks
  // out of it.
  if (std::find(selected.begin(), selected.end(), edited) == selected.end()) selected = {edited};
  // The question is passed as a callback, so CommitTargets decides whether it is needed at all.
  // Closing the box counts as Cancel, and an empty result abandons the edit.
  const std::vector<TNodeId> targets = CommitTargets(edited, selected, column, [] {
    switch (MessageDlg(TaskTreeTexts().Text(190), TMsgDlgType::mtConfirmation,
                       TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo | TMsgDlgBtn::mbCancel)) {
      case mrYes:
        return TApplyAnswer::Yes;
      case mrNo:
        return TApplyAnswer::No;
      default:
        return TApplyAnswer::Cancel;
    }
  });
  if (targets.empty()) return;
  // A category or assignee typed here that does not exist yet is asked
  // about, as in the item dialog; with no question it would be dropped.
  TNameQuestionWhile askAboutNewNames;
  Run([&] { CommitCellText(*m_model, targets, column, text); });
  if (Hooks.TasksChanged) Hooks.TasksChanged();
  if (m_view->isVisible()) m_view->setFocus();
}

void TTaskTreePane::PickNames(int column) {
  const TNodeId focused = m_view->CurrentNode();
  TAppointment* task = m_model->NodeItem(focused);
  if (task == nullptr) return;
  const bool categories = column == kColCategories;
  const TItemPickers& pickers = ItemPickers();
  const auto& pick = categories ? pickers.PickCategories : pickers.PickAssignees;
  // The picker writes the choice into the focused task itself, in memory; that task is then the
  // pattern for the others.
  if (!pick || !pick(*task, true)) return;
  std::vector<TNodeId> selected;
  Selected(selected);
  std::vector<TNodeId> targets{focused};
  if (selected.size() > 1) {
    switch (MessageDlg(TaskTreeTexts().Text(190), TMsgDlgType::mtConfirmation,
                       TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo | TMsgDlgBtn::mbCancel)) {
      case mrYes:
        targets = selected;
        break;
      case mrNo:
        break;
      default:
        // Cancel must undo what the picker has already put into the task, so the task is read back
        // from the store and its row redrawn.
        Run([&] { task->List()->Store().ReloadTask(*task); });
        m_model->NodeChanged(focused);
        return;
    }
  }
  Run([&] {
    TTaskTreeModel::TChange change(*m_model);
    for (const TNodeId target : targets) {
      TAppointment& item = *m_model->NodeItem(target);
      // The focused task already has the picked names; the others take over its whole ID list, and
      // each target is then saved.
      if (&item != task) {
        if (categories) {
          item.SetCategoryIDs(task->CategoryIDs());
        } else {
          item.SetAssigneeIDs(task->AssigneeIDs());
        }
      }
      SaveTouchedNode(*m_model, target);
    }
  });
  if (Hooks.TasksChanged) Hooks.TasksChanged();
}

// --- Enabled states

void TTaskTreePane::UpdateActionStates() {
  std::vector<TNodeId> selected;
  Selected(selected);
  const bool loaded = m_model->List() != nullptr;
  const bool one = selected.size() == 1;
  const bool some = !selected.empty();
  // Set only when exactly one task is selected, so the null checks below also disable the
  // single-task actions for an empty or multiple selection.
  TAppointment* task = one ? m_model->NodeItem(selected.front()) : nullptr;
  ANewTask->setEnabled(loaded);
  for (QAction* action : {ANewSubtask, AEditTask, AScheduleTo}) action->setEnabled(one);
  for (QAction* action : {ADeleteTask, APriorityInc, APriorityDec, AMakeCopyTodo, ACut, ACopy, AExpandSelected,
                          ACollapseSelected, A100, A80, A50, A20, A0}) {
    action->setEnabled(some);
  }
  const std::optional<TTaskTransfer> transfer = ClipboardTransfer();
  APaste->setEnabled(transfer.has_value() &&
                     CanPasteAt(*m_model, transfer->IDs, transfer->Cut, m_view->CurrentNode()));
  AGoToLinkedApp->setEnabled(task != nullptr && task->IsScheduled());
  // At 0 percent only the increase is offered, at 100 only the decrease, and in between both.
  AIncCompl->setEnabled(task != nullptr && task->GetCompleted() < 100);
  ADecCompl->setEnabled(task != nullptr && task->GetCompleted() >= 1);
  ATaskUp->setEnabled(CanMoveUp(*m_model, selected));
  ATaskDown->setEnabled(CanMoveDown(*m_model, selected));
  ATaskToParent->setEnabled(CanMoveToParent(*m_model, selected));
  ATaskLevelDown->setEnabled(CanMoveLevelDown(*m_model, selected));
}

}  // namespace zelvane
