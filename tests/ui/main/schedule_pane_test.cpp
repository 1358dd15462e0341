// The schedule pane of the real main window on a data file the program made,
// used as a person uses it: views switched and stepped with the calendar in
// step, items dragged and resized, a letter typed into the day planner, one
// occurrence and then a whole series deleted, each change read back from the
// file after a reload; on a real display, each view as a screenshot.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <cmath>
#include <memory>

#include "data/dm/data_module.h"
#include "data/filters/filter_fields.h"
#include "data/filters/filter_state.h"
#include "data/shared/clock.h"
#include "data/dm/data_module_host.h"
#include "data/items/appointment.h"
#include "data/items/appointment_list.h"
#include "data/items/item_store.h"
#include "data/settings/program_settings.h"
#include "data/shared/date_captions.h"
#include "data/shared/folders.h"
#include "engine/sql/components/database.h"
#include "engine/sql/components/query.h"
#include "engine/sql/components/session_list.h"
#include "platform/date_time.h"
#include "tests/data/scoped_time_zone.h"
#include "tests/ui/controls/calendar_points.h"
#include "tests/ui/controls/modal_script.h"
#include "tests/ui/controls/on_screen.h"
#include "tests/ui/controls/qt_test_app.h"
#include "tests/ui/controls/screenshot.h"
#include "tests/ui/main/contact_notes_world.h"
#include "ui/controls/ner_calendar.h"
#include "ui/controls/planner_overflow_list.h"
#include "ui/controls/planner_view.h"
#include "ui/controls/themed_edit.h"
#include "ui/dialogs/app_properties.h"
#include "ui/main/main_window.h"
#include "ui/main/notes_pane.h"
#include "ui/main/schedule_pane.h"
#include "data/items/item_text.h"

namespace zelvane {
namespace {

constexpr double kHour = 1.0 / 24;

// The window in a folder of its own over a new data file (shown, as the
// panes' world opens it); items are added through the window's own list and
// saved into the file. The contacts leave the schedule's column, as in the
// program's default layout: in a quarter under the toolbars and above the
// contacts, the day planner would show only a few hours.
class ScheduleWorld : public test::TContactNotesWorld {
 public:
  ScheduleWorld() {
    window->resize(1300, 720);
    window->RC.Values().SetValue(QStringLiteral("BottomRightContent"), 0);
    window->ArrangePanes(0, true);
    pane = &window->SchedulePane();
  }

  TAppointment* Add(const QString& description, double day, double time, int minutes, const QString& rule = {},
                    bool wholeDay = false) {
    TAppointmentList& list = window->Appointments();
    auto* item = new TAppointment(&list);
    item->IsATask = false;
    item->Description = description;
    item->BeginDate = day;
    item->Time = time;
    item->WholeDay = wholeDay;
    item->SetDuration(minutes);
    item->SetRecurringString(rule);
    list.Store().SaveScheduled(*item);
    list.Add(item);
    pane->RequerySchedule();
    return item;
  }

  // The file read again: the lists reload from the task query.
  void Reload() { DM->Q_Task->Refresh(); }

