// The schedule pane as a drop target: tasks dragged onto a planner cell,
// the day planner's header or a day of the calendar are scheduled there;
// holding a drag over a calendar day shows that day.
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QSplitter>
#include <QTimer>
#include <cmath>

#include "data/items/appointment.h"
#include "data/items/appointment_list.h"
#include "data/items/item_store.h"
#include "data/schedule/schedule_drop.h"
#include "data/settings/program_settings.h"
#include "ui/controls/ner_calendar.h"
#include "ui/controls/planner_view.h"
#include "ui/dialogs/message_win.h"
#include "ui/main/schedule_pane.h"

namespace zelvane {

namespace {

constexpr int kCalendarHoverMs = 500;
// A planner item on its way out of the planner. The drag names it only
// within this pane (the item itself is kept in the pane), so no other
// program can move an item by sending this format.
const QString kScheduledItemMimeType = QStringLiteral("application/x-zelvane-scheduled-item");

}  // namespace

void TSchedulePane::StartItemDrag(int index) {
  if (index < 0 || index >= static_cast<int>(Planner->Items().size())) return;
  m_draggedItem = Planner->Items()[index];
  auto* data = new QMimeData;
  data->setData(kScheduledItemMimeType, QByteArray::number(m_draggedItem->ID));
  data->setText(m_draggedItem->Caption);
  QDrag drag(Planner);
  drag.setMimeData(data);
  if (ExecItemDrag) ExecItemDrag(drag);
  else drag.exec(Qt::MoveAction);
  // Consumed by a drop, or dropped nowhere.
  m_draggedItem.reset();
  m_calendarHoverTimer->stop();
  m_calendarHoverDay = QDate();
}

// The dragged planner item over the calendar, the day header or a cell.
bool TSchedulePane::HandleItemDrag(QObject* watched, QDropEvent& drag) {
  const bool drop = drag.type() == QEvent::Drop;
  const QPoint point = drag.position().toPoint();
  const TScheduleItem item = *m_draggedItem;
  const double length = item.End - item.Start;
  const double timeOfDay = item.Start - std::floor(item.Start);
  auto accept = [&drag] {
    drag.setDropAction(Qt::MoveAction);
    drag.accept();
    return true;
  };
  if (watched == Planner) {
    const bool dayViews = m_view == TScheduleView::OneDay || m_view == TScheduleView::CustomDays;
    const double headerDay = Planner->HeaderDayAt(point);
    const double moment = Planner->MomentAt(point);
    if (headerDay == 0 && moment == 0) {
      drag.ignore();
      return true;
    }
    if (!drop) return accept();
    m_draggedItem.reset();
    if (headerDay != 0 || (dayViews && Planner->InAllDayBand(point))) {
      // Into the all-day band of that day, its days kept.
      const double day = headerDay != 0 ? headerDay : std::floor(moment);
      const double days = std::max(1.0, std::ceil(item.End - 1e-9) - std::floor(item.Start));
      MoveScheduledItem(item, day, day + days, true, true);
    } else {
      // Day views: the cell's time; week and month: the day's begin.
      const double start = dayViews ? moment : std::floor(moment) + GetDayBeginTime();
      MoveScheduledItem(item, start, start + (item.InHeader ? Planner->TimeResolution() / 1440.0 : length), false, true);
    }
    return accept();
  }
  // The calendar: holding it over a day shows that day; a drop moves the
  // item to that day at its own time. An occurrence keeps its series' day.
  QDate day;
  if (!NerCalendar1->DateAtPos(point, day)) {
    m_calendarHoverTimer->stop();
    m_calendarHoverDay = QDate();
    drag.ignore();
    return true;
  }
  if (!drop) {
    if (day != m_calendarHoverDay) {
      m_calendarHoverTimer->stop();
      m_calendarHoverDay = day;
      m_calendarHoverTimer->start();
    }
    return accept();
  }
  m_calendarHoverTimer->stop();
  m_calendarHoverDay = QDate();
  m_draggedItem.reset();
  if (item.Occurrence) {
    drag.ignore();
    return true;
  }
  const double start = DateToSerial(day) + timeOfDay;
  MoveScheduledItem(item, start, start + length, item.InHeader, false);
  return accept();
}

void TSchedulePane::InstallDropTargets() {
  m_calendarHoverTimer = new QTimer(this);
  m_calendarHoverTimer->setObjectName(QStringLiteral("NerCalDragTimer"));
  m_calendarHoverTimer->setSingleShot(true);
  m_calendarHoverTimer->setInterval(kCalendarHoverMs);
  // A drag resting on one calendar day for the interval shows that day:
  // moving to another day restarts the timer, leaving the days clears it.
  connect(m_calendarHoverTimer, &QTimer::timeout, this, [this] {
    if (m_calendarHoverDay.isValid()) GoToDate(m_calendarHoverDay);
  });
  Planner->setAcceptDrops(true);
  NerCalendar1->setAcceptDrops(true);
  Planner->installEventFilter(this);
  NerCalendar1->installEventFilter(this);
}

double TSchedulePane::GetDayEndTime() {
  return Settings().Values().GetInt(QStringLiteral("EndTime"), 48) / 48.0;
}

std::vector<TAppointment*> TSchedulePane::TasksOf(const QMimeData* data) const {
  if (data == nullptr || !DroppedTasks) return {};
  return DroppedTasks(*data);
}

bool TSchedulePane::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched == static_cast<QObject*>(m_splitter)) {
    if (type == QEvent::Resize) ApplyCalendarSize();
    return QWidget::eventFilter(watched, event);
  }
  if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop &&
      type != QEvent::DragLeave)
    return QWidget::eventFilter(watched, event);
  if (type == QEvent::DragLeave) {
    if (watched == NerCalendar1) {
      m_calendarHoverTimer->stop();
      m_calendarHoverDay = QDate();
    }
    return false;
  }
  auto* drag = static_cast<QDropEvent*>(event);
  if (m_draggedItem && drag->mimeData() != nullptr && drag->mimeData()->hasFormat(kScheduledItemMimeType) &&
      (watched == Planner || watched == NerCalendar1))
    return HandleItemDrag(watched, *drag);
  const std::vector<TAppointment*> tasks = TasksOf(drag->mimeData());
  const QPoint point = drag->position().toPoint();
  if (tasks.empty()) {
    drag->ignore();
    return true;
  }
  if (watched == Planner) {
    const double headerDay = Planner->HeaderDayAt(point);
    const double moment = Planner->MomentAt(point);
    if (headerDay == 0 && moment == 0) {
      drag->ignore();
      return true;
    }
    drag->setDropAction(Qt::CopyAction);
    drag->accept();
    if (type == QEvent::Drop) {
      if (headerDay != 0) {
        ScheduleTasksWholeDay(tasks, headerDay);
      } else {
        const bool timed = (m_view == TScheduleView::OneDay || m_view == TScheduleView::CustomDays) &&
                           !Planner->InAllDayBand(point);
        ScheduleTasks(tasks, timed ? moment : std::floor(moment) + GetDayBeginTime());
      }
    }
    return true;
  }
  if (watched == NerCalendar1) {
    QDate day;
    const bool onDay = NerCalendar1->DateAtPos(point, day);
    if (type != QEvent::Drop) {
      if (!onDay) {
        m_calendarHoverDay = QDate();
        m_calendarHoverTimer->stop();
        drag->ignore();
        return true;
      }
      if (day != m_calendarHoverDay) {
        m_calendarHoverTimer->stop();
        m_calendarHoverDay = day;
        m_calendarHoverTimer->start();
      }
      drag->setDropAction(Qt::CopyAction);
      drag->accept();
      return true;
    }
    m_calendarHoverTimer->stop();
    m_calendarHoverDay = QDate();
    if (!onDay) {
      drag->ignore();
      return true;
    }
    drag->setDropAction(Qt::CopyAction);
    drag->accept();
    ScheduleTasks(tasks, CalendarDropMoment(DateToSerial(day),
                                            Settings().Values().GetInt(QStringLiteral("WorkBeginTime"), 18)));
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

std::vector<TAppointment*> TSchedulePane::ScheduleTasks(const std::vector<TAppointment*>& tasks, double moment) {
  std::vector<TAppointment*> made;
  try {
    m_appointments.Store().AsOne([&] {
      double at = moment;
      for (TAppointment* task : tasks) {
        TAppointment* item = task->CreateScheduledItem(at);
        m_appointments.Store().SaveTask(*task);
        made.push_back(item);
        at = NextDropMoment(at, static_cast<double>(item->Duration) / 1440, GetDayBeginTime(), GetDayEndTime());
      }
    });
  } catch (const std::exception& error) {
    ShowExceptionMessage(error);
  }
  AfterTasksScheduled(made);
  return made;
}

std::vector<TAppointment*> TSchedulePane::ScheduleTasksWholeDay(const std::vector<TAppointment*>& tasks,
                                                                double day) {
  std::vector<TAppointment*> made;
  try {
    m_appointments.Store().AsOne([&] {
      for (TAppointment* task : tasks) {
        TAppointment* item = task->CreateScheduledItem(std::floor(day));
        item->WholeDay = true;
        m_appointments.Store().SaveScheduled(*item);
        m_appointments.Store().SaveTask(*task);
        made.push_back(item);
      }
    });
  } catch (const std::exception& error) {
    ShowExceptionMessage(error);
  }
  AfterTasksScheduled(made);
  return made;
}

void TSchedulePane::AfterTasksScheduled(const std::vector<TAppointment*>& made) {
  if (made.empty()) return;
  if (TasksScheduled) TasksScheduled(made);
  AfterChange();
}

}  // namespace zelvane
