// ui/main/schedule_pane.h
// TSchedulePane: the main window's schedule pane and its commands.
//
// Parts: the month calendar NerCalendar1 beside or above (the setting
// "CalendarLayout") a planner (TPlannerView, ui/controls/planner_view.h) that
// shows one day, a custom number of days (SpinEdit1, "NrOfDays"), a week or
// a month (the radio actions AOneDay, ACustomDays, AWeek, AMonth;
// "CalView"). The calendar's selection sets the period; stepping the view
// moves the calendar's selection back. Bold calendar days are the days with
// a scheduled item (occurrences included), looked up in a day set built once per requery and per months shown. "ShowCalendar" hides the calendar.
// The planner shows the window's Appointments (CollectScheduleItems, every
// occurrence of a recurring item in the period); RequerySchedule rebuilds
// it (under an override cursor restored by a guard) and narrows the data
// module's Q_App to the period shown.
// Commands (menu "ScheduleMenu" of the window's menu bar, and the planner's
// context menu): ANewApp (Ctrl+S; Insert and Enter on an empty selection, a
// letter typed into the day planner, a double click on empty cells),
// AEditApp (Ctrl+R; Enter, double click on an item), ADeleteApp (Delete:
// the questions, one occurrence as an exclusion or the whole series),
// AMakeCopySch (Ctrl+I). Moving or resizing an item with the mouse writes it
// at once; an occurrence keeps its series' start day and changes only the
// time of day. Balloons show the item's title and text as plain text.
// Every change is saved to the data file at once and the calendar repaints.
// Ownership: a child of the window, whose Appointments it reads in place.
// Threads: user-interface thread only.
#pragma once

#include <QDate>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "data/schedule/schedule_items.h"
#include "data/schedule/schedule_period.h"
#include "data/shared/day_set.h"

class QAction;
class QActionGroup;
class QLabel;
class QMainWindow;
class QDrag;
class QDropEvent;
class QMimeData;
class QTimer;
class QMenu;
class QSpinBox;
class QSplitter;

namespace zelvane {

class TAppointment;
class TAppointmentList;
class TFilterState;
class TNerCalendar;
class TPlannerView;

class TSchedulePane : public QWidget {
  Q_OBJECT

 public:
  TSchedulePane(QMainWindow& window, TAppointmentList& appointments);

  TNerCalendar* NerCalendar1;
  TPlannerView* Planner;
  QSpinBox* SpinEdit1;
  QAction* AOneDay;
  QAction* ACustomDays;
  QAction* AWeek;
  QAction* AMonth;
  QAction* AGoToToday;
  QAction* AShowCalendar;
  QAction* ANewApp;
  QAction* AEditApp;
  QAction* ADeleteApp;
  QAction* AMakeCopySch;
  QMenu* ScheduleMenu;

  // 1 one day, 2 custom days, 3 week, 4 month; others show one day.
  void SetScheduleView(int view);
  TScheduleView CurrentView() const { return m_view; }
  TSchedulePeriod CurrentPeriod() const;
  // The calendar's date drives the period.
  void GoToDate(const QDate& date);
  void RequerySchedule();
  TAppointment* GetSelectedScheduledItem() const;
  const TScheduleItem* GetSelectedPlannerItem() const;
  bool GoToScheduledItem(TAppointment& item);
  // "BeginTime" as a fraction of a day.
  static double GetDayBeginTime();
  void ApplyCalendarLayout();
  // The settings of the views ("CalView", "NrOfDays", "ShowCalendar",
  // "CalendarLayout", "CalendarSize") and of the planners' look
  // ("TimeResolution", break and day-begin times, "StartingDayOfWeek").
  void ApplySetup();
  void ApplyLook();
  // The active filter (the filter pane's state; none: every item shows).
  // While its Apply to Schedule is on, the planners show only the items
  // that pass it, and new items take its category and assignee.
  TFilterState* Filter = nullptr;
  void FilterScheduleItems();
  // The window's item list is about to be emptied / holds a file's items.
  void DataFileClosing();
  void DataFileLoaded();
  void UpdateActionStates();