  TSchedulePane* pane = nullptr;
};

QDate Day10() { return QDate(2026, 3, 10); }  // a Tuesday
double Serial(const QDate& date) { return DateToSerial(date); }

void Send(QWidget& widget, QEvent::Type type, const QPoint& point, Qt::MouseButtons buttons) {
  QMouseEvent event(type, QPointF(point), widget.mapToGlobal(QPointF(point)), Qt::LeftButton, buttons,
                    Qt::NoModifier);
  QApplication::sendEvent(&widget, &event);
}

// A drag with the left button, through a point halfway.
void DragMouse(QWidget& widget, const QPoint& from, const QPoint& to) {
  Send(widget, QEvent::MouseButtonPress, from, Qt::LeftButton);
  Send(widget, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
  Send(widget, QEvent::MouseMove, to, Qt::LeftButton);
  Send(widget, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

int IndexOf(const TPlannerView& planner, std::int32_t id) {
  for (size_t i = 0; i < planner.Items().size(); ++i)
    if (planner.Items()[i].ID == id) return static_cast<int>(i);
  return -1;
}

void AnswerMessage(test::TModalScript& script, const char* button) {
  script.Add([button](QDialog& message) { test::Child<QPushButton>(message, button).click(); });
}

TEST(SchedulePaneTest, ViewsCalendarAndPlannerStayInStep) {
  ScheduleWorld world;
  TSchedulePane& pane = *world.pane;
  world.window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(world.window.get()));
  // The pane sits in the window's schedule slot.
  EXPECT_EQ(pane.parentWidget()->objectName(), QStringLiteral("pnlSchedule"));
  Settings().Values().SetValue(QStringLiteral("StartingDayOfWeek"), 1);
  world.window->ReapplyOptions();  // as the options dialog's OK leaves it
  pane.GoToDate(Day10());

  // The menu's week command: the calendar selects the week, Monday to Sunday.
  test::Child<QAction>(*world.window, "AWeek").trigger();
  EXPECT_EQ(pane.CurrentView(), TScheduleView::Week);
  EXPECT_EQ(pane.NerCalendar1->StartDate(), QDate(2026, 3, 9));
  EXPECT_EQ(pane.NerCalendar1->EndDate(), QDate(2026, 3, 15));
  EXPECT_EQ(Settings().Values().GetInt(QStringLiteral("CalView")), 3);
  // Stepping the view moves the calendar.
  pane.Planner->setFocus();
  QTest::keyClick(pane.Planner, Qt::Key_PageDown);
  EXPECT_EQ(pane.NerCalendar1->StartDate(), QDate(2026, 3, 16));
  EXPECT_EQ(pane.Planner->Period(), (TSchedulePeriod{QDate(2026, 3, 16), QDate(2026, 3, 22)}));

  // Custom days: seven days from Monday the 2nd, seven captions after an empty one.
  test::Child<QAction>(*world.window, "ACustomDays").trigger();
  pane.SpinEdit1->setValue(7);
  pane.GoToDate(QDate(2026, 3, 2));
  EXPECT_EQ(pane.Planner->Period(), (TSchedulePeriod{QDate(2026, 3, 2), QDate(2026, 3, 8)}));
  EXPECT_EQ(pane.NerCalendar1->EndDate(), QDate(2026, 3, 8));
  EXPECT_EQ(Settings().Values().GetInt(QStringLiteral("NrOfDays")), 7);
  EXPECT_FALSE(pane.SpinEdit1->isHidden());

  // The month: the calendar's selection is the month.
  test::Child<QAction>(*world.window, "AMonth").trigger();
  EXPECT_EQ(pane.Planner->Period(), (TSchedulePeriod{QDate(2026, 3, 1), QDate(2026, 3, 31)}));
  EXPECT_TRUE(pane.SpinEdit1->isHidden());

  // A click on the calendar's day sets the period of the one-day view.
  test::Child<QAction>(*world.window, "AOneDay").trigger();
  pane.NerCalendar1->SetDate(QDate(2026, 3, 20));
  emit pane.NerCalendar1->OnChange();
  EXPECT_EQ(pane.Planner->Period(), (TSchedulePeriod{QDate(2026, 3, 20), QDate(2026, 3, 20)}));
}

// The window shown windowHeight high with the schedule quarter above the
// contacts, which take contactsHeight.
void ShowAboveContacts(ScheduleWorld& world, int contactsHeight, int windowHeight) {
  world.window->RC.Values().SetValue(QStringLiteral("BottomRightContent"), 4);
  world.window->RC.Values().SetValue(QStringLiteral("BottomRightHeight"), contactsHeight);
  world.window->resize(900, windowHeight);
  world.window->ArrangePanes(0, true);
  world.window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(world.window.get()));
}

// A schedule quarter above the contacts in a small window: the calendar kept
// its month readable (rows as tall as the text), the planner gave way.
TEST(SchedulePaneTest, AShortScheduleQuarterKeepsTheCalendarsMonthReadable) {
  ScheduleWorld world;
  TSchedulePane& pane = *world.pane;
  ShowAboveContacts(world, 220, 620);
  QApplication::processEvents();

  const TNerCalendar& calendar = *pane.NerCalendar1;
  ASSERT_TRUE(calendar.isVisible());
  EXPECT_GE(calendar.height(), 160);
  EXPECT_GE(calendar.height(), calendar.OneMonthSize().height());
  EXPECT_GT(calendar.Layout().CellHeight(), QFontMetrics(calendar.font()).height());
  EXPECT_GT(pane.Planner->height(), 0);
}

// A schedule pane lower than one month: the calendar draws the weeks that
// fit, whole and one below the other (they used to be squeezed over each
// other), with the selected day's among them; a click on another shown day
// takes the planner there.
TEST(SchedulePaneTest, AScheduleLowerThanAMonthShowsTheCalendarsWeeksThatFit) {
  ScheduleWorld world;
  TSchedulePane& pane = *world.pane;
  ShowAboveContacts(world, 200, 420);
  test::Child<QAction>(*world.window, "AOneDay").trigger();
  pane.GoToDate(QDate(2026, 3, 26));
  QApplication::processEvents();

  TNerCalendar& calendar = *pane.NerCalendar1;
  ASSERT_TRUE(calendar.isVisible());
  ASSERT_LT(calendar.height(), calendar.OneMonthSize().height()) << "the pane is not lower than a month";
  const TNerCalendarLayout& layout = calendar.Layout();
  ASSERT_GT(layout.WeekRows(), 0) << calendar.height();
  EXPECT_LT(layout.WeekRows(), 6);
  const int textHeight = QFontMetrics(calendar.font()).height();
  int bottom = 0;
  bool selectedShown = false;
  QPoint otherDay;
  for (int row = 0; row <= 6; ++row) {
    if (!layout.RowShown(0, row)) continue;
    const QRect cell = layout.CellRect(0, layout.FirstDayColumn(), row);
    EXPECT_GE(cell.top(), bottom) << "row " << row << " is drawn over the one above";
    EXPECT_GT(cell.height(), textHeight);
    EXPECT_LE(cell.bottom(), calendar.height() - layout.FooterHeight());
    bottom = cell.bottom() + 1;
    for (int column = layout.FirstDayColumn(); row > 0 && column < layout.Columns(); ++column) {
      const QDate day = layout.DateOfCell(calendar.FirstMonth(), 0, column, row);
      if (day == QDate(2026, 3, 26)) selectedShown = true;
      if (day.month() == 3 && day != QDate(2026, 3, 26)) otherDay = layout.CellRect(0, column, row).center();
    }
  }
  EXPECT_TRUE(selectedShown) << "the selected day's week is not shown";
  test::SaveScreenshot(pane.grab().toImage(), QStringLiteral("schedule_calendar_low_pane"));

  ASSERT_FALSE(otherDay.isNull());
  QDate clicked;
  ASSERT_TRUE(calendar.DateAtPos(otherDay, clicked));
  QTest::mouseClick(&calendar, Qt::LeftButton, {}, otherDay);
  EXPECT_EQ(calendar.Date(), clicked);
  EXPECT_EQ(pane.Planner->Period(), (TSchedulePeriod{clicked, clicked}));
}

TEST(SchedulePaneTest, DraggingAndResizingWriteTheMovedItemOnly) {
  ScheduleWorld world;
  TSchedulePane& pane = *world.pane;
  const double day = Serial(Day10());
  TAppointment* meeting = world.Add(QStringLiteral("Meeting"), day, 10 * kHour, 60);
  TAppointment* other = world.Add(QStringLiteral("Other"), day, 16 * kHour, 30);
  const std::int32_t meetingID = meeting->ID();
  const std::int32_t otherID = other->ID();
  world.window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(world.window.get()));
  test::Child<QAction>(*world.window, "AOneDay").trigger();
  pane.GoToDate(Day10());
  TPlannerView& planner = *pane.Planner;
  planner.SetDayBegin(8 * kHour);
  // "Other" is selected; the drag of "Meeting" moves "Meeting".
  planner.SelectIndex(IndexOf(planner, otherID));
  DragMouse(planner, planner.PointOf(day + 10 * kHour), planner.PointOf(day + 13 * kHour));
  EXPECT_NEAR(meeting->Time, 13 * kHour, 1e-6);
  EXPECT_NEAR(other->Time, 16 * kHour, 1e-6);
  // The lower edge dragged down: 90 minutes.
  const QRect rect = planner.ItemRect(IndexOf(planner, meetingID));
  const QPoint lowerEdge(rect.center().x(), rect.bottom() - 1);
  DragMouse(planner, lowerEdge, planner.PointOf(day + 14 * kHour));
  EXPECT_EQ(meeting->Duration, 90);

  world.Reload();
  TAppointment* reread = world.window->Appointments().FindByID(meetingID);
  ASSERT_NE(reread, nullptr);
  EXPECT_NEAR(reread->Time, 13 * kHour, 1e-6);
  EXPECT_EQ(reread->Duration, 90);
  EXPECT_NEAR(world.window->Appointments().FindByID(otherID)->Time, 16 * kHour, 1e-6);

  // In the week view an item changes only its day.
  test::Child<QAction>(*world.window, "AWeek").trigger();
  const int index = IndexOf(planner, meetingID);
  DragMouse(planner, planner.ItemRect(index).center(), planner.PointOf(day + 2));
  reread = world.window->Appointments().FindByID(meetingID);
  EXPECT_EQ(reread->BeginDate, day + 2);
  EXPECT_NEAR(reread->Time, 13 * kHour, 1e-6);
}

TEST(SchedulePaneTest, AnOccurrenceDraggedKeepsItsSeriesStartDay) {
  ScheduleWorld world;
  TSchedulePane& pane = *world.pane;
  const double day = Serial(Day10());
  TAppointment* daily = world.Add(QStringLiteral("Stand-up"), day, 9 * kHour, 30, QStringLiteral("RRULE:FREQ=DAILY"));
  world.window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(world.window.get()));
  test::Child<QAction>(*world.window, "AOneDay").trigger();
  pane.GoToDate(Day10().addDays(3));
  TPlannerView& planner = *pane.Planner;
  planner.SetDayBegin(8 * kHour);
  ASSERT_EQ(planner.Items().size(), 1u);
  DragMouse(planner, planner.PointOf(day + 3 + 9 * kHour), planner.PointOf(day + 3 + 11 * kHour));
  EXPECT_EQ(daily->BeginDate, day);
  EXPECT_NEAR(daily->Time, 11 * kHour, 1e-6);
  // Every earlier occurrence is still there.
  pane.GoToDate(Day10());
  ASSERT_EQ(planner.Items().size(), 1u);
  EXPECT_NEAR(planner.Items()[0].Start, day + 11 * kHour, 1e-6);
}

TEST(SchedulePaneTest, DeletingOneOccurrenceThenTheSeries) {
  ScheduleWorld world;
  TSchedulePane& pane = *world.pane;
  const double day = Serial(Day10());
  TAppointment* daily =
      world.Add(QStringLiteral("Daily"), day, 9 * kHour, 30, QStringLiteral("RRULE:FREQ=DAILY;COUNT=5"));
  const std::int32_t id = daily->ID();
  world.window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(world.window.get()));
  test::Child<QAction>(*world.window, "ACustomDays").trigger();
  pane.SpinEdit1->setValue(5);
  pane.GoToDate(Day10());
  TPlannerView& planner = *pane.Planner;
  ASSERT_EQ(planner.Items().size(), 5u);

