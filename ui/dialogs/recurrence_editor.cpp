/*
 * Lets the user edit a recurrence rule in a modal dialog. The model m_model holds the choices, and
 * the controls merely mirror them: LoadControls copies the choices into the controls, and the
 * signal handlers write user input back through Change. The flag m_loading separates the two
 * directions, so that filling a control is not taken for input. UpdateEnabling then derives the
 * enabled controls and the visible details page from the choices. EditRecurrence runs the dialog
 * and hands back the resulting rule when it is accepted.
 */
#include "ui/dialogs/recurrence_editor.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "data/shared/user_formats.h"
#include "data/texts/localized_texts.h"
#include "ui/controls/application.h"
#include "ui/controls/button_size.h"
#include "ui/controls/centring.h"
#include "ui/controls/dialog_buttons.h"
#include "ui/controls/dialog_fit.h"
#include "ui/dialogs/message_win.h"

namespace zelvane {

namespace {

constexpr int kFirstUnitText = 10;     // IDS_10 "hour(s)" .. IDS_14 "year(s)"
constexpr int kFirstOrdinalText = 15;  // IDS_15 "first" .. IDS_19 "fifth"

// The position in this list is the button's id in m_kinds and is cast straight to TRecurrenceKind,
// so the order must follow that enumeration. Each name also serves as the key of the button's
// caption.
constexpr const char* kKindNames[] = {"rbNone", "rbHourly", "rbDaily", "rbWeekly", "rbMonthly", "rbYearly"};

// These are indexes into m_pgDetails and must match the order in which Build adds the pages.
enum TPage { kPageNone = 0, kPageWeekly = 1, kPageMonthly = 2, kPageYearly = 3 };

bool IsActive(TRecurrenceKind kind) {
  return kind != TRecurrenceKind::None && kind != TRecurrenceKind::Unknown;
}

// Hourly and daily rules have no details beyond the interval, so they share the empty page with
// None and Unknown.
int PageOf(TRecurrenceKind kind) {
  switch (kind) {
    case TRecurrenceKind::Weekly: return kPageWeekly;
    case TRecurrenceKind::Monthly: return kPageMonthly;
    case TRecurrenceKind::Yearly: return kPageYearly;
    default: return kPageNone;
  }
}

// Qt's weekday (1 Monday .. 7 Sunday) as the rule numbers it (1 Sunday .. 7 Saturday).
int RuleWeekday(int qtDay) {
  // Sunday is 7 in Qt and gives 7 % 7 + 1 = 1; Monday, 1, gives 2; Saturday, 6, gives 7.
  return qtDay % 7 + 1;
}

// The weekdays in the locale's order, as rule numbers.
std::array<int, 7> WeekdaysInLocaleOrder(const QLocale& locale) {
  std::array<int, 7> days{};
  const int first = locale.firstDayOfWeek();
  // The inner expression walks Qt's weekdays from the locale's first day and wraps after 7. With
  // Sunday first (7) it yields 7, 1, 2 and so on, giving the rule numbers 1 to 7; with Monday
  // first the result is 2 to 7 and then 1.
  for (int i = 0; i < 7; ++i) days[static_cast<std::size_t>(i)] = RuleWeekday((first - 1 + i) % 7 + 1);
  return days;
}

// The inverse of RuleWeekday: 1 becomes 7 (Sunday), and 2 to 7 become 1 to 6.
int QtWeekday(int ruleWeekday) {
  return ruleWeekday == 1 ? 7 : ruleWeekday - 1;
}

QString ExDateText(const TDateItem& item) {
  const TUserFormats& formats = UserFormats();
  auto day = [&](const QDateTime& value) { return value.date().toString(formats.ShortDateFormat); };
  auto time = [&](const QDateTime& value) { return value.time().toString(formats.ShortTimeFormat); };
  const QDateTime& from = item.StartDate;
  const QDateTime& to = item.EndDate;
  // Midnight at both ends is read as whole days, so no times are shown; equal dates then give a
  // single day. In the other cases the end's date is written only if it differs from the start's.
  if (from.time() == QTime(0, 0) && to.time() == QTime(0, 0)) {
    return from.date() == to.date() ? day(from) : day(from) + QStringLiteral(" - ") + day(to);
  }
  if (from.date() == to.date()) return day(from) + QLatin1Char(' ') + time(from) + QStringLiteral(" - ") + time(to);
  return day(from) + QLatin1Char(' ') + time(from) + QStringLiteral(" - ") + day(to) + QLatin1Char(' ') + time(to);
}

// Returns the widget with its own type, so creating, naming and storing it fit in one expression.
template <typename T>
T* Named(T* widget, const char* name) {
  widget->setObjectName(QLatin1String(name));
  return widget;
}

}  // namespace

TLocalizedTexts& TfrmRecurrenceEditor::Texts() {
  // One table serves all instances and is built on the first call. The %1 in IDS_0 takes one of
  // the reasons IDS_1 to IDS_8, while the %1 in the two day captions takes the start's day of the
  // month.
  static TLocalizedTexts texts(
      QStringLiteral("siLangLinked_frmRecurrenceEditor"),
      {
          {"Caption", "Recurrence"},
          {"gbPattern.Caption", "Pattern"},
          {"rbNone.Caption", "&None"},
          {"rbHourly.Caption", "&Hourly"},
          {"rbDaily.Caption", "&Daily"},
          {"rbWeekly.Caption", "&Weekly"},
          {"rbMonthly.Caption", "&Monthly"},
          {"rbYearly.Caption", "&Yearly"},
          {"lblEvery.Caption", "Every"},
          {"lblNoDay.Caption", "No day ticked: the weekday of the start"},
          {"rbMonthDay.Caption", "On d&ay %1"},
          {"rbMonthNth.Caption", "On &the"},
          {"lblIn.Caption", "&In"},
          {"rbYearDay.Caption", "On d&ay %1"},
          {"rbYearNth.Caption", "On &the"},
          {"gbEnd.Caption", "End"},
          {"rbNoEnd.Caption", "No &end date"},
          {"rbEndAfter.Caption", "End a&fter"},
          {"lblOccurrences.Caption", "occurrences"},
          {"rbEndBy.Caption", "End &by"},
          {"gbExceptions.Caption", "Excluded occurrences"},
          {"btnRemove.Caption", "&Remove"},
          {"Button1.Caption", "&Ok"},
          {"Button2.Caption", "&Cancel"},
          {"IDS_0", "This rule cannot be shown here: %1. It stays as it is unless you change it."},
          {"IDS_1", "it cannot be read (%1)"},
          {"IDS_2", "it names no frequency"},
          {"IDS_3", "it repeats at listed hours"},
          {"IDS_4", "its interval is below 1"},
          {"IDS_5", "it has both a number of occurrences and an end date"},
          {"IDS_6", "its weekdays do not fit its frequency"},
          {"IDS_7", "its months do not fit its frequency"},
          {"IDS_8", "it uses parts this editor does not show"},
          {"IDS_9", "The end date lies before the start of the series."},
          {"IDS_10", "hour(s)"},
          {"IDS_11", "day(s)"},
          {"IDS_12", "week(s)"},
          {"IDS_13", "month(s)"},
          {"IDS_14", "year(s)"},
          {"IDS_15", "first"},
          {"IDS_16", "second"},
          {"IDS_17", "third"},
          {"IDS_18", "fourth"},
          {"IDS_19", "fifth"},
      });
  return texts;
}

TfrmRecurrenceEditor::TfrmRecurrenceEditor(const QString& rule, const QDateTime& start, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_model(rule, start) {
  setObjectName(QStringLiteral("frmRecurrenceEditor"));
  m_loading = true;  // until LoadControls: filling the controls changes no choice
  Build();
  FillLocaleLists();
  // Registered only after Build and FillLocaleLists, because UpdateStrings writes to the controls
  // they create and to the combo items they add.
  m_languageLink = TLanguageManager::Instance().AddObserver([this] { UpdateStrings(); });
  // Needs the filled combo boxes: an index or a weekday can be selected only once its item exists.
  LoadControls();
  UpdateStrings();
}

// Runs a change of the choices made by the user; signals of the controls
// being filled or loaded change nothing.
template <typename F>
void TfrmRecurrenceEditor::Change(F&& change) {
  if (m_loading) return;
  change();
  // Which controls are enabled depends on the choices, so this has to run after the change and not
  // before it.
  UpdateEnabling();
}

// Building ---------------------------------------------------------------

void TfrmRecurrenceEditor::Build() {
  m_lblNote = Named(new QLabel(this), "lblNote");
  m_lblNote->setTextFormat(Qt::PlainText);
  m_lblNote->setWordWrap(true);
  m_edtRule = Named(new QLineEdit(m_model.RuleRead(), this), "edtRule");
  m_edtRule->setReadOnly(true);
  // A rule too long for the field shows its beginning instead of its end.
  m_edtRule->setCursorPosition(0);
  // The note and the rule's text are shown or hidden once, here. For a rule that cannot be shown
  // they stay in view even after the user picks another pattern.
  m_lblNote->setVisible(!m_model.Readable());
  m_edtRule->setVisible(!m_model.Readable());

  m_gbPattern = Named(new QGroupBox(this), "gbPattern");
  m_kinds = new QButtonGroup(this);
  auto* kindColumn = new QVBoxLayout;
  for (int i = 0; i < 6; ++i) {
    auto* button = Named(new QRadioButton(m_gbPattern), kKindNames[i]);
    m_kinds->addButton(button, i);
    kindColumn->addWidget(button);
    m_kindButtons[static_cast<std::size_t>(i)] = button;
  }
  kindColumn->addStretch();
  // idClicked reports clicks and not setChecked, so the LoadControls call below cannot set off
  // this handler again. That call stands outside Change because Change does nothing but alter the
  // choices and the enabling.
  connect(m_kinds, &QButtonGroup::idClicked, this, [this](int id) {
    Change([&] { m_model.SetKind(static_cast<TRecurrenceKind>(id)); });
    LoadControls();  // a kind may bring its own defaults (the start's weekday)
  });

  m_lblEvery = Named(new QLabel(m_gbPattern), "lblEvery");
  m_seInterval = Named(new QSpinBox(m_gbPattern), "seInterval");
  m_seInterval->setRange(1, TRecurrenceEditorModel::kMaxInterval);
  m_lblEvery->setBuddy(m_seInterval);
  m_lblUnit = Named(new QLabel(m_gbPattern), "lblUnit");
  connect(m_seInterval, &QSpinBox::valueChanged, this,
          [this](int value) { Change([&] { m_model.Choices().Interval = value; }); });
  auto* everyRow = new QHBoxLayout;
  everyRow->addWidget(m_lblEvery);
  everyRow->addWidget(m_seInterval);
  everyRow->addWidget(m_lblUnit);
  everyRow->addStretch();

  m_pgDetails = Named(new QStackedWidget(m_gbPattern), "pgDetails");
  // The pages are added in the order of TPage, since UpdateEnabling selects them by number. They
  // are created without a parent; the stacked widget takes ownership of them.
  m_pgDetails->addWidget(Named(new QWidget, "pgNone"));
  m_pgDetails->addWidget(BuildWeeklyPage());
  m_pgDetails->addWidget(BuildMonthDayPage(m_monthly, "Month", false));
  m_pgDetails->addWidget(BuildMonthDayPage(m_yearly, "Year", true));

  auto* details = new QVBoxLayout;
  details->addLayout(everyRow);
  details->addWidget(m_pgDetails);
  details->addStretch();
  auto* pattern = new QHBoxLayout(m_gbPattern);
  pattern->addLayout(kindColumn);
  pattern->addSpacing(12);
  pattern->addLayout(details, 1);

  const TOkCancelButtons buttons = MakeOkCancelButtons(*this);
  m_button1 = buttons.Ok;
  m_button2 = buttons.Cancel;

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(8, 8, 8, 8);
  column->addWidget(m_lblNote);
  column->addWidget(m_edtRule);
  column->addWidget(m_gbPattern);
  column->addWidget(BuildEndGroup());
  column->addWidget(BuildExceptionsGroup());
  column->addLayout(buttons.Row);
}

QWidget* TfrmRecurrenceEditor::BuildWeeklyPage() {
  auto* page = Named(new QWidget, "pgWeekly");
  auto* grid = new QGridLayout;
  grid->setContentsMargins(0, 0, 0, 0);
  const std::array<int, 7> order = WeekdaysInLocaleOrder(locale());
  for (int i = 0; i < 7; ++i) {
    const int weekday = order[static_cast<std::size_t>(i)];
    auto* box = new QCheckBox(page);
    box->setObjectName(QStringLiteral("cbDay%1").arg(weekday));
    // The boxes are laid out in the locale's order but stored by rule number, so index 0 is Sunday
    // in every locale and DayBox does not depend on the layout.
    m_dayBoxes[static_cast<std::size_t>(weekday - 1)] = box;
    // Four boxes go in the first row and three in the second: the sixth box, i = 5, lands in row
    // 1, column 1.
    grid->addWidget(box, i / 4, i % 4);
    connect(box, &QCheckBox::toggled, this, [this, weekday](bool on) {
      // The bit number is the rule's weekday, 1 to 7, and not the position of the box on the page.
      Change([&] { m_model.Choices().WeekDays.set(static_cast<std::size_t>(weekday), on); });
    });
  }
  m_lblNoDay = Named(new QLabel(page), "lblNoDay");
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(grid);
  layout->addWidget(m_lblNoDay);
  layout->addStretch();
  return page;
}

// Builds the details for both monthly and yearly rules. The prefix forms the object names: "Month"
// gives pgMonthly, rbMonthDay and cmbMonthOrdinal. Both pages write to the same MonthDay, Ordinal
// and Weekday choices, so a setting made on one also holds for the other. With a month row on top,
// the remaining rows move down by one.
QWidget* TfrmRecurrenceEditor::BuildMonthDayPage(TMonthDayControls& controls, const char* prefix, bool withMonth) {
  const QString name = QLatin1String(prefix);
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("pg") + name + QStringLiteral("ly"));
  auto* layout = new QGridLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  int row = 0;
  if (withMonth) {
    m_lblIn = Named(new QLabel(page), "lblIn");
    m_cmbMonth = Named(new QComboBox(page), "cmbMonth");
    m_lblIn->setBuddy(m_cmbMonth);
    layout->addWidget(m_lblIn, row, 0);
    layout->addWidget(m_cmbMonth, row, 1, 1, 2);
    connect(m_cmbMonth, &QComboBox::currentIndexChanged, this,
            [this](int index) { Change([&] { m_model.Choices().Month = index + 1; }); });
    ++row;
  }
  // The two radio buttons exclude each other because they have the same parent, so they need no
  // button group. Each page therefore keeps a pair of its own.
  controls.Day = new QRadioButton(page);
  controls.Day->setObjectName(QStringLiteral("rb") + name + QStringLiteral("Day"));
  controls.Nth = new QRadioButton(page);
  controls.Nth->setObjectName(QStringLiteral("rb") + name + QStringLiteral("Nth"));
  controls.Ordinal = new QComboBox(page);
  controls.Ordinal->setObjectName(QStringLiteral("cmb") + name + QStringLiteral("Ordinal"));
  controls.Weekday = new QComboBox(page);
  controls.Weekday->setObjectName(QStringLiteral("cmb") + name + QStringLiteral("Weekday"));
  layout->addWidget(controls.Day, row, 0, 1, 3);
  layout->addWidget(controls.Nth, row + 1, 0);
  layout->addWidget(controls.Ordinal, row + 1, 1);
  layout->addWidget(controls.Weekday, row + 1, 2);
  layout->setColumnStretch(3, 1);
  layout->setRowStretch(row + 2, 1);
  connect(controls.Day, &QRadioButton::clicked, this,
          [this] { Change([&] { m_model.Choices().MonthDay = TMonthDayMode::DayOfStart; }); });
  connect(controls.Nth, &QRadioButton::clicked, this,
          [this] { Change([&] { m_model.Choices().MonthDay = TMonthDayMode::NthWeekday; }); });
  connect(controls.Ordinal, &QComboBox::currentIndexChanged, this,
          [this](int index) { Change([&] { m_model.Choices().Ordinal = index + 1; }); });
  QComboBox* weekdays = controls.Weekday;
  // The combo lists the weekdays in the locale's order, so its index says nothing about the rule's
  // number; that number is taken from the item's data.
  connect(weekdays, &QComboBox::currentIndexChanged, this, [this, weekdays](int index) {
    Change([&] { m_model.Choices().Weekday = weekdays->itemData(index).toInt(); });
  });
  return page;
}

QGroupBox* TfrmRecurrenceEditor::BuildEndGroup() {
  m_gbEnd = Named(new QGroupBox(this), "gbEnd");
  m_rbNoEnd = Named(new QRadioButton(m_gbEnd), "rbNoEnd");
  m_rbEndAfter = Named(new QRadioButton(m_gbEnd), "rbEndAfter");
  m_seCount = Named(new QSpinBox(m_gbEnd), "seCount");
  m_seCount->setRange(1, TRecurrenceEditorModel::kMaxCount);
  m_lblOccurrences = Named(new QLabel(m_gbEnd), "lblOccurrences");
  m_rbEndBy = Named(new QRadioButton(m_gbEnd), "rbEndBy");
  m_deUntil = Named(new QDateEdit(m_gbEnd), "deUntil");
  m_deUntil->setCalendarPopup(true);
  m_deUntil->setDisplayFormat(UserFormats().ShortDateFormat);
  // By default a QDateEdit does not go back beyond 14 September 1752; the wider range lets earlier
  // dates be shown and entered.
  m_deUntil->setDateRange(QDate(100, 1, 1), QDate(9999, 12, 31));
  auto* grid = new QGridLayout(m_gbEnd);
  grid->addWidget(m_rbNoEnd, 0, 0, 1, 3);
  grid->addWidget(m_rbEndAfter, 1, 0);
  grid->addWidget(m_seCount, 1, 1);
  grid->addWidget(m_lblOccurrences, 1, 2);
  grid->addWidget(m_rbEndBy, 2, 0);
  grid->addWidget(m_deUntil, 2, 1, 1, 2);
  grid->setColumnStretch(3, 1);
  connect(m_rbNoEnd, &QRadioButton::clicked, this, [this] { Change([&] { m_model.SetEnd(TRecurrenceEnd::Never); }); });
  connect(m_rbEndAfter, &QRadioButton::clicked, this,
          [this] { Change([&] { m_model.SetEnd(TRecurrenceEnd::AfterCount); }); });
  // Choosing this end can give the model an until date, hence the reload. It does not come back
  // here, since clicked is not sent by setChecked.
  connect(m_rbEndBy, &QRadioButton::clicked, this, [this] {
    Change([&] { m_model.SetEnd(TRecurrenceEnd::ByDate); });
    LoadControls();  // shows the until date it starts with
  });
  connect(m_seCount, &QSpinBox::valueChanged, this,
          [this](int value) { Change([&] { m_model.Choices().Count = value; }); });
  connect(m_deUntil, &QDateEdit::dateChanged, this, [this](const QDate& date) {
    Change([&] {
      // Only the date is replaced. An until of 10 May 21:59 UTC moved to 12 May becomes 12 May
      // 21:59 UTC; without a valid until the time is midnight UTC.
      QDateTime& until = m_model.Choices().Until;
      until = QDateTime(date, until.isValid() ? until.time() : QTime(0, 0), Qt::UTC);
    });
  });
  return m_gbEnd;
}

QGroupBox* TfrmRecurrenceEditor::BuildExceptionsGroup() {
  m_gbExceptions = Named(new QGroupBox(this), "gbExceptions");
  m_lbExDates = Named(new QListWidget(m_gbExceptions), "lbExDates");
  m_lbExDates->setSelectionMode(QAbstractItemView::SingleSelection);
  // Room for four rows, and never less than the list itself asks for.
  m_lbExDates->setFixedHeight(std::max(m_lbExDates->minimumSizeHint().height(),
                                       4 * m_lbExDates->fontMetrics().height() + 2 * m_lbExDates->frameWidth() + 8));
  m_btnRemove = Named(new QPushButton(m_gbExceptions), "btnRemove");
  connect(m_lbExDates, &QListWidget::currentRowChanged, this, [this] { UpdateEnabling(); });
  connect(m_btnRemove, &QPushButton::clicked, this, [this] {
    // Read before FillExDates, which clears the list and its current row with it. The button is
    // enabled only with a current row, so this is a valid index.
    const int row = m_lbExDates->currentRow();
    Change([&] { m_model.RemoveExDate(row); });
    FillExDates();
    // Keeps the selection at the same place, or on the new last row. Removing row 2 of three gives
    // min(2, 1) = 1; removing the only entry gives min(0, -1) = -1, which selects nothing.
    m_lbExDates->setCurrentRow(std::min(row, m_lbExDates->count() - 1));
    // setCurrentRow sends no signal when the row stays the same, so the Remove button is brought
    // up to date here in any case.
    UpdateEnabling();
  });
  auto* side = new QVBoxLayout;
  side->addWidget(m_btnRemove);
  side->addStretch();
  auto* row = new QHBoxLayout(m_gbExceptions);
  row->addWidget(m_lbExDates, 1);
  row->addLayout(side);
  return m_gbExceptions;
}

// Day and month names come from the widget's locale, not from the text table. They are filled in
// once, and UpdateStrings leaves them alone when the language changes.
void TfrmRecurrenceEditor::FillLocaleLists() {
  const QLocale names = locale();
  for (int weekday = 1; weekday <= 7; ++weekday) {
    DayBox(weekday).setText(names.standaloneDayName(QtWeekday(weekday), QLocale::ShortFormat));
  }
  const std::array<int, 7> order = WeekdaysInLocaleOrder(names);
  for (QComboBox* combo : {m_monthly.Weekday, m_yearly.Weekday}) {
    // The rule number travels with each item as data: LoadControls finds the item by it, and the
    // change handler reads it back.
    for (int weekday : order) combo->addItem(names.standaloneDayName(QtWeekday(weekday), QLocale::LongFormat), weekday);
  }
  for (int month = 1; month <= 12; ++month) m_cmbMonth->addItem(names.standaloneMonthName(month, QLocale::LongFormat));
  for (QComboBox* combo : {m_monthly.Ordinal, m_yearly.Ordinal}) {
    // Adds empty items so that LoadControls has something to select; UpdateStrings supplies the
    // words. There are five of them, IDS_15 to IDS_19, so kMaxOrdinal must not exceed five.
    for (int i = 0; i < TRecurrenceEditorModel::kMaxOrdinal; ++i) combo->addItem(QString());
  }
}

// Texts ------------------------------------------------------------------

QString TfrmRecurrenceEditor::NoteText() const {
  // The number of the reason's text. It starts at the general reason, which also covers a problem
  // that none of the cases below names.
  int reason = 8;
  switch (m_model.Problem()) {
    case TRuleProblem::None: return QString();
    // The parser's message goes into IDS_1 first, and that result into IDS_0: "This rule cannot be
    // shown here: it cannot be read (...). It stays as it is unless you change it."
    case TRuleProblem::Unparsable: return Texts().Text(0).arg(Texts().Text(1).arg(m_model.ParseError()));
    case TRuleProblem::NoFrequency: reason = 2; break;
    case TRuleProblem::Hours: reason = 3; break;
    case TRuleProblem::Interval: reason = 4; break;
    case TRuleProblem::CountAndUntil: reason = 5; break;
    case TRuleProblem::Weekdays: reason = 6; break;
    case TRuleProblem::Months: reason = 7; break;
    case TRuleProblem::Other: reason = 8; break;
  }
  return Texts().Text(0).arg(Texts().Text(reason));
}

// Sets the texts again at construction and on each language change. The choices are not touched,
// so a change of language in mid-edit loses no input.
void TfrmRecurrenceEditor::UpdateStrings() {
  auto caption = [](const char* control) {
    return Texts().Text(QLatin1String(control) + QStringLiteral(".Caption"));
  };
  const QString startDay = QString::number(m_model.Start().date().day());
  setWindowTitle(Texts().Text(QStringLiteral("Caption")));
  m_lblNote->setText(NoteText());
  m_gbPattern->setTitle(caption("gbPattern"));
  for (int i = 0; i < 6; ++i) m_kindButtons[static_cast<std::size_t>(i)]->setText(caption(kKindNames[i]));
  m_lblEvery->setText(caption("lblEvery"));
  // The unit's room fits the longest unit, so changing the kind never cuts one.
  int widestUnit = 0;
  for (int i = 0; i < 5; ++i) {
    widestUnit = std::max(widestUnit, m_lblUnit->fontMetrics().horizontalAdvance(Texts().Text(kFirstUnitText + i)));
  }
  m_lblUnit->setMinimumWidth(widestUnit);
  m_lblNoDay->setText(caption("lblNoDay"));
  // A translation may leave the day out.
  auto withDay = [&](const QString& text) { return text.contains(QLatin1String("%1")) ? text.arg(startDay) : text; };
  // For a start on the 17th the caption reads "On d&ay 17".
  m_monthly.Day->setText(withDay(caption("rbMonthDay")));
  m_monthly.Nth->setText(caption("rbMonthNth"));
  m_lblIn->setText(caption("lblIn"));
  m_yearly.Day->setText(withDay(caption("rbYearDay")));
  m_yearly.Nth->setText(caption("rbYearNth"));
  for (QComboBox* combo : {m_monthly.Ordinal, m_yearly.Ordinal}) {
    // Changing an item's text keeps the current index, so no choice changes although m_loading is
    // not set here.
    for (int i = 0; i < combo->count(); ++i) combo->setItemText(i, Texts().Text(kFirstOrdinalText + i));
  }
  m_gbEnd->setTitle(caption("gbEnd"));
  m_rbNoEnd->setText(caption("rbNoEnd"));
  m_rbEndAfter->setText(caption("rbEndAfter"));
  m_lblOccurrences->setText(caption("lblOccurrences"));
  m_rbEndBy->setText(caption("rbEndBy"));
  m_gbExceptions->setTitle(caption("gbExceptions"));
  m_btnRemove->setText(caption("btnRemove"));
  SetUniformButtonSize({m_btnRemove});
  m_button1->setText(caption("Button1"));
  m_button2->setText(caption("Button2"));
  SetUniformButtonSize({m_button1, m_button2});
  // The unit beside the interval is written by UpdateEnabling, so it must run again to appear in
  // the new language.
  UpdateEnabling();
  // Comes last because the size needed depends on the texts and button sizes set above.
  FitDialogToContents(*this, kDesignedClientSize);
}

// Choices <-> controls ---------------------------------------------------

void TfrmRecurrenceEditor::LoadControls() {
  // While this is set, Change ignores the signals the controls send as they are filled. Without
  // it, a half-loaded dialog would write old control values back over the choices still to be
  // loaded.
  m_loading = true;
  const TRecurrenceChoices& c = m_model.Choices();
  if (c.Kind == TRecurrenceKind::Unknown) {
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // while all the buttons are cleared. The dialog then shows no kind as chosen until the user
    // picks one.
    m_kinds->setExclusive(false);
    for (QRadioButton* button : m_kindButtons) button->setChecked(false);
    m_kinds->setExclusive(true);
  } else {
    KindButton(c.Kind).setChecked(true);
  }
  // The spin box limits the value to its range, but the resulting signal is ignored while loading.
  // The model therefore keeps its own number until the user changes the control.
  m_seInterval->setValue(c.Interval);
  for (int weekday = 1; weekday <= 7; ++weekday) DayBox(weekday).setChecked(c.WeekDays.test(static_cast<std::size_t>(weekday)));
  for (TMonthDayControls* controls : {&m_monthly, &m_yearly}) {
    (c.MonthDay == TMonthDayMode::NthWeekday ? controls->Nth : controls->Day)->setChecked(true);
    // Ordinals count from 1 and combo indexes from 0: "first" is 1 and sits at index 0.
    controls->Ordinal->setCurrentIndex(c.Ordinal - 1);
    controls->Weekday->setCurrentIndex(controls->Weekday->findData(c.Weekday));
  }
  // A choice without a month shows the start's month, for example index 2 for March. This is
  // display only; the model's Month is not set.
  m_cmbMonth->setCurrentIndex((c.Month >= 1 ? c.Month : m_model.Start().date().month()) - 1);
  switch (c.End) {
    case TRecurrenceEnd::Never: m_rbNoEnd->setChecked(true); break;
    case TRecurrenceEnd::AfterCount: m_rbEndAfter->setChecked(true); break;
    case TRecurrenceEnd::ByDate: m_rbEndBy->setChecked(true); break;
  }
  m_seCount->setValue(c.Count);
  // As with the month, the start's date merely fills the field if there is no valid until date;
  // the choice itself stays without one.
  m_deUntil->setDate(c.Until.isValid() ? c.Until.date() : m_model.Start().date());
  FillExDates();
  m_loading = false;
  UpdateEnabling();
}

void TfrmRecurrenceEditor::FillExDates() {
  // Restored at the end instead of simply cleared, because LoadControls calls this with the flag
  // already set, whereas the Remove button calls it with the flag off.
  const bool loading = m_loading;
  m_loading = true;
  m_lbExDates->clear();
  // The rows follow the order of ExDates, which lets the Remove button pass its row number on as
  // the index of the entry.
  for (const TDateItem& item : m_model.Choices().ExDates) m_lbExDates->addItem(ExDateText(item));
  m_loading = loading;
}

// Reads the choices and the list's current row and changes neither, so it can be called after any
// step and as often as needed.
void TfrmRecurrenceEditor::UpdateEnabling() {
  const TRecurrenceChoices& c = m_model.Choices();
  const bool active = IsActive(c.Kind);
  m_lblEvery->setEnabled(active);
  m_seInterval->setEnabled(active);
  m_lblUnit->setEnabled(active);
  const int kindIndex = static_cast<int>(c.Kind);
  // Hourly is kind 1 and takes the first unit text: 10 + 1 - 1 = 10, "hour(s)". Weekly, 3, gives
  // 12, "week(s)". None and Unknown have no unit, so the label is emptied.
  m_lblUnit->setText(active ? Texts().Text(kFirstUnitText + kindIndex - 1) : QString());
  m_pgDetails->setCurrentIndex(PageOf(c.Kind));
  for (TMonthDayControls* controls : {&m_monthly, &m_yearly}) {
    const bool nth = c.MonthDay == TMonthDayMode::NthWeekday;
    controls->Ordinal->setEnabled(nth);
    controls->Weekday->setEnabled(nth);
  }
  m_gbEnd->setEnabled(active);
  // These settings take effect only while gbEnd is enabled, since Qt keeps the children of a
  // disabled group disabled.
  m_seCount->setEnabled(c.End == TRecurrenceEnd::AfterCount);
  m_lblOccurrences->setEnabled(c.End == TRecurrenceEnd::AfterCount);
  m_deUntil->setEnabled(c.End == TRecurrenceEnd::ByDate);
  m_gbExceptions->setEnabled(active);
  m_btnRemove->setEnabled(active && m_lbExDates->currentRow() >= 0);
}

QRadioButton& TfrmRecurrenceEditor::KindButton(TRecurrenceKind kind) {
  // The limits keep the index within the six buttons. Unknown has no button of its own, so
  // LoadControls deals with it before coming here.
  const int index = std::clamp(static_cast<int>(kind), 0, 5);
  return *m_kindButtons[static_cast<std::size_t>(index)];
}

void TfrmRecurrenceEditor::accept() {
  // An until date before the start is the one result that keeps the dialog open: the user gets a
  // warning and the focus moves to the date. With other results the dialog closes as accepted.
  if (m_model.Check() == TRecurrenceEditorModel::TCheck::UntilBeforeStart) {
    TMessageWin message;
    message.Execute(Texts().Text(9), ApplicationTitle(), 0, TMsgDlgBtn::mbOK, TMsgDlgType::mtWarning);
    m_deUntil->setFocus();
    return;
  }
  QDialog::accept();
}

// The caller's rule is replaced only when the dialog is accepted; after a cancel it is untouched
// and the result is false. True means accepted, not that the rule differs from before.
bool EditRecurrence(QString& rule, const QDateTime& start) {
  TfrmRecurrenceEditor form(rule, start);
  CenterOnMainWindow(form);
  if (form.exec() != QDialog::Accepted) return false;
  rule = form.ResultRule();
  return true;
}

}  // namespace zelvane