  // The start and end a new item gets from the selection of the view.
  std::pair<double, double> NewItemSpan() const;

  // The commands, callable without their actions.
  void NewScheduledItem(QChar firstChar = QChar());
  void EditScheduledItem();
  void DeleteScheduledItem();
  void DuplicateScheduledItem();
  // Tasks dropped on the schedule: each gets a scheduled item linked both
  // ways, the first at `moment`, the next where the one before ends (moving
  // on to the next day's begin past "EndTime"); or whole-day items on `day`
  // (a drop on the day header). Returns the new items.
  std::vector<TAppointment*> ScheduleTasks(const std::vector<TAppointment*>& tasks, double moment);
  std::vector<TAppointment*> ScheduleTasksWholeDay(const std::vector<TAppointment*>& tasks, double day);
  // The tasks a drag carries, in the tree's order (the window reads its task
  // format); none: the drag is refused.
  std::function<std::vector<TAppointment*>(const QMimeData&)> DroppedTasks;
  // After tasks got their items (the window refreshes their tree rows).
  std::function<void(const std::vector<TAppointment*>&)> TasksScheduled;
  // Runs a drag of a planner item out of the planner (tests drive it).
  std::function<Qt::DropAction(QDrag&)> ExecItemDrag;
  // The item about to be deleted (the notes pane lets go of it).
  std::function<void(TAppointment&)> ItemLeaving;
  // "EndTime" as a fraction of a day.
  static double GetDayEndTime();
  // The completion box of the planner's item `index` clicked.
  void ToggleCompletion(int index);

 signals:
  // After every change of scheduled items made here (the window's counts).
  void ScheduleChanged();

 private:
  void MakeActions(QMainWindow& window);
  void AddToolButton(QAction* action);
  void InstallDropTargets();
  void ApplyCalendarSize();
  std::vector<TAppointment*> TasksOf(const QMimeData* data) const;
  void AfterTasksScheduled(const std::vector<TAppointment*>& made);
  bool eventFilter(QObject* watched, QEvent* event) override;
  void CalendarChanged();
  void StepPeriod(int direction);
  void UpdatePlannerHeaders();
  void ApplyPlannerSettings();
  void MoveItem(int index, double newStart, double newEnd, bool wholeDay);
  // Writes a shown item (or its series) at a new place: its day (not for an
  // occurrence), and with `timeToo` its whole-day flag, time and length.
  void MoveScheduledItem(const TScheduleItem& shown, double newStart, double newEnd, bool wholeDay, bool timeToo);
  // A planner item dragged out of the planner: a drag of the item format
  // that the calendar, the day header and the planner's cells take.
  void StartItemDrag(int index);
  bool HandleItemDrag(QObject* target, QDropEvent& drag);
  void SaveItem(TAppointment& item);
  void AfterChange();
  bool IsBoldDay(const QDate& date);

  QMainWindow& m_window;
  TAppointmentList& m_appointments;
  QWidget* m_toolBar;
  QLabel* m_daysLabel;
  QSplitter* m_splitter;
  QActionGroup* m_viewGroup;
  TScheduleView m_view = TScheduleView::OneDay;
  bool m_syncing = false;
  // Days drawn bold in the calendar, for the months it shows.
  TDaySet m_boldDays;
  QDate m_boldFirst;
  int m_boldMonths = 0;
  bool m_boldDaysValid = false;
  bool m_loaded = false;  // the list holds a data file's items
  bool m_requerying = false;
  int m_calendarSize = 0;  // what the calendar keeps along the splitter
  // The calendar day a drag rests on, and the timer that shows it.
  QTimer* m_calendarHoverTimer = nullptr;
  QDate m_calendarHoverDay;
  // The planner item being dragged out of the planner (DraggedItem).
  std::optional<TScheduleItem> m_draggedItem;
};

}  // namespace zelvane