  // The third day's occurrence: "Yes", then "this occurrence only": "Yes".
  planner.SelectIndex(2);
  const double start = planner.Items()[2].Start;
  {
    test::TModalScript script;
    AnswerMessage(script, "ButtonYes");
    AnswerMessage(script, "ButtonYes");
    planner.setFocus();
    QTest::keyClick(&planner, Qt::Key_Delete);
  }
  ASSERT_EQ(planner.Items().size(), 4u);
  for (const TScheduleItem& item : planner.Items()) EXPECT_NE(item.Start, start);
  world.Reload();
  pane.RequerySchedule();
  EXPECT_EQ(planner.Items().size(), 4u) << "the exclusion is in the file";
  EXPECT_TRUE(world.window->Appointments().FindByID(id)->RecurringString().contains(QStringLiteral("EXDATE")));

  // Then the series: "Yes", then "No" to one occurrence only.
  planner.SelectIndex(0);
  {
    test::TModalScript script;
    AnswerMessage(script, "ButtonYes");
    AnswerMessage(script, "ButtonNo");
    test::Child<QAction>(*world.window, "ADeleteApp").trigger();
  }
  EXPECT_TRUE(planner.Items().empty());
  world.Reload();
  EXPECT_EQ(world.window->Appointments().FindByID(id), nullptr);

  // Nothing selected: the command does nothing and asks nothing.
  EXPECT_FALSE(test::Child<QAction>(*world.window, "ADeleteApp").isEnabled());
}

TEST(SchedulePaneTest, ALetterTypedIntoTheDayPlannerStartsANewItem) {
  ScheduleWorld world;
  TSchedulePane& pane = *world.pane;
  world.window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(world.window.get()));
  test::Child<QAction>(*world.window, "AOneDay").trigger();
  pane.GoToDate(Day10());
  TPlannerView& planner = *pane.Planner;
  planner.SetDayBegin(8 * kHour);
  // A click on the 14:00 cell selects it.
  QTest::mouseClick(&planner, Qt::LeftButton, {}, planner.PointOf(Serial(Day10()) + 14 * kHour));
  {
    test::TModalScript script{[](QDialog& dialog) {
      auto& form = static_cast<TfrmAppProperties&>(dialog);
      EXPECT_EQ(form.Edit1().text(), QStringLiteral("x"));
      form.Edit1().setText(QStringLiteral("x-ray <b>appointment</b>"));
      form.accept();
    }};
    QTest::keyClick(&planner, Qt::Key_X);
  }
  ASSERT_EQ(planner.Items().size(), 1u);
  const TScheduleItem shown = planner.Items()[0];
  EXPECT_EQ(shown.Caption, QStringLiteral("x-ray <b>appointment</b>"));
  EXPECT_NEAR(shown.Start, Serial(Day10()) + 14 * kHour, 1e-6);
  world.Reload();
  TAppointment* saved = world.window->Appointments().FindByID(shown.ID);
  ASSERT_NE(saved, nullptr);
  EXPECT_FALSE(saved->IsATask);
  EXPECT_EQ(saved->BeginDate, Serial(Day10()));

  // Duplicate: a second row with the same values.
  planner.SelectIndex(0);
  test::Child<QAction>(*world.window, "AMakeCopySch").trigger();
  EXPECT_EQ(planner.Items().size(), 2u);
  world.Reload();
  int copies = 0;
  for (int i = 0; i < world.window->Appointments().Count(); ++i)
    copies += world.window->Appointments()[i]->Description == shown.Caption;
  EXPECT_EQ(copies, 2);
}

TEST(SchedulePaneTest, TheCompletionBoxTogglesAnItemAndAnOccurrence) {
  ScheduleWorld world;
  TSchedulePane& pane = *world.pane;
  const double day = Serial(Day10());
  TAppointment* single = world.Add(QStringLiteral("Single"), day, 9 * kHour, 60);
  TAppointment* daily = world.Add(QStringLiteral("Daily"), day - 5, 12 * kHour, 60, QStringLiteral("RRULE:FREQ=DAILY"));
  const std::int32_t singleID = single->ID();
  const std::int32_t dailyID = daily->ID();
  world.window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(world.window.get()));
  test::Child<QAction>(*world.window, "AOneDay").trigger();
  pane.GoToDate(Day10());
  TPlannerView& planner = *pane.Planner;
  planner.SetDayBegin(8 * kHour);
  auto clickBox = [&](std::int32_t id) {
    const QRect box = planner.ImageRect(IndexOf(planner, id), 0);
    ASSERT_TRUE(box.isValid());
    QTest::mouseClick(&planner, Qt::LeftButton, {}, box.center());
  };
  // A single item: done today, then open again.
  clickBox(singleID);
  world.Reload();
  TAppointment* reread = world.window->Appointments().FindByID(singleID);
  ASSERT_NE(reread, nullptr);
  EXPECT_EQ(reread->Completed, 100);
  EXPECT_EQ(reread->DateCompleted, std::floor(ClockToday()));
  EXPECT_TRUE(planner.Items()[IndexOf(planner, singleID)].StrikeOut);
  clickBox(singleID);
  world.Reload();
  EXPECT_EQ(world.window->Appointments().FindByID(singleID)->Completed, 0);
  EXPECT_EQ(world.window->Appointments().FindByID(singleID)->DateCompleted, 0);

  // An occurrence: done up to its day; the next day stays open.
  clickBox(dailyID);
  world.Reload();
  reread = world.window->Appointments().FindByID(dailyID);
  EXPECT_EQ(reread->Completed, 100);
  EXPECT_EQ(reread->DateCompleted, day);
  EXPECT_EQ(planner.Items()[IndexOf(planner, dailyID)].Completion, 100);
  pane.GoToDate(Day10().addDays(1));
  EXPECT_EQ(planner.Items()[IndexOf(planner, dailyID)].Completion, 0);
  // Reopened on the 10th: done up to the day before.
  pane.GoToDate(Day10());
  clickBox(dailyID);
  world.Reload();
  EXPECT_EQ(world.window->Appointments().FindByID(dailyID)->DateCompleted, day - 1);
  EXPECT_EQ(planner.Items()[IndexOf(planner, dailyID)].Completion, 0);
}

