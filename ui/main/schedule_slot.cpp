// The main window's schedule slot: the calendar and planners as the slot
// holds them, and the window's schedule steps (set-up, look, requery,
// filtering) that the creation, ApplySettings and the data module call.
#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QSplitter>

#include "data/dm/data_module.h"
#include "ui/main/main_window.h"
#include "ui/main/pane_slots.h"
#include "data/shared/date_serial.h"
#include "data/task_tree/task_mime.h"
#include "ui/controls/ner_calendar.h"
#include "ui/main/notes_pane.h"
#include "ui/main/schedule_pane.h"
#include "ui/controls/planner_view.h"
#include "data/items/appointment.h"
#include "data/settings/program_settings.h"
#include "ui/main/task_tree/task_tree_pane.h"

namespace zelvane {

namespace {

class TScheduleSlotPane final : public TMainPane {
 public:
  TScheduleSlotPane(QMainWindow& window, TAppointmentList& appointments)
      : m_pane(new TSchedulePane(window, appointments)) {}
  ~TScheduleSlotPane() override { delete m_pane.data(); }
  TSchedulePane& Pane() { return *m_pane; }
  QWidget& Widget() override { return *m_pane; }
  void DataFileClosing() override { m_pane->DataFileClosing(); }
  void DataFileLoaded() override { m_pane->DataFileLoaded(); }
  // The view settings are stored as they change (view actions, days, calendar).

 private:
  QPointer<TSchedulePane> m_pane;  // its slot's panel may go first
};

}  // namespace

void TfrmZLVMain::MakeSchedulePane() {
  auto slot = std::make_unique<TScheduleSlotPane>(*this, m_lists.Appointments);
  m_schedulePane = &slot->Pane();
  m_panes->SetPane(TPaneKind::Schedule, std::move(slot));
  // The planners need height more than the contact cards below them.
  QWidget& scheduleSlot = m_panes->Slot(TPaneKind::Schedule);
  if (auto* column = qobject_cast<QSplitter*>(scheduleSlot.parentWidget())) {
    column->setStretchFactor(column->indexOf(&scheduleSlot), 3);
  }
  TSchedulePane& schedule = *m_schedulePane;
  // After every change made in the pane the reminders and counts follow.
  connect(&schedule, &TSchedulePane::ScheduleChanged, this, [this] {
    RebuildAlarmQueue();
    UpdateStatusBar();
  });
  // The notes pane follows the planner's selection as it follows the tree's
  // while "UseForTaskNotes" is on; with nothing selected a scheduled item
  // shown there gives way to the pane's own note.
  connect(schedule.Planner, &TPlannerView::SelectionChanged, this, [this] {
    if (m_notesPane == nullptr || !RC.Values().GetBool(QStringLiteral("UseForTaskNotes")) || !NotesMemoCanFocus())
      return;
    TAppointment* selected = m_schedulePane->GetSelectedScheduledItem();
    TAppointment* shown = m_notesPane->ShownItem();
    if (selected == nullptr) {
      if (shown != nullptr && !shown->IsATask) m_notesPane->ShowNothing();
      return;
    }
    if (shown != selected) m_notesPane->ShowItem(selected);
  });
  schedule.ItemLeaving = [this](TAppointment& item) {
    if (m_notesPane != nullptr && m_notesPane->ShownItem() == &item) m_notesPane->ClearShownObject();
  };
  // The menu's keys reach the window wherever the focus is.
  for (QAction* action : schedule.ScheduleMenu->actions()) {
    if (action->shortcutContext() == Qt::WindowShortcut) addAction(action);
  }
}

void TfrmZLVMain::ApplyScheduleSetup() { m_schedulePane->ApplySetup(); }

void TfrmZLVMain::ApplyScheduleLook() { m_schedulePane->ApplyLook(); }

void TfrmZLVMain::RequerySchedule() { m_schedulePane->RequerySchedule(); }

void TfrmZLVMain::FilterScheduleItems() { m_schedulePane->FilterScheduleItems(); }

// What the to-do pane, the tray and the reminder pop-up ask of the schedule.
void TfrmZLVMain::GoToScheduledItem(TAppointment& item) { m_schedulePane->GoToScheduledItem(item); }

double TfrmZLVMain::CalendarSelectedDay() const {
  return DateTimeToSerial(m_schedulePane->NerCalendar1->Date().startOfDay());
}

void TfrmZLVMain::ExecuteNewScheduledItem() { m_schedulePane->NewScheduledItem(); }

// Tasks dragged from the tree carry their IDs in the tree's own format, good
// only within this instance and data file.
void TfrmZLVMain::ConnectScheduleToTaskTree() {
  m_schedulePane->DroppedTasks = [this](const QMimeData& data) {
    std::vector<TAppointment*> tasks;
    if (m_taskTree == nullptr) return tasks;
    const auto transfer = OwnTaskTransfer(&data, m_taskTree->Model().Instance(), m_taskTree->Model().DataFile());
    if (!transfer) return tasks;
    for (std::int32_t id : transfer->IDs)
      if (TAppointment* task = m_lists.Appointments.FindByID(id); task != nullptr && task->IsATask)
        tasks.push_back(task);
    return tasks;
  };
  m_schedulePane->TasksScheduled = [this](const std::vector<TAppointment*>&) { RebuildTaskTree(); };
}

}  // namespace zelvane
