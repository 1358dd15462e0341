// The schedule pane: widgets, views, calendar and planner in step.
#include "ui/main/schedule_pane.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "data/dm/data_module.h"
#include "data/filters/filter_state.h"
#include "data/filters/schedule_filter.h"
#include "engine/sql/components/database.h"
#include "data/items/appointment.h"
#include "data/items/appointment_list.h"
#include "data/schedule/schedule_balloon.h"
#include "data/schedule/schedule_texts.h"
#include "data/settings/program_settings.h"
#include "data/shared/date_captions.h"
#include "ui/controls/ner_calendar.h"
#include "ui/controls/planner_view.h"
#include "ui/controls/wait_cursor.h"

namespace zelvane {

namespace {

// Nothing is cached here, so each call sees the value as it stands; CurrentPeriod, for one, picks
// up a changed week start the next time it runs.
int SettingInt(const char* name, int fallback) {
  return Settings().Values().GetInt(QString::fromLatin1(name), fallback);
}

}  // namespace

// The order of the steps matters. The tool bar's layout must exist before MakeActions fills it,
// MakeActions must create m_viewGroup before SetScheduleView walks it, and the calendar needs a
// date before the first period is computed from it. m_loaded is still false here, so the planner
// stays empty until DataFileLoaded.
TSchedulePane::TSchedulePane(QMainWindow& window, TAppointmentList& appointments)
    : QWidget(&window),
      NerCalendar1(new TNerCalendar(this)),
      Planner(new TPlannerView(this)),
      SpinEdit1(new QSpinBox(this)),
      m_window(window),
      m_appointments(appointments),
      m_toolBar(new QWidget(this)),
      m_daysLabel(new QLabel(this)),
      m_splitter(new QSplitter(this)) {
  setObjectName(QStringLiteral("SchedulePane"));
  const TLocalizedTexts& texts = ScheduleTexts();
  NerCalendar1->setObjectName(QStringLiteral("NerCalendar1"));
  NerCalendar1->setToolTip(texts.Text(QStringLiteral("NerCalendar1.Hint")));
  // A provisional start: ApplyPlannerSettings replaces it with "StartingDayOfWeek".
  NerCalendar1->SetStartingDay(1);
  // 8016687 is 0x7A532F. Red is the low byte in that order, so the bytes are passed to QColor
  // reversed: 0x2F, 0x53, 0x7A.
  NerCalendar1->SetAlternateColor(QColor(0x2F, 0x53, 0x7A));  // 8016687 as 0x00BBGGRR
  NerCalendar1->SetMultiSelect(false);
  NerCalendar1->SetShowFooter(true);
  NerCalendar1->SetOnCalDateDraw([this](TNerCalendar&, QPainter& painter, const QRect&, int, int, const QDate& date,
                                        bool, bool&) {
    // A day with a scheduled item is drawn bold.
    QFont font = painter.font();
    // Asked for each day drawn, which is why IsBoldDay answers from a cached day set instead of
    // searching the list.
    font.setBold(IsBoldDay(date));
    painter.setFont(font);
  });
  Planner->setObjectName(QStringLiteral("DayPlanner"));
  Planner->SetMonthWeekCaption(texts.Text(QStringLiteral("MonthWeekCaption")));
  // The appointment is looked up by ID when the balloon is asked for, so no pointer into the list
  // is kept between requeries.
  Planner->Balloon = [this](const TScheduleItem& shown) {
    return std::pair{ScheduleBalloonTitle(shown, QDate::currentDate()),
                     ScheduleBalloonText(shown, m_appointments.FindByID(shown.ID))};
  };
  SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
  SpinEdit1->setRange(1, 99);
  // Set before valueChanged is connected below, so reading the stored value neither writes it back
  // nor starts a refresh.
  SpinEdit1->setValue(ClampCustomDays(SettingInt("NrOfDays", 5)));
  m_daysLabel->setObjectName(QStringLiteral("DaysLabelItem"));
  m_daysLabel->setText(texts.Text(QStringLiteral("DaysLabelItem")));
  m_toolBar->setObjectName(QStringLiteral("ScheduleToolBar"));
  // A row of buttons that never hides one in an overflow menu: the pane
  // keeps the width they need.
  auto* bar = new QHBoxLayout(m_toolBar);
  bar->setContentsMargins(2, 2, 2, 2);
  bar->setSpacing(1);
  m_splitter->setObjectName(QStringLiteral("Splitter3"));
  m_splitter->setChildrenCollapsible(false);
  m_splitter->addWidget(NerCalendar1);
  m_splitter->addWidget(Planner);
  // The planner scrolls: in a short pane it gives way to the calendar.
  Planner->setMinimumSize(1, 1);
  m_splitter->setStretchFactor(0, 0);
  m_splitter->setStretchFactor(1, 1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(m_toolBar);
  layout->addWidget(m_splitter, 1);
  // Needs the bar layout, m_daysLabel and SpinEdit1, because it places the label and the spin box
  // between the buttons it creates.
  MakeActions(window);

  // The calendar is the splitter's first widget, so the handle's position is also the calendar's
  // size. It is kept in m_calendarSize for ApplyCalendarSize and stored for the next ApplySetup.
  connect(m_splitter, &QSplitter::splitterMoved, this, [this](int position, int) {
    m_calendarSize = position;
    Settings().Values().SetValue(QStringLiteral("CalendarSize"), position);
  });
  connect(NerCalendar1, &TNerCalendar::OnChange, this, &TSchedulePane::CalendarChanged);
  // Unlike the view buttons, a click on a week number does not write "CalView", so the stored view
  // stays what the user last chose by action.
  connect(NerCalendar1, &TNerCalendar::OnClickWeek, this, [this](const QDate& monday) {
    SetScheduleView(static_cast<int>(TScheduleView::Week));
    GoToDate(monday);
  });
  connect(SpinEdit1, &QSpinBox::valueChanged, this, [this](int value) {
    Settings().Values().SetValue(QStringLiteral("NrOfDays"), value);
    CalendarChanged();
  });
  connect(Planner, &TPlannerView::SelectionChanged, this, &TSchedulePane::UpdateActionStates);
  connect(Planner, &TPlannerView::ItemActivated, this, &TSchedulePane::EditScheduledItem);
  connect(Planner, &TPlannerView::EmptyActivated, this, [this] { NewScheduledItem(); });
  // A typed letter starts an item in the two day views; in the week and month views it is dropped.
  connect(Planner, &TPlannerView::CharTyped, this, [this](QChar c) {
    if (m_view == TScheduleView::OneDay || m_view == TScheduleView::CustomDays) NewScheduledItem(c);
  });
  // Enter, Insert and Delete belong to the planner only: elsewhere they edit text.
  connect(Planner, &TPlannerView::CommandKey, this, [this](int key) {
    // Any key other than Delete and Insert takes the Enter path. AEditApp's enabled state stands
    // for "an item is selected", so UpdateActionStates has to run after every change of selection
    // or items.
    if (key == Qt::Key_Delete) DeleteScheduledItem();
    else if (key == Qt::Key_Insert) NewScheduledItem();
    else if (AEditApp->isEnabled()) EditScheduledItem();
    else NewScheduledItem();
  });
  connect(Planner, &TPlannerView::PeriodStep, this, &TSchedulePane::StepPeriod);
  connect(Planner, &TPlannerView::ItemMoved, this, &TSchedulePane::MoveItem);
  connect(Planner, &TPlannerView::CompletionClicked, this, &TSchedulePane::ToggleCompletion);
  connect(Planner, &TPlannerView::ItemDraggedOut, this, &TSchedulePane::StartItemDrag);
  connect(Planner, &TPlannerView::ContextMenuAt, this, [this](const QPoint& global) {
    // Refreshed first, because the menu shows the same actions as the menu bar and their enabled
    // state must match the selection at the moment it opens.
    UpdateActionStates();
    ScheduleMenu->popup(global);
  });

  InstallDropTargets();
  m_splitter->installEventFilter(this);
  NerCalendar1->SetDate(QDate::currentDate());
  AShowCalendar->setChecked(true);
  SetScheduleView(1);
}

// Applies the stored settings in an order that ends with SetScheduleView. That call recomputes the
// period and requeries, so the day count, week start and sizes must be in place by then.
void TSchedulePane::ApplySetup() {
  {
    const QSignalBlocker quiet(SpinEdit1);  // the setting is read, not written
    SpinEdit1->setValue(ClampCustomDays(SettingInt("NrOfDays", 5)));
  }
  ApplyPlannerSettings();
  ApplyCalendarLayout();
  const bool showCalendar = Settings().Values().GetBool(QStringLiteral("ShowCalendar"), true);
  {
    // The toggled handler would store "ShowCalendar" again. With it silenced the calendar's
    // visibility has to be set by hand below.
    const QSignalBlocker quiet(AShowCalendar);
    AShowCalendar->setChecked(showCalendar);
  }
  NerCalendar1->setVisible(showCalendar);
  SetScheduleView(SettingInt("CalView", 1));
}

void TSchedulePane::ApplyLook() {
  ApplyPlannerSettings();
  CalendarChanged();
}

void TSchedulePane::FilterScheduleItems() { RequerySchedule(); }

// Must run while the list still holds its items. Clearing m_loaded makes any requery that arrives
// before DataFileLoaded show an empty planner instead of reading the list.
void TSchedulePane::DataFileClosing() {
  // The shown pieces name items of the list about to be emptied.
  Planner->SetItems({});
  m_boldDaysValid = false;
  m_loaded = false;
}

void TSchedulePane::DataFileLoaded() {
  // Set before the requery, which would otherwise take its not-loaded branch and leave the planner
  // empty.
  m_loaded = true;
  RequerySchedule();
}

void TSchedulePane::AddToolButton(QAction* action) {
  auto* button = new QToolButton(m_toolBar);
  // The button takes its text, checked state and enabled state from the action, so changing the
  // action is enough to update both the button and the menu entry.
  button->setDefaultAction(action);
  button->setAutoRaise(true);
  // The pane's own row names its views in words, as the planner's tabs do.
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  button->setObjectName(action->objectName() + QStringLiteral("Button"));
  m_toolBar->layout()->addWidget(button);
}

void TSchedulePane::MakeActions(QMainWindow& window) {
  const TLocalizedTexts& texts = ScheduleTexts();
  // One name serves as both the text key and the object name. The action is taken by reference so
  // that the member pointer itself is filled, and the pane owns the new action as its parent.
  auto make = [&](QAction*& action, const char* name, const QKeySequence& keys = {}) {
    action = new QAction(texts.Text(QString::fromLatin1(name)), this);
    action->setObjectName(QString::fromLatin1(name));
    if (!keys.isEmpty()) action->setShortcut(keys);
    // The commands work wherever the window has the focus, as menu commands do.
    action->setShortcutContext(Qt::WindowShortcut);
  };
  make(AOneDay, "AOneDay");
  make(ACustomDays, "ACustomDays");
  make(AWeek, "AWeek");
  make(AMonth, "AMonth");
  make(AGoToToday, "AGoToToday");
  make(AShowCalendar, "AShowCalendar");
  make(ANewApp, "ANewApp", QKeySequence(Qt::CTRL | Qt::Key_S));
  make(AEditApp, "AEditApp", QKeySequence(Qt::CTRL | Qt::Key_R));
  make(ADeleteApp, "ADeleteApp");
  make(AMakeCopySch, "AMakeCopySch", QKeySequence(Qt::CTRL | Qt::Key_I));
  QAction* prev = nullptr;
  QAction* next = nullptr;
  make(prev, "APrevPeriod");
  make(next, "ANextPeriod");
  // The arrows replace the texts that make looked up.
  prev->setText(QStringLiteral("◀"));
  next->setText(QStringLiteral("▶"));
  m_viewGroup = new QActionGroup(this);
  int tag = 1;
  // The order of this list is a rule: tag runs from 1 to 4 and must match the numbers
  // SetScheduleView takes, so AOneDay gets 1 and AMonth gets 4. The same numbers are stored in
  // "CalView", so reordering would change what a saved setting means.
  for (QAction* view : {AOneDay, ACustomDays, AWeek, AMonth}) {
    view->setCheckable(true);
    view->setData(tag++);
    m_viewGroup->addAction(view);
    AddToolButton(view);
    // Connected to triggered, not toggled: SetScheduleView calls setChecked on these actions,
    // which does not emit triggered, so it cannot call itself through here.
    connect(view, &QAction::triggered, this, [this, view] {
      Settings().Values().SetValue(QStringLiteral("CalView"), view->data().toInt());
      SetScheduleView(view->data().toInt());
    });
  }
  m_toolBar->layout()->addWidget(m_daysLabel);
  m_toolBar->layout()->addWidget(SpinEdit1);
  static_cast<QHBoxLayout*>(m_toolBar->layout())->addSpacing(8);
  AddToolButton(prev);
  AddToolButton(AGoToToday);
  AddToolButton(next);
  static_cast<QHBoxLayout*>(m_toolBar->layout())->addStretch(1);
  AShowCalendar->setCheckable(true);
  connect(prev, &QAction::triggered, this, [this] { StepPeriod(-1); });
  connect(next, &QAction::triggered, this, [this] { StepPeriod(1); });
  connect(AGoToToday, &QAction::triggered, this, [this] { GoToDate(QDate::currentDate()); });
  // toggled also fires when code calls setChecked, so a caller that must not write the setting has
  // to block the action's signals, as ApplySetup does.
  connect(AShowCalendar, &QAction::toggled, this, [this](bool on) {
    NerCalendar1->setVisible(on);
    Settings().Values().SetValue(QStringLiteral("ShowCalendar"), on);
  });
  // The lambda drops the checked flag that triggered carries, so NewScheduledItem runs with its
  // default empty character.
  connect(ANewApp, &QAction::triggered, this, [this] { NewScheduledItem(); });
  connect(AEditApp, &QAction::triggered, this, &TSchedulePane::EditScheduledItem);
  connect(ADeleteApp, &QAction::triggered, this, &TSchedulePane::DeleteScheduledItem);
  connect(AMakeCopySch, &QAction::triggered, this, &TSchedulePane::DuplicateScheduledItem);

  ScheduleMenu = window.menuBar()->addMenu(texts.Text(QStringLiteral("ScheduleMenu")));
  ScheduleMenu->setObjectName(QStringLiteral("ScheduleMenu"));
  ScheduleMenu->addActions({ANewApp, AEditApp, ADeleteApp, AMakeCopySch});
  ScheduleMenu->addSeparator();
  ScheduleMenu->addActions({AOneDay, ACustomDays, AWeek, AMonth});
  ScheduleMenu->addSeparator();
  ScheduleMenu->addActions({AGoToToday, AShowCalendar});
}

void TSchedulePane::ApplyPlannerSettings() {
  Planner->SetTimeResolution(SettingInt("TimeResolution", 30));
  // Break times are stored as half hours since midnight and passed on as fractions of a day: 26 /
  // 48.0 is 13:00 and 28 / 48.0 is 14:00.
  Planner->SetBreak(SettingInt("BreakBeginTime", 26) / 48.0, SettingInt("BreakEndTime", 28) / 48.0);
  // The calendar's rows begin on the day the week view begins.
  const int weekStart = SettingInt("StartingDayOfWeek", 0);
  Planner->SetWeekStart(weekStart);
  NerCalendar1->SetStartingDay(weekStart);
  NerCalendar1->SetShowWeekNumbers(Settings().Values().GetBool(QStringLiteral("ShowWeekNumbers")));
  Planner->SetDayBegin(GetDayBeginTime());
}

// Also counted in half hours: the fallback 16 gives 16 / 48.0, a third of a day, or 08:00.
double TSchedulePane::GetDayBeginTime() { return SettingInt("BeginTime", 16) / 48.0; }

// "CalendarLayout" 0 puts the calendar above the planner, any other value beside it.
// "CalendarSize" is one setting for both layouts, read as a height in the first case and a width
// in the second.
void TSchedulePane::ApplyCalendarLayout() {
  const bool left = SettingInt("CalendarLayout", 0) != 0;
  m_splitter->setOrientation(left ? Qt::Horizontal : Qt::Vertical);
  // The calendar asks for at least what one month needs (and 160).
  const QSize month = NerCalendar1->OneMonthSize();
  const int least = std::max(160, left ? month.width() : month.height());
  // The stored size is raised to the minimum if it is too small. With a month 190 high and nothing
  // stored, the fallback 180 becomes 190; a stored 250 stays 250.
  m_calendarSize = std::max(least, SettingInt("CalendarSize", left ? 230 : 180));
  ApplyCalendarSize();
}

// The calendar keeps the size it was given (stored or dragged) and the
// planner takes the rest, as the splitter on its own would share a resize
// out (a splitter without a size yet wrongly, a shorter pane by squeezing the
// calendar until its weekday names lay over the first week). A pane shorter
// than the calendar gives the calendar what there is.
void TSchedulePane::ApplyCalendarSize() {
  const int extent = m_splitter->orientation() == Qt::Horizontal ? m_splitter->width() : m_splitter->height();
  // Before the first layout there is no extent to share out, so the splitter is left alone.
  if (m_calendarSize <= 0 || extent <= 0) return;
  const int room = std::max(0, extent - m_splitter->handleWidth());
  // With a size of 180 and a 5-pixel handle, an extent of 400 leaves room for 395, split 180 and
  // 215. An extent of 150 leaves 145, all of it asked for the calendar. m_calendarSize itself is
  // not reduced, so the calendar grows back when the pane does.
  const int calendar = std::min(m_calendarSize, room);
  m_splitter->setSizes({calendar, room - calendar});
}

// m_view is set first because the check marks and CalendarChanged both read it. The number itself
// is not stored here; callers that want it remembered write "CalView" themselves.
void TSchedulePane::SetScheduleView(int number) {
  m_view = ScheduleViewFromNumber(number);
  const bool custom = m_view == TScheduleView::CustomDays;
  m_daysLabel->setVisible(custom);
  SpinEdit1->setVisible(custom);
  for (QAction* view : m_viewGroup->actions())
    view->setChecked(view->data().toInt() == static_cast<int>(m_view));
  CalendarChanged();
}

// Computed from the calendar's date and the current settings. Planner->Period() is the period last
// applied, and the two agree once CalendarChanged has run.
TSchedulePeriod TSchedulePane::CurrentPeriod() const {
  return SchedulePeriod(m_view, NerCalendar1->Date(), SpinEdit1->value(), SettingInt("StartingDayOfWeek", 0));
}

// The direct call refreshes the planner whether or not the calendar reports the new date itself.
void TSchedulePane::GoToDate(const QDate& date) {
  NerCalendar1->SetDate(date);
  CalendarChanged();
}

void TSchedulePane::StepPeriod(int direction) {
  GoToDate(StepSchedulePeriod(m_view, NerCalendar1->Date(), SpinEdit1->value(), direction));
}

// The one path by which a new date, view or day count reaches the planner. m_syncing stops
// re-entry, since selecting the range below can make the calendar report a change again; the Reset
// guard clears the flag on every way out, exceptions included.
void TSchedulePane::CalendarChanged() {
  if (m_syncing) return;
  m_syncing = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{m_syncing};
  const TSchedulePeriod period = CurrentPeriod();
  // The calendar shows the period as its selection.
  NerCalendar1->SetDateRange(period.From, period.To);
  // Must come before the two calls below, which both read the period back from the planner.
  Planner->SetPeriod(m_view, period);
  UpdatePlannerHeaders();
  RequerySchedule();
}

void TSchedulePane::UpdatePlannerHeaders() {
  const TSchedulePeriod period = Planner->Period();
  // The first caption is left empty, so day captions start at index 1. Three days give four
  // entries, a week gives two because its range is one caption, and a month keeps just the empty
  // one.
  QStringList captions{QString()};
  if (m_view == TScheduleView::Week) {
    captions << FormatDateCaption(period.From, false, true) + QStringLiteral(" - ") +
                    FormatDateCaption(period.To, false, true);
  } else if (m_view != TScheduleView::Month) {
    for (QDate day = period.From; day <= period.To; day = day.addDays(1))
      captions << FormatDateCaption(day, true, true);
  }
  Planner->SetHeaderCaptions(captions);
}

// Rebuilds the planner's items from the list for the period the planner already has; it does not
// move the date.
void TSchedulePane::RequerySchedule() {
  // Reopening Q_App may ask the window for a requery again.
  if (m_requerying) return;
  m_requerying = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{m_requerying};
  TWaitCursor wait;
  const TSchedulePeriod period = Planner->Period();
  // The early return still clears m_requerying through the guard, and updates the actions because
  // the selection went with the items.
  if (!m_loaded) {
    Planner->SetItems({});
    UpdateActionStates();
    return;
  }
  if (DM != nullptr && DM->DB != nullptr && DM->DB->Connected()) {
    try {
      // The data module's scheduled rows follow the period shown.
      DM->SetAppDateWindow(DateToSerial(period.From), DateToSerial(period.To));
    } catch (const std::exception&) {
      // The views read the item list; a window that cannot be set only
      // leaves Q_App wider than needed.
    }
  }
  std::vector<TScheduleItem> shown = CollectScheduleItems(m_appointments, period, m_view);
  // The filter is read anew on each requery, so FilterScheduleItems needs nothing more than a
  // requery. Pieces are judged by item ID, so all occurrences of a recurring item stay or go
  // together.
  if (Filter != nullptr && Filter->ApplyToSchedule()) {
    const TFilterVerdict& verdict = Filter->Verdict();
    std::erase_if(shown, [&](const TScheduleItem& piece) {
      return !PlannerItemVisible(m_appointments, piece.ID, true, verdict);
    });
  }
  Planner->SetItems(std::move(shown));
  // The day set is only marked stale here; the repaint requested next rebuilds it at the first
  // IsBoldDay call. Bold days come from the whole list, so an item hidden by the filter still
  // makes its day bold.
  m_boldDaysValid = false;
  NerCalendar1->update();
  UpdateActionStates();
}

bool TSchedulePane::IsBoldDay(const QDate& date) {
  const QDate first = NerCalendar1->GetStartMonth();
  const int months = std::max(1, NerCalendar1->Layout().PanelCount());
  if (!m_boldDaysValid || first != m_boldFirst || months != m_boldMonths) {
    // One pass over the items for the months shown, then a lookup per day.
    m_boldDays.Clear();
    m_boldFirst = first;
    m_boldMonths = months;
    // Set before the items are collected, so a failure leaves the days plain until the next
    // requery or change of months instead of being repeated for each day drawn.
    m_boldDaysValid = true;
    // A week either side: the grid shows days of the months around.
    const TSchedulePeriod shown{first.addDays(-7), first.addMonths(months).addDays(7)};
    // With one month shown from 1 May, the span collected runs from 24 April to 8 June.
    try {
      // One second (1 / 86400 of a day) is taken off the end so that an item ending at midnight
      // does not mark the next day: 10.5 to 11.0 marks day 10 alone. The max keeps an item without
      // length on its own day, where the subtraction could slip to the day before.
      for (const TScheduleItem& item : CollectScheduleItems(m_appointments, shown, TScheduleView::Month))
        m_boldDays.Add(SerialToDate(item.Start), SerialToDate(std::max(item.Start, item.End - 1.0 / 86400)));
    } catch (const std::exception&) {
      // A rule that cannot be read makes no day bold.
    }
  }
  return m_boldDays.Contains(date);
}

// The planner holds pieces, not appointments, so the selection is traced back to the list by ID.
// Callers must expect null when nothing is selected.
TAppointment* TSchedulePane::GetSelectedScheduledItem() const {
  const TScheduleItem* shown = Planner->SelectedItem();
  return shown != nullptr ? m_appointments.FindByID(shown->ID) : nullptr;
}

const TScheduleItem* TSchedulePane::GetSelectedPlannerItem() const { return Planner->SelectedItem(); }

bool TSchedulePane::GoToScheduledItem(TAppointment& item) {
  double when = item.NextOccurrenceFromNow();
  // 0 stands for no coming occurrence; the item's own begin date is used then.
  if (when == 0) when = item.GetBeginDate();
  // Requeries before it returns, so the item's piece can be in the planner when SelectID looks for
  // it. The result is SelectID's.
  GoToDate(SerialToDate(when));
  return Planner->SelectID(item.ID());
}

void TSchedulePane::UpdateActionStates() {
  const bool selected = GetSelectedScheduledItem() != nullptr;
  AEditApp->setEnabled(selected);
  ADeleteApp->setEnabled(selected);
  AMakeCopySch->setEnabled(selected);
}

void TSchedulePane::AfterChange() {
  // Done before the signal, so listeners find the planner and the actions already up to date.
  RequerySchedule();
  emit ScheduleChanged();
}

}  // namespace zelvane