TEST(SchedulePaneTest, TheActiveFilterHidesItemsWhileAppliedToTheSchedule) {
  ScheduleWorld world;
  TSchedulePane& pane = *world.pane;
  const double day = Serial(Day10());
  world.Add(QStringLiteral("Call the bank"), day, 9 * kHour, 30);
  world.Add(QStringLiteral("Lunch"), day, 12 * kHour, 60);
  test::Child<QAction>(*world.window, "AOneDay").trigger();
  pane.GoToDate(Day10());
  ASSERT_EQ(pane.Planner->Items().size(), 2u);
  TFilterState filter;
  filter.SetRow(0, TFilterRule(kFieldDescription, kRelContains, QStringLiteral("call")));
  pane.Filter = &filter;
  filter.SetApplyToSchedule(true);
  pane.FilterScheduleItems();
  ASSERT_EQ(pane.Planner->Items().size(), 1u);
  EXPECT_EQ(pane.Planner->Items()[0].Caption, QStringLiteral("Call the bank"));
  // Off for the schedule: every item shows again.
  filter.SetApplyToSchedule(false);
  pane.FilterScheduleItems();
  EXPECT_EQ(pane.Planner->Items().size(), 2u);
  pane.Filter = nullptr;
}

// A drag of tasks as the tree makes one: the test's own format names them.
std::unique_ptr<QMimeData> TaskDrag(const std::vector<std::int32_t>& ids) {
  auto data = std::make_unique<QMimeData>();
  QStringList names;
  for (std::int32_t id : ids) names << QString::number(id);
  data->setData(QStringLiteral("application/x-test-tasks"), names.join(QLatin1Char(',')).toLatin1());
  return data;
}

void SendDrag(QWidget& target, QEvent::Type type, const QPoint& point, const QMimeData& data) {
  if (type == QEvent::Drop) {
    QDropEvent event(QPointF(point), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &event);
  } else {
    QDragMoveEvent event(point, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier, type);
    QApplication::sendEvent(&target, &event);
  }
}

TEST(SchedulePaneTest, TasksDroppedOnACalendarDayAndOnTheHeaderAreScheduled) {
  ScheduleWorld world;
  TSchedulePane& pane = *world.pane;
  TAppointmentList& list = world.window->Appointments();
  std::vector<std::int32_t> ids;
  for (const char* name : {"Write", "Review", "Send"}) {
    auto* task = new TAppointment(&list);
    task->IsATask = true;
    task->Description = QString::fromLatin1(name);
    task->SetDuration(60);
    list.Store().SaveTask(*task);
    list.Add(task);
    ids.push_back(task->ID());
  }
  pane.DroppedTasks = [&list](const QMimeData& data) {
    std::vector<TAppointment*> tasks;
    for (const QByteArray& id : data.data(QStringLiteral("application/x-test-tasks")).split(','))
      if (TAppointment* task = list.FindByID(id.toInt())) tasks.push_back(task);
    return tasks;
  };
  world.window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(world.window.get()));
  test::Child<QAction>(*world.window, "AOneDay").trigger();
  pane.GoToDate(Day10());
  const QDate target = Day10().addDays(2);
  TNerCalendar& calendar = *pane.NerCalendar1;
  const QPoint onTarget = test::CalendarPoint(calendar, target);
  ASSERT_FALSE(onTarget.isNull());
  const auto drag = TaskDrag(ids);
  // Held over the day for half a second: the planner shows that day.
  SendDrag(calendar, QEvent::DragEnter, onTarget, *drag);
  SendDrag(calendar, QEvent::DragMove, onTarget, *drag);
  QTRY_COMPARE_WITH_TIMEOUT(pane.Planner->Period().From, target, 2000);
  // Dropped: 09:00, 10:00 and 11:00 ("WorkBeginTime" 18), each linked to its task.
  QDate day;
  ASSERT_TRUE(calendar.DateAtPos(onTarget, day));
  SendDrag(calendar, QEvent::Drop, onTarget, *drag);
  world.Reload();
  const double targetDay = Serial(target);
  for (size_t i = 0; i < ids.size(); ++i) {
    TAppointment* task = world.window->Appointments().FindByID(ids[i]);
    ASSERT_NE(task, nullptr);
    TAppointment* item = world.window->Appointments().FindByID(task->ID_Linked());
    ASSERT_NE(item, nullptr) << i;
    EXPECT_FALSE(item->IsATask);
    EXPECT_EQ(item->BeginDate, targetDay);
    EXPECT_NEAR(item->Time, (9 + static_cast<double>(i)) * kHour, 1e-6);
    EXPECT_EQ(item->ID_Linked(), ids[i]);
  }
  pane.GoToDate(target);
  EXPECT_EQ(pane.Planner->Items().size(), 3u);

  // Onto the day header of the next day: whole-day items, whatever is selected.
  pane.Planner->SelectIndex(0);
  const auto one = TaskDrag({ids[0]});
  pane.GoToDate(target.addDays(1));
  const QPoint header(pane.Planner->width() / 2, 10);
  ASSERT_EQ(pane.Planner->HeaderDayAt(header), targetDay + 1);
  SendDrag(*pane.Planner, QEvent::DragEnter, header, *one);
  SendDrag(*pane.Planner, QEvent::Drop, header, *one);
  ASSERT_EQ(pane.Planner->Items().size(), 1u);
  EXPECT_TRUE(pane.Planner->Items()[0].InHeader);
  world.Reload();
  TAppointment* wholeDay = world.window->Appointments().FindByID(pane.Planner->Items()[0].ID);
  ASSERT_NE(wholeDay, nullptr);
  EXPECT_TRUE(wholeDay->WholeDay);
  EXPECT_EQ(wholeDay->BeginDate, targetDay + 1);
  // The items of the day before did not move.
  pane.GoToDate(target);
  EXPECT_EQ(pane.Planner->Items().size(), 3u);
}

TEST(SchedulePaneTest, ARowWrittenByAnotherInstanceShowsAfterARequery) {
  ScheduleWorld world;
  TSchedulePane& pane = *world.pane;
  test::Child<QAction>(*world.window, "AOneDay").trigger();
  pane.GoToDate(Day10());
  EXPECT_TRUE(pane.Planner->Items().empty());
  vsx::TVSXQuery query(nullptr);
  query.SetDatabaseName("DB");
  query.SetSQLText("INSERT INTO TTask (IsATask, Description, BeginDate, Duration) VALUES (False, 'From elsewhere', '2026-03-10', 30)");
  query.ExecSQL();
  world.Reload();
  ASSERT_EQ(pane.Planner->Items().size(), 1u);
  EXPECT_EQ(pane.Planner->Items()[0].Caption, QStringLiteral("From elsewhere"));
}

// The mouse takes the item out of the planner to the left; `carry` plays the
// rest of the drag (what the platform's drag loop would deliver).
void DragOutOfPlanner(TSchedulePane& pane, int index, const std::function<void(const QMimeData&)>& carry) {
  bool ran = false;
  pane.ExecItemDrag = [&](QDrag& drag) {
    ran = true;
    carry(*drag.mimeData());
    return Qt::MoveAction;
  };
  TPlannerView& planner = *pane.Planner;
  const QPoint from = planner.ItemRect(index).center();
  Send(planner, QEvent::MouseButtonPress, from, Qt::LeftButton);
  Send(planner, QEvent::MouseMove, from + QPoint(0, 12), Qt::LeftButton);
  Send(planner, QEvent::MouseMove, QPoint(-20, from.y()), Qt::LeftButton);
  Send(planner, QEvent::MouseButtonRelease, QPoint(-20, from.y()), Qt::NoButton);
  pane.ExecItemDrag = nullptr;
  EXPECT_TRUE(ran) << "the item never left the planner";
}

TEST(SchedulePaneTest, APlannerItemDraggedOntoTheCalendarMovesToThatDay) {
  ScheduleWorld world;
  TSchedulePane& pane = *world.pane;
  const double day = Serial(Day10());
  const std::int32_t meetingID = world.Add(QStringLiteral("Meeting"), day, 10 * kHour, 60)->ID();
  TAppointment* daily = world.Add(QStringLiteral("Stand-up"), day - 7, 8 * kHour, 30, QStringLiteral("RRULE:FREQ=DAILY"));
  const std::int32_t dailyID = daily->ID();
  world.window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(world.window.get()));
  test::Child<QAction>(*world.window, "AOneDay").trigger();
  pane.GoToDate(Day10());
  TPlannerView& planner = *pane.Planner;
  TNerCalendar& calendar = *pane.NerCalendar1;
  planner.SetDayBegin(7 * kHour);
  const QDate target = Day10().addDays(2);
  const QPoint onTarget = test::CalendarPoint(calendar, target);
  ASSERT_FALSE(onTarget.isNull());

  // Held over a day, the planner shows it; dropped, the item has that day
  // at its own time.
  DragOutOfPlanner(pane, IndexOf(planner, meetingID), [&](const QMimeData& data) {
    SendDrag(calendar, QEvent::DragEnter, onTarget, data);
    SendDrag(calendar, QEvent::DragMove, onTarget, data);
    QTRY_COMPARE_WITH_TIMEOUT(planner.Period().From, target, 2000);
    SendDrag(calendar, QEvent::Drop, onTarget, data);
  });
  world.Reload();
  TAppointment* meeting = world.window->Appointments().FindByID(meetingID);
  ASSERT_NE(meeting, nullptr);
  EXPECT_EQ(meeting->BeginDate, Serial(target));
  EXPECT_NEAR(meeting->Time, 10 * kHour, 1e-6);
  EXPECT_EQ(meeting->Duration, 60);
  ASSERT_GE(IndexOf(planner, meetingID), 0);

  // An occurrence dropped on another day leaves its series where it was.
  const QPoint later = test::CalendarPoint(calendar, target.addDays(1));
  DragOutOfPlanner(pane, IndexOf(planner, dailyID), [&](const QMimeData& data) {
    SendDrag(calendar, QEvent::DragEnter, later, data);
    SendDrag(calendar, QEvent::Drop, later, data);
  });
  world.Reload();
  daily = world.window->Appointments().FindByID(dailyID);
  EXPECT_EQ(daily->BeginDate, day - 7);
  EXPECT_NEAR(daily->Time, 8 * kHour, 1e-6);

  // Out to the calendar, held over a later day and back into the planner:
  // dropped on a cell it takes the cell's day and time; on the header, the
  // all-day band of that day.
  const QDate fifth = target.addDays(3);
  const QPoint onFifth = test::CalendarPoint(calendar, fifth);
  ASSERT_FALSE(onFifth.isNull());
  DragOutOfPlanner(pane, IndexOf(planner, meetingID), [&](const QMimeData& data) {
    SendDrag(calendar, QEvent::DragEnter, onFifth, data);
    SendDrag(calendar, QEvent::DragMove, onFifth, data);
    QTRY_COMPARE_WITH_TIMEOUT(planner.Period().From, fifth, 2000);
    SendDrag(calendar, QEvent::DragLeave, onFifth, data);
    const QPoint cell = planner.PointOf(Serial(fifth) + 8 * kHour) + QPoint(4, 2);
    SendDrag(planner, QEvent::DragEnter, cell, data);
    SendDrag(planner, QEvent::Drop, cell, data);
  });
  world.Reload();
  meeting = world.window->Appointments().FindByID(meetingID);
  EXPECT_EQ(meeting->BeginDate, Serial(fifth));
  EXPECT_NEAR(meeting->Time, 8 * kHour, 1e-6);
  EXPECT_FALSE(meeting->WholeDay);
  const QPoint header(planner.width() / 2, 10);
  DragOutOfPlanner(pane, IndexOf(planner, meetingID), [&](const QMimeData& data) {
    SendDrag(planner, QEvent::DragEnter, header, data);
    SendDrag(planner, QEvent::Drop, header, data);
  });
  world.Reload();
  meeting = world.window->Appointments().FindByID(meetingID);
  EXPECT_TRUE(meeting->WholeDay);
  EXPECT_EQ(meeting->BeginDate, Serial(fifth));
  // Other programs' drags of the same format carry nothing to move.
  auto stray = std::make_unique<QMimeData>();
  stray->setData(QStringLiteral("application/x-zelvane-scheduled-item"), QByteArray::number(meetingID));
  SendDrag(calendar, QEvent::DragEnter, onTarget, *stray);
  SendDrag(calendar, QEvent::Drop, onTarget, *stray);
  world.Reload();
  EXPECT_EQ(world.window->Appointments().FindByID(meetingID)->BeginDate, Serial(fifth));
}

TEST(SchedulePaneTest, TheNotesPaneFollowsThePlannersSelection) {
  ScheduleWorld world;
  TSchedulePane& pane = *world.pane;
  const double day = Serial(Day10());
  TAppointment* meeting = world.Add(QStringLiteral("Meeting"), day, 10 * kHour, 60);
  const std::int32_t meetingID = meeting->ID();
  const std::int32_t lunchID = world.Add(QStringLiteral("Lunch"), day, 12 * kHour, 60)->ID();
  world.window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(world.window.get()));
  test::Child<QAction>(*world.window, "AOneDay").trigger();
  pane.GoToDate(Day10());
  TPlannerView& planner = *pane.Planner;
  planner.SetDayBegin(8 * kHour);
  TNotesPane& notes = world.window->NotesPane();

  QTest::mouseClick(&planner, Qt::LeftButton, {}, planner.ItemRect(IndexOf(planner, meetingID)).center());
  ASSERT_EQ(notes.ShownItem(), meeting);
  EXPECT_TRUE(notes.Label4().text().contains(QStringLiteral("Meeting")));
  // Typed there, the notes are the item's, in the file and in its balloon.
  notes.Memo1().setFocus();
  QTest::keyClicks(&notes.Memo1(), QStringLiteral("agenda"));
  // Another item selected: the first one's notes are written.
  QTest::mouseClick(&planner, Qt::LeftButton, {}, planner.ItemRect(IndexOf(planner, lunchID)).center());
  EXPECT_EQ(notes.ShownItem(), world.window->Appointments().FindByID(lunchID));
  world.Reload();
  meeting = world.window->Appointments().FindByID(meetingID);
  ASSERT_NE(meeting, nullptr);
  EXPECT_TRUE(NotesPlainText(meeting->Notes).contains(QStringLiteral("agenda")));

  // A click on an empty cell: the scheduled item gives way.
  QTest::mouseClick(&planner, Qt::LeftButton, {}, planner.PointOf(day + 17 * kHour) + QPoint(4, 2));
  EXPECT_EQ(notes.ShownItem(), nullptr);
  // The shown item deleted: the pane lets go of it.
  QTest::mouseClick(&planner, Qt::LeftButton, {}, planner.ItemRect(IndexOf(planner, meetingID)).center());
  ASSERT_EQ(notes.ShownItem(), world.window->Appointments().FindByID(meetingID));
  test::TModalScript script;
  AnswerMessage(script, "ButtonYes");
  pane.DeleteScheduledItem();
  EXPECT_EQ(notes.ShownItem(), nullptr);
  EXPECT_EQ(world.window->Appointments().FindByID(meetingID), nullptr);
}

// A crowded day: 150 calls at once beside an ordinary lunch. Each view shows
// what fits, and a "+n" mark counts the rest; a click on it opens their list,
// where Enter on a line selects that item in the pane (the notes pane
// follows).
TEST(SchedulePaneTest, ACrowdedDaysMarkCountsTheHiddenItemsAndItsListReachesThem) {
  ScheduleWorld world;
  TSchedulePane& pane = *world.pane;
  const double day = Serial(Day10());
  const std::int32_t lunchID = world.Add(QStringLiteral("Lunch"), day, 12 * kHour, 60)->ID();
  constexpr int kCalls = 150;
  TAppointmentList& list = world.window->Appointments();
  for (int i = 0; i < kCalls; ++i) {
    auto* call = new TAppointment(&list);
    call->IsATask = false;
    call->Description = QStringLiteral("Call %1").arg(i);
    call->BeginDate = day;
    call->Time = 10 * kHour;
    call->SetDuration(60);
    list.Store().SaveScheduled(*call);
    list.Add(call);
  }
  pane.RequerySchedule();
  world.window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(world.window.get()));
  TPlannerView& planner = *pane.Planner;
  for (const char* view : {"AOneDay", "AWeek", "AMonth"}) {
    SCOPED_TRACE(view);
    test::Child<QAction>(*world.window, view).trigger();
    pane.GoToDate(Day10());
    planner.SetDayBegin(8 * kHour);
    // The lunch is not crowded out in the day view, where it has a time of its own.
    if (std::string(view) == "AOneDay") {
      EXPECT_GE(planner.ItemRect(IndexOf(planner, lunchID)).width(), planner.width() / 2);
    }
    // One mark on the tenth; the calls it holds are exactly those not drawn.
    const auto& marks = planner.OverflowMarks();
    ASSERT_EQ(marks.size(), 1u);
    const TPlannerView::TOverflowMark mark = marks[0];
    ASSERT_FALSE(mark.Items.empty());
    int drawnCalls = 0;
    int hiddenCalls = 0;
    const int readable = QFontMetrics(planner.font()).horizontalAdvance(QStringLiteral("Call"));
    for (size_t i = 0; i < planner.Items().size(); ++i) {
      const bool hidden = std::find(mark.Items.begin(), mark.Items.end(), static_cast<int>(i)) != mark.Items.end();
      const QRect rect = planner.ItemRect(static_cast<int>(i));
      EXPECT_NE(hidden, rect.isValid()) << i;
      if (!planner.Items()[i].Caption.startsWith(QStringLiteral("Call"))) continue;
      ++(hidden ? hiddenCalls : drawnCalls);
      // A drawn call's lane leaves room to read a short caption beside its
      // pictures (the caption starts 3 pixels after the last, and ends 4
      // pixels inside the piece, PaintPiece).
      if (hidden) continue;
      if (std::string(view) == "AMonth") {
        EXPECT_GE(rect.width(), 6) << "too thin to see: " << i;  // a line of its day, no pictures
        continue;
      }
      int captionLeft = rect.left() + 4;
      const int pictures = static_cast<int>(planner.Items()[i].Images.size());
      if (pictures > 0) {
        const QRect picture = planner.ImageRect(static_cast<int>(i), pictures - 1);
        EXPECT_TRUE(picture.isValid()) << i;
        captionLeft = picture.right() + 3;
      }
      EXPECT_GE(rect.right() - 3 - captionLeft, readable) << "too narrow to read: " << i;
    }
    EXPECT_GT(hiddenCalls, 0);
    EXPECT_EQ(drawnCalls + hiddenCalls, kCalls);
    test::SaveScreenshot(pane.grab().toImage(), QStringLiteral("schedule_crowded_") + QString::fromLatin1(view));

    // The mark opens the list of the hidden calls; the last line chosen.
    QTest::mouseClick(&planner, Qt::LeftButton, {}, mark.Rect.center());
    auto* popup = qobject_cast<TPlannerOverflowList*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr);
    QListView& lines = *popup->List();
    ASSERT_EQ(lines.model()->rowCount(), static_cast<int>(mark.Items.size()));
    const int last = mark.Items.back();
    EXPECT_TRUE(lines.model()->index(lines.model()->rowCount() - 1, 0).data().toString().endsWith(
        planner.Items()[last].Caption));
    QTest::keyClick(&lines, Qt::Key_End);
    QTest::keyClick(&lines, Qt::Key_Return);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(planner.SelectedIndex(), last);
    const TAppointment* chosen = pane.GetSelectedScheduledItem();
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->ID(), planner.Items()[last].ID);
    EXPECT_EQ(world.window->NotesPane().ShownItem(), chosen);
  }
}

// Ordinary overlaps keep every item in a lane of its own, however narrow the
// days' columns: the "+n" mark is for crowded days only.
TEST(SchedulePaneTest, AnOrdinaryOverlapShowsEveryItemAndNoMark) {
  ScheduleWorld world;
  TSchedulePane& pane = *world.pane;
  const double day = Serial(Day10());
  for (int i = 0; i < 3; ++i) world.Add(QStringLiteral("Meeting %1").arg(i), day, (10 + 0.5 * i) * kHour, 90);
  world.window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(world.window.get()));
  TPlannerView& planner = *pane.Planner;
  for (const char* view : {"AOneDay", "ACustomDays"}) {
    SCOPED_TRACE(view);
    test::Child<QAction>(*world.window, view).trigger();
    if (std::string(view) == "ACustomDays") pane.SpinEdit1->setValue(14);
    pane.GoToDate(Day10());
    planner.SetDayBegin(8 * kHour);
    EXPECT_TRUE(planner.OverflowMarks().empty());
    for (size_t i = 0; i < planner.Items().size(); ++i) EXPECT_TRUE(planner.ItemRect(static_cast<int>(i)).isValid()) << i;
  }
}

// A daily item in progress with a reminder: deleting tomorrow's occurrence
// through the pane keeps the reminders of the series, now for the day after
// (before: the past reminder of the occurrence in progress cleared them all).
TEST(SchedulePaneTest, DeletingAnOccurrenceKeepsTheSeriesReminders) {
  TScopedClock clock(Serial(Day10()) + 10 * kHour);
  ScheduleWorld world;
  TSchedulePane& pane = *world.pane;
  TAppointment* daily = world.Add(QStringLiteral("Office hours"), Serial(Day10()) - 5, 9 * kHour, 8 * 60,
                                  QStringLiteral("RRULE:FREQ=DAILY"));
  TRemindInfo remind;
  remind.Remind = true;
  remind.RemindMinBefore = 15;
  daily->SetRemindInfo(remind);
  daily->UpdateNextAlarm(false, false);
  world.window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(world.window.get()));
  test::Child<QAction>(*world.window, "ACustomDays").trigger();
  pane.SpinEdit1->setValue(3);
  pane.GoToDate(Day10());
  TPlannerView& planner = *pane.Planner;
  ASSERT_EQ(planner.Items().size(), 3u);
  planner.SelectIndex(1);  // tomorrow's
  {
    test::TModalScript script;
    AnswerMessage(script, "ButtonYes");
    AnswerMessage(script, "ButtonYes");
    planner.setFocus();
    QTest::keyClick(&planner, Qt::Key_Delete);
  }
  ASSERT_EQ(planner.Items().size(), 2u);
  EXPECT_NEAR(daily->NextAlarm, Serial(Day10()) + 2 + 8.75 * kHour, 1.0 / 86400)
      << "the day after tomorrow, 15 minutes before 09:00";
}

class OnScreenSchedulePane : public test::TOnScreenTest {};

TEST_F(OnScreenSchedulePane, EachViewWithItsItems) {
  ScheduleWorld world;
  TSchedulePane& pane = *world.pane;
  const double day = Serial(Day10());
  world.Add(QStringLiteral("Conference"), day, 0, 2 * 1440 - 1, {}, true);
  world.Add(QStringLiteral("Stand-up"), day - 3, 9 * kHour, 30, QStringLiteral("RRULE:FREQ=DAILY"));
  world.Add(QStringLiteral("Design review with a rather long caption that does not fit"), day, 10 * kHour, 90);
  world.Add(QStringLiteral("Overlapping call"), day, 10.5 * kHour, 60);
  TAppointment* done = world.Add(QStringLiteral("Done already"), day + 1, 14 * kHour, 60);
  done->SetCompleted(100);
  done->DateCompleted = day + 1;
  world.window->Appointments().Store().SaveScheduled(*done);
  world.window->show();
  world.window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(world.window.get()));
  struct View {
    const char* action;
    const char* shot;
  };
  for (const View& view : {View{"AOneDay", "schedule_one_day"}, View{"ACustomDays", "schedule_custom_days"},
                           View{"AWeek", "schedule_week"}, View{"AMonth", "schedule_month"}}) {
    test::Child<QAction>(*world.window, view.action).trigger();
    pane.SpinEdit1->setValue(3);
    pane.GoToDate(Day10());
    pane.Planner->SetDayBegin(8 * kHour);
    const QImage shot = test::GrabFromScreen(*world.window);
    test::SaveScreenshot(shot, QString::fromLatin1(view.shot));
    // The pane alone, larger than its quarter of the window.
    test::SaveScreenshot(pane.grab().toImage(), QString::fromLatin1(view.shot) + QStringLiteral("_pane"));
    EXPECT_FALSE(pane.Planner->Items().empty()) << view.action;
  }
  // The schedule menu, open over the window.
  QMenuBar* bar = world.window->menuBar();
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(pane.ScheduleMenu->menuAction()).center());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(pane.ScheduleMenu));
  test::SaveScreenshot(test::GrabFromScreen(*world.window), QStringLiteral("schedule_menu"));
  pane.ScheduleMenu->close();
}

TEST_F(OnScreenSchedulePane, TheSelectedItemsNotesInTheNotesPane) {
  ScheduleWorld world;
  TSchedulePane& pane = *world.pane;
  const double day = Serial(Day10());
  TAppointment* review = world.Add(QStringLiteral("Design review"), day, 10 * kHour, 90);
  review->Notes = QStringList{QStringLiteral("Bring the printed plans and the budget.")};
  world.window->Appointments().Store().SaveScheduled(*review);
  world.window->show();
  world.window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(world.window.get()));
  test::Child<QAction>(*world.window, "AOneDay").trigger();
  pane.GoToDate(Day10());
  pane.Planner->SetDayBegin(8 * kHour);
  QTest::mouseClick(pane.Planner, Qt::LeftButton, {}, pane.Planner->ItemRect(0).center());
  TNotesPane& notes = world.window->NotesPane();
  ASSERT_EQ(notes.ShownItem(), world.window->Appointments().FindByID(review->ID()));
  EXPECT_TRUE(notes.Memo1().toPlainText().contains(QStringLiteral("printed plans")));
  test::SaveScreenshot(test::GrabFromScreen(*world.window), QStringLiteral("schedule_notes_follow"));
}

// The weeks the clocks change, in a zone that changes them: every night's
// occurrence is shown at its own time, also in the hour the clocks skip or
// repeat, one occurrence of that night deleted through the pane stays
// deleted in the file, and a monthly series from the 31st shows in the
// month view on the day the rule gives. Screenshot: schedule_clock_change.
TEST_F(OnScreenSchedulePane, OccurrencesInTheWeeksTheClocksChange) {
  ScopedTimeZone zone("Europe/Berlin");
  ScheduleWorld world;
  TSchedulePane& pane = *world.pane;
  Settings().Values().SetValue(QStringLiteral("StartingDayOfWeek"), 1);
  world.window->ReapplyOptions();  // as the options dialog's OK leaves it
  const double march20 = Serial(QDate(2026, 3, 20));
  const std::int32_t night = world.Add(QStringLiteral("Night check"), march20, 2.5 * kHour, 30,
                                       QStringLiteral("RRULE:FREQ=DAILY"))->ID();
  world.Add(QStringLiteral("Early train"), march20, 1.5 * kHour, 60, QStringLiteral("RRULE:FREQ=DAILY"));
  world.Add(QStringLiteral("Month end"), Serial(QDate(2026, 1, 31)), 9 * kHour, 60,
            QStringLiteral("RRULE:FREQ=MONTHLY"));
  world.window->show();
  world.window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(world.window.get()));
  test::Child<QAction>(*world.window, "AWeek").trigger();
  TPlannerView& planner = *pane.Planner;

  auto startsOf = [&](const QString& caption) {
    std::vector<double> starts;
    for (const TScheduleItem& item : planner.Items()) {
      if (item.Caption == caption) starts.push_back(item.Start);
    }
    return starts;
  };
  auto expectDaily = [&](const QDate& monday, double time, const QString& caption) {
    std::vector<double> expected;
    for (int d = 0; d < 7; ++d) expected.push_back(Serial(monday.addDays(d)) + time);
    const std::vector<double> got = startsOf(caption);
    ASSERT_EQ(got.size(), expected.size()) << caption.toStdString();
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], 1e-6) << caption.toStdString() << i;
  };

  for (const QDate& monday : {QDate(2026, 3, 23), QDate(2026, 10, 19)}) {
    SCOPED_TRACE(monday.toString(Qt::ISODate).toStdString());
    pane.GoToDate(monday);
    planner.SetDayBegin(0);
    expectDaily(monday, 2.5 * kHour, QStringLiteral("Night check"));
    expectDaily(monday, 1.5 * kHour, QStringLiteral("Early train"));
  }

  // The Sunday the clocks go forward: its 02:30 occurrence deleted alone.
  pane.GoToDate(QDate(2026, 3, 23));
  planner.SetDayBegin(0);
  const double sunday = Serial(QDate(2026, 3, 29)) + 2.5 * kHour;
  int index = -1;
  for (size_t i = 0; i < planner.Items().size(); ++i) {
    if (planner.Items()[i].ID == night && std::fabs(planner.Items()[i].Start - sunday) < 1e-6) index = static_cast<int>(i);
  }
  ASSERT_GE(index, 0);
  test::SaveScreenshot(test::GrabFromScreen(*world.window), QStringLiteral("schedule_clock_change"));
  planner.SelectIndex(index);
  {
    test::TModalScript script;
    AnswerMessage(script, "ButtonYes");
    AnswerMessage(script, "ButtonYes");
    planner.setFocus();
    QTest::keyClick(&planner, Qt::Key_Delete);
  }
  world.Reload();
  pane.RequerySchedule();
  const std::vector<double> left = startsOf(QStringLiteral("Night check"));
  EXPECT_EQ(left.size(), 6u);
  for (double start : left) EXPECT_GT(std::fabs(start - sunday), 1e-6);

  // From the 31st a month at a time: the day becomes 28 after February and
  // stays there.
  test::Child<QAction>(*world.window, "AMonth").trigger();
  for (const QDate& month : {QDate(2026, 2, 1), QDate(2026, 4, 1), QDate(2026, 12, 1)}) {
    pane.GoToDate(month);
    const std::vector<double> got = startsOf(QStringLiteral("Month end"));
    ASSERT_EQ(got.size(), 1u) << month.toString(Qt::ISODate).toStdString();
    EXPECT_NEAR(got[0], Serial(QDate(month.year(), month.month(), 28)) + 9 * kHour, 1e-6);
  }
}


// The first day of the week is the one the options name, in the week view
// and in the calendar's rows alike (before: the calendar kept Monday whatever
// the setting said, while the week view began on Sunday by default), and
// the week numbers show as set. Screenshots: week_start_<day>.
TEST_F(OnScreenSchedulePane, WeekViewAndCalendarRowsBeginOnTheChosenDay) {
  struct Case {
    int startingDay;  // 0 Sunday ... 6 Saturday
    bool weekNumbers;
    QDate first;  // the first day of the week holding Day10()
    const char* shot;
  };
  const Case cases[] = {{0, true, QDate(2026, 3, 8), "week_start_sunday"},
                        {1, false, QDate(2026, 3, 9), "week_start_monday"},
                        {6, true, QDate(2026, 3, 7), "week_start_saturday"}};
  ScheduleWorld world;
  TSchedulePane& pane = *world.pane;
  world.Add(QStringLiteral("Stand-up"), Serial(Day10()) - 7, 9 * kHour, 30, QStringLiteral("RRULE:FREQ=DAILY"));
  world.window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(world.window.get()));
  test::Child<QAction>(*world.window, "AWeek").trigger();
  TNerCalendar& calendar = *pane.NerCalendar1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shot);
    // As the options dialog's OK leaves it.
    Settings().Values().SetValue(QStringLiteral("StartingDayOfWeek"), c.startingDay);
    Settings().Values().SetValue(QStringLiteral("ShowWeekNumbers"), c.weekNumbers);
    world.window->ReapplyOptions();
    pane.GoToDate(Day10());
    QApplication::processEvents();
    EXPECT_EQ(pane.Planner->Period(), (TSchedulePeriod{c.first, c.first.addDays(6)}));
    EXPECT_EQ(calendar.StartDate(), c.first);
    // The week is one row of the calendar, its first day at the left.
    const QPoint first = test::CalendarPoint(calendar, c.first);
    ASSERT_FALSE(first.isNull());
    for (int d = 1; d < 7; ++d) {
      const QPoint later = test::CalendarPoint(calendar, c.first.addDays(d));
      ASSERT_FALSE(later.isNull());
      EXPECT_LT(std::abs(later.y() - first.y()), 6) << "day " << d << " not in the week's row";
      EXPECT_GT(later.x(), first.x()) << "day " << d << " left of the week's first day";
    }
    // The day before the week begins lies in the row above.
    const QPoint before = test::CalendarPoint(calendar, c.first.addDays(-1));
    ASSERT_FALSE(before.isNull());
    EXPECT_LT(before.y(), first.y() - 6);
    EXPECT_EQ(calendar.ShowWeekNumbers(), c.weekNumbers);
    test::SaveScreenshot(test::GrabFromScreen(*world.window), QString::fromLatin1(c.shot));
  }
}

}  // namespace
}  // namespace zelvane
