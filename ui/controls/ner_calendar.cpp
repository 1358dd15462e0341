/*
 * Paints one or more month panels and turns mouse input into a selected day or range. The
 * selection and the first month shown are the state; a TNerCalendarLayout supplies the rectangles
 * and hit tests to painting and mouse handling alike, so what is drawn is also what responds.
 * EnsureLayout must run before the layout is read, and it notices only a new size, so changes of
 * font or options call Relayout themselves. The date setters go through ChangeSelection, which
 * emits OnChange, while press and drag write the dates directly and leave the report to the
 * button's release.
 */
#include "ui/controls/ner_calendar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "data/shared/user_formats.h"
#include "data/texts/localized_texts.h"
#include "ui/controls/application.h"
#include "ui/controls/month_select.h"

namespace zelvane {

namespace {

const QColor kSilver(0xC0, 0xC0, 0xC0);

// The class library's colours are 0x00BBGGRR.
QColor FromTColor(int color) {
  return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

// Qt's weekday (1 Monday .. 7 Sunday) of a StartingDay-style number (0 Sunday .. 6 Saturday).
int QtWeekday(int day) {
  // The second modulo brings negative numbers into range: -1 becomes 6, Saturday. The headings
  // pass StartingDay + i, at most 12, which wraps to 5, Friday.
  const int d = ((day % 7) + 7) % 7;
  return d == 0 ? 7 : d;
}

}  // namespace

const QColor TNerCalendar::kDefaultBackColor = FromTColor(16777215);
// 15780518 is 0xF0CAA6, so the low byte gives red 166, the next green 202 and the high one blue
// 240.
const QColor TNerCalendar::kDefaultAlternateColor = FromTColor(15780518);

// One table serves every calendar; it is built on the first call. FooterText reads entry 0 and the
// week column's heading entry 1, so the numbers must stay in step with those calls.
TLocalizedTexts& TNerCalendar::Texts() {
  static TLocalizedTexts texts(QStringLiteral("NerCalendar"), {
                                                                  {"IDS_0", "Today: "},
                                                                  {"IDS_1", "WK"},
                                                              });
  return texts;
}

TNerCalendar::TNerCalendar(QWidget* parent) : QWidget(parent) {
  // Moves must arrive with no button held, or UpdateHover could not underline titles and colour
  // the arrows.
  setMouseTracking(true);
  // Qt no longer clears the background before a paint, so Paint has to cover the whole client area
  // itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  m_date = QDate::currentDate();
  m_endDate = m_date;
  m_firstMonth = TNerCalendarLayout::MonthIndex(m_date);
  resize(kDefaultSize);
  // A widget not yet shown gets no resize event, so the first layout is made here.
  Relayout();
  m_languageLink = TLanguageManager::Instance().AddObserver([this] { update(); });
}

TNerCalendar::~TNerCalendar() = default;

// Measures "XXXI" as the widest text a cell must hold, so the cell size depends on the font and
// not on the locale's names. It is const because reading methods need it too; m_layout is mutable
// for that reason.
void TNerCalendar::Relayout() const {
  const QFontMetrics metrics(font());
  m_layout.Arrange(size(), m_options, metrics.horizontalAdvance(QStringLiteral("XXXI")), metrics.height());
}

QSize TNerCalendar::OneMonthSize() const {
  const QFontMetrics metrics(font());
  return TNerCalendarLayout::OneMonthSize(m_options, metrics.horizontalAdvance(QStringLiteral("XXXI")),
                                          metrics.height());
}

void TNerCalendar::EnsureLayout() const {
  if (m_layout.Client() != size()) Relayout();
  // A calendar too low for every week shows the selected day's.
  m_layout.ShowWeekOf(m_firstMonth, m_date);
}

const TNerCalendarLayout& TNerCalendar::Layout() const {
  EnsureLayout();
  return m_layout;
}

// Selection -------------------------------------------------------------

void TNerCalendar::ScrollToShow(const QDate& date) {
  if (!date.isValid()) return;
  EnsureLayout();
  const int month = TNerCalendarLayout::MonthIndex(date);
  const int last = m_firstMonth + m_layout.PanelCount() - 1;
  if (month > last) {
    m_firstMonth = month - (m_layout.PanelCount() - 1);
  } else if (month < m_firstMonth) {
    m_firstMonth = month;
  }
}

// The dates and the first month are in place before OnChange fires, so a handler that reads the
// calendar sees the new state. The signal is sent even when the dates are the same as before.
void TNerCalendar::ChangeSelection(QDate start, QDate end, QDate shown) {
  m_date = start;
  m_endDate = end;
  ScrollToShow(shown);
  emit OnChange();
  update();
}

void TNerCalendar::SetDate(QDate date) {
  if (date.isValid()) ChangeSelection(date, date, date);
}

// Moves the start alone and does not order the two ends: a start after the end is kept as given,
// and painting sorts them for itself.
void TNerCalendar::SetStartDate(QDate date) {
  if (date.isValid()) ChangeSelection(date, m_endDate, date);
}

void TNerCalendar::SetEndDate(QDate date) {
  if (date.isValid()) ChangeSelection(m_date, date, date);
}

void TNerCalendar::SetDateRange(QDate start, QDate end) {
  // Scrolls to the start, so the end of a long range may lie beyond the last panel.
  if (start.isValid() && end.isValid()) ChangeSelection(start, end, start);
}

void TNerCalendar::SetStartMonth(const QDate& month) {
  if (!month.isValid()) return;
  // Only the month counts; the day within it is dropped.
  m_firstMonth = TNerCalendarLayout::MonthIndex(month);
  BringSelectionIntoView();
  update();
}

void TNerCalendar::MoveMonths(int months) {
  m_firstMonth += months;
  BringSelectionIntoView();
  update();
}

// Collapses a selection that has left the view to a single day with the start's day number. With
// one panel and 31 May selected, the next arrow gives 30 June, as SameDayIn limits the day to the
// month's length. The end is tested against the last month and the start against the first, so a
// range reaching past either side collapses as well.
void TNerCalendar::BringSelectionIntoView() {
  EnsureLayout();
  const int last = m_firstMonth + m_layout.PanelCount() - 1;
  if (TNerCalendarLayout::MonthIndex(m_endDate) > last) SetDate(TNerCalendarLayout::SameDayIn(last, m_date.day()));
  // After a correction above, the start already lies in the last month shown, so this test does
  // not move it a second time.
  if (TNerCalendarLayout::MonthIndex(m_date) < m_firstMonth) {
    SetDate(TNerCalendarLayout::SameDayIn(m_firstMonth, m_date.day()));
  }
}

bool TNerCalendar::DateAtPos(const QPoint& point, QDate& date) const {
  EnsureLayout();
  return m_layout.DateAtPos(point, m_firstMonth, date);
}

// Options ----------------------------------------------------------------

void TNerCalendar::SetStartingDay(int day) {
  // Wraps any number into 0..6, so 7 means Sunday again and -1 Saturday.
  m_options.StartingDay = ((day % 7) + 7) % 7;
  // The layout holds its own copy of the options for hit tests. Without this call a click would be
  // read with the old first weekday until the next paint.
  Relayout();
  update();
}

void TNerCalendar::SetBackColor(const QColor& color) {
  m_backColor = color;
  update();
}

void TNerCalendar::SetAlternateColor(const QColor& color) {
  m_alternateColor = color;
  update();
}

void TNerCalendar::SetFontColor(const QColor& color) {
  m_fontColor = color;
  update();
}

void TNerCalendar::SetMultipleMonths(bool on) {
  m_options.MultipleMonths = on;
  Relayout();
  update();
}

void TNerCalendar::SetShowWeekNumbers(bool on) {
  m_options.ShowWeekNumbers = on;
  // The week numbers take an eighth column, so every cell narrows: at a width of 230, from 32 to
  // 28 pixels.
  Relayout();
  update();
}

void TNerCalendar::SetShowFooter(bool on) {
  m_options.ShowFooter = on;
  Relayout();
  update();
}

// Texts ------------------------------------------------------------------

QString TNerCalendar::TitleText(int panel) const {
  const QDate month = TNerCalendarLayout::MonthStart(m_firstMonth + panel);
  // The standalone form is the one for a month named without a day, which differs in languages
  // that inflect month names.
  return locale().standaloneMonthName(month.month(), QLocale::LongFormat) + QLatin1Char(' ') +
         QString::number(month.year());
}

// Built anew on each call, so the date follows the clock. The hit tests measure this same text.
QString TNerCalendar::FooterText() const {
  const QDate today = QDate::currentDate();
  return Texts().Text(0) + locale().dayName(today.dayOfWeek(), QLocale::LongFormat) + QStringLiteral(", ") +
         today.toString(UserFormats().ShortDateFormat);
}

QColor TNerCalendar::TextOnAlternate() const {
  // Judges the colour by its red part alone. The default has red 166, so text on it takes the font
  // colour; at 128 or less it takes the background colour.
  return m_alternateColor.red() > 128 ? m_fontColor : m_backColor;
}

namespace {

QFont Styled(const QFont& base, bool bold, bool underline) {
  QFont font = base;
  font.setBold(bold);
  font.setUnderline(underline);
  return font;
}

QSize TextSize(const QFont& font, const QString& text) {
  return QFontMetrics(font).size(Qt::TextSingleLine, text);
}

}  // namespace

// Painting ---------------------------------------------------------------

void TNerCalendar::paintEvent(QPaintEvent*) {
  // Lays out unconditionally, which also catches changes that EnsureLayout, comparing only sizes,
  // would miss.
  Relayout();
  QPainter painter(this);
  Paint(painter);
}

void TNerCalendar::Paint(QPainter& painter) {
  EnsureLayout();
  painter.fillRect(QRect(QPoint(0, 0), m_layout.Client()), m_backColor);
  for (int panel = 0; panel < m_layout.PanelCount(); ++panel) PaintPanel(painter, panel);
  if (m_options.ShowFooter) PaintFooter(painter);
  // The arrows lie on the title bands of the panels, so they must be painted after them.
  PaintArrows(painter);
}

void TNerCalendar::PaintPanel(QPainter& painter, int panel) {
  const QRect area = m_layout.PanelRect(panel);
  if (area.isEmpty()) return;
  painter.save();
  painter.setClipRect(area);
  painter.fillRect(area, m_alternateColor);
  // Everything below the title goes back to the background colour, which leaves the alternate
  // colour as the title band.
  painter.fillRect(area.adjusted(0, TNerCalendarLayout::kTitleHeight, 0, 0), m_backColor);

  painter.setFont(Styled(font(), true, m_hover == THover::Title && m_hoverPanel == panel));
  painter.setPen(TextOnAlternate());
  painter.drawText(QRect(area.left(), area.top(), area.width(), TNerCalendarLayout::kTitleHeight), Qt::AlignCenter,
                   TitleText(panel));

  if (m_layout.HasCells()) {
    const int h = m_layout.CellHeight();
    const int firstDay = m_layout.FirstDayColumn();
    painter.setFont(font());
    painter.setPen(m_fontColor);
    // A heading wider than its cell is shortened rather than run into the next.
    const QFontMetrics metrics(font());
    auto heading = [&](int column, const QString& text) {
      const QRect cell = m_layout.CellRect(panel, column, 0);
      painter.drawText(cell, Qt::AlignCenter, metrics.elidedText(text, Qt::ElideRight, cell.width()));
    };
    if (m_options.ShowWeekNumbers) heading(0, Texts().Text(1));
    for (int i = 0; i < 7; ++i) {
      // StartingDay + i runs past Saturday, and QtWeekday wraps it round.
      heading(firstDay + i, locale().standaloneDayName(QtWeekday(m_options.StartingDay + i), QLocale::ShortFormat));
    }
    const QRect first = m_layout.CellRect(panel, 0, 0);
    const QRect last = m_layout.CellRect(panel, m_layout.Columns() - 1, 0);
    const int lineY = area.top() + TNerCalendarLayout::kTitleHeight + h + 1;
    painter.drawLine(first.left(), lineY, last.right(), lineY);
    if (m_options.ShowWeekNumbers) {
      painter.setPen(QPen(kSilver, 1, Qt::DotLine));
      const int x = first.right() + 1;
      // Ends at the bottom of the last week shown: one row for the headings plus WeekRows rows of
      // days.
      painter.drawLine(x, lineY, x, area.top() + TNerCalendarLayout::kDaysTop + (m_layout.WeekRows() + 1) * h);
    }
    PaintDays(painter, panel);
  }

  // Panels are parted by a gap in the background colour, and a silver rule
  // where another panel follows on the right.
  painter.fillRect(QRect(area.right() - 2, area.top(), 3, area.height()), m_backColor);
  // The last panel of a row extends to the client's right edge, so its right() equals width - 1
  // and it gets no rule.
  if (area.right() < m_layout.Client().width() - 1 && m_layout.HasCells()) {
    const int h = m_layout.CellHeight();
    painter.setPen(kSilver);
    painter.drawLine(area.right() - 3, area.top() + TNerCalendarLayout::kDaysTop + 2 * h, area.right() - 3,
                     area.bottom() - h);
  }
  painter.restore();
}

void TNerCalendar::PaintDays(QPainter& painter, int panel) {
  const int month = m_firstMonth + panel;
  const QDate gridStart = TNerCalendarLayout::GridStart(month, m_options.StartingDay);
  // The end may lie before the start, during a drag or after SetStartDate, so the range is sorted
  // here.
  const QDate low = std::min(m_date, m_endDate);
  const QDate high = std::max(m_date, m_endDate);
  const QDate today = QDate::currentDate();
  const int screenWidth = screen() != nullptr ? screen()->geometry().width() : 1000;
  // One pixel of frame for each 1000 of screen width, rounded: 1920 gives 2 and 2560 gives 3,
  // never less than 1.
  const int todayPen = std::max(1, static_cast<int>(std::lround(screenWidth / 1000.0)));
  const int firstDay = m_layout.FirstDayColumn();
  for (int row = 1; row <= 6; ++row) {
    if (!m_layout.RowShown(panel, row)) continue;
    for (int d = 0; d < 7; ++d) {
      const QDate day = gridStart.addDays(7 * (row - 1) + d);
      const int column = firstDay + d;
      const QRect cell = m_layout.CellRect(panel, column, row);
      const bool inMonth = TNerCalendarLayout::MonthIndex(day) == month;
      // Grey days of a neighbouring month are not marked even when the range covers them.
      const bool selected = inMonth && day >= low && day <= high;
      // A selected day's number stands on the selection's colour, as every text there does.
      const QColor numberColor = selected ? TextOnAlternate()
                                 : inMonth ? m_fontColor
                                 : m_layout.IsShownDay(m_firstMonth, panel, day) ? kSilver
                                                                                 : m_backColor;
      // The order matters: the selection's fill goes first, then today's frame, then the number,
      // each on top of the one before.
      if (selected) PaintSelection(painter, cell, day);
      if (inMonth && day == today) {
        painter.save();
        painter.setPen(QPen(Qt::red, todayPen, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        // The stroke stays inside the cell.
        const qreal half = todayPen / 2.0;
        painter.drawRect(QRectF(cell).adjusted(half, half, -half, -half));
        painter.restore();
      }
      painter.save();
      painter.setPen(numberColor);
      painter.setBrush(Qt::NoBrush);
      bool defaultDraw = true;
      // The call-back's flag is true only for the selection's start, not for every day of a range.
      if (m_onCalDateDraw) m_onCalDateDraw(*this, painter, cell, column, row, day, day == m_date, defaultDraw);
      if (defaultDraw) painter.drawText(cell, Qt::AlignCenter, QString::number(day.day()));
      painter.restore();
      if (m_options.ShowWeekNumbers && d == 0) {
        // The week a click on the number opens: that of the day four columns on.
        const QDate weekDay = m_layout.DateOfCell(m_firstMonth, panel, 4, row);
        painter.setPen(m_fontColor);
        painter.drawText(m_layout.CellRect(panel, 0, row), Qt::AlignCenter, QString::number(weekDay.weekNumber()));
      }
    }
  }
}

// Days inside a range get a flat band, and both ends a rounded box. A single day is low and high
// at once, so it keeps the box without any band. The painter's state is restored for the number
// that follows.
void TNerCalendar::PaintSelection(QPainter& painter, const QRect& cell, const QDate& day) {
  const QDate low = std::min(m_date, m_endDate);
  const QDate high = std::max(m_date, m_endDate);
  const QRect band = cell.adjusted(0, 2, 0, -2);
  painter.save();
  if (day != low && day != high) {
    painter.fillRect(band, m_alternateColor);
  } else {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(m_alternateColor);
    painter.setBrush(m_alternateColor);
    painter.drawRoundedRect(QRectF(cell).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    // Joins the band on the side where the selection goes on.
    const int join = std::min(20, cell.width() / 2);
    if (day != high) painter.fillRect(QRect(cell.right() - join + 1, band.top(), join, band.height()), m_alternateColor);
    if (day != low) painter.fillRect(QRect(cell.left(), band.top(), join, band.height()), m_alternateColor);
  }
  painter.restore();
}

void TNerCalendar::PaintFooter(QPainter& painter) {
  const QRect footer = m_layout.FooterRect();
  painter.fillRect(footer, m_alternateColor);
  // Underlining marks the hover; FooterTextRect places the text where the hit tests look for it.
  const QFont bold = Styled(font(), true, m_hover == THover::Footer);
  const QString text = FooterText();
  painter.setFont(bold);
  painter.setPen(TextOnAlternate());
  painter.drawText(m_layout.FooterTextRect(TextSize(bold, text)), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
                   text);
}

void TNerCalendar::PaintArrows(QPainter& painter) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor normal = TextOnAlternate();
  const QColor hot = palette().color(QPalette::Highlight);
  painter.setPen(Qt::NoPen);
  painter.setBrush(m_hover == THover::Previous ? hot : normal);
  painter.drawPolygon(m_layout.PreviousArrow());
  painter.setBrush(m_hover == THover::Next ? hot : normal);
  painter.drawPolygon(m_layout.NextArrow());
  painter.restore();
}

// Mouse ------------------------------------------------------------------

void TNerCalendar::UpdateHover(const QPoint& point) {
  EnsureLayout();
  THover hover = THover::None;
  int panel = -1;
  if (m_layout.OverPreviousArrow(point)) {
    hover = THover::Previous;
  } else if (m_layout.OverNextArrow(point)) {
    hover = THover::Next;
  } else if (m_options.ShowFooter &&
             m_layout.FooterTextRect(TextSize(Styled(font(), true, false), FooterText())).contains(point)) {
    hover = THover::Footer;
  } else if (const int title = m_layout.TitleAt(point);
             title >= 0 &&
             m_layout.TitleTextRect(title, TextSize(Styled(font(), true, false), TitleText(title))).contains(point)) {
    hover = THover::Title;
    panel = title;
  }
  // The panel is compared too, because the pointer can pass from one title straight to another.
  // Returning here spares a repaint on every mouse move.
  if (hover == m_hover && panel == m_hoverPanel) return;
  m_hover = hover;
  m_hoverPanel = panel;
  if (hover == THover::None) {
    unsetCursor();
  } else {
    setCursor(Qt::PointingHandCursor);
  }
  update();
}

// Sets the selection at once for the eye but emits nothing; OnChange waits for the release. The
// pressed day becomes the fixed end of a drag.
void TNerCalendar::mousePressEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  QDate day;
  m_pressedOnDay = DateAtPos(point, day);
  if (m_pressedOnDay) {
    const bool inside = day >= std::min(m_date, m_endDate) && day <= std::max(m_date, m_endDate);
    // A right click inside the selection keeps it (for a context menu on it).
    if (event->button() == Qt::LeftButton || !inside) {
      m_date = day;
      m_endDate = day;
    }
    update();
  }
  QWidget::mousePressEvent(event);
}

void TNerCalendar::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  UpdateHover(point);
  QDate day;
  // A drag counts only if it began on a day. While the pointer is off the days, the last day
  // reached stays selected.
  if ((event->buttons() & Qt::LeftButton) && m_pressedOnDay && DateAtPos(point, day)) {
    if (m_multiSelect) {
      // The end may go before the start here; the release sorts them.
      m_endDate = day;
    } else {
      m_date = day;
      m_endDate = day;
    }
    update();
  }
  QWidget::mouseMoveEvent(event);
}

void TNerCalendar::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (m_pressedOnDay) {
    // Cleared before OnChange fires, so a handler finds the drag over.
    m_pressedOnDay = false;
    // SetDateRange also scrolls, so a click on a grey day of the next month brings that month into
    // view.
    SetDateRange(std::min(m_date, m_endDate), std::max(m_date, m_endDate));
  }
  if (event->button() == Qt::LeftButton && rect().contains(point)) Click(point);
  QWidget::mouseReleaseEvent(event);
}

// Handles the targets other than days, which the press has already dealt with. The first match
// wins, so an arrow takes precedence over the title band beneath it.
void TNerCalendar::Click(const QPoint& point) {
  EnsureLayout();
  if (m_layout.OverPreviousArrow(point)) {
    MoveMonths(-1);
    return;
  }
  if (m_layout.OverNextArrow(point)) {
    MoveMonths(1);
    return;
  }
  if (m_options.ShowFooter &&
      m_layout.FooterTextRect(TextSize(Styled(font(), true, false), FooterText())).contains(point)) {
    SetDate(QDate::currentDate());
    return;
  }
  QDate weekDay;
  if (m_layout.WeekNumberAtPos(point, m_firstMonth, weekDay)) {
    // The layout returns a day from the middle of the row, which may lie in another month or year
    // than the Monday reported: Thursday 2 January 2025 gives 30 December 2024.
    emit OnClickWeek(TNerCalendarLayout::IsoWeekMonday(weekDay));
    return;
  }
  const int title = m_layout.TitleAt(point);
  if (title >= 0 &&
      m_layout.TitleTextRect(title, TextSize(Styled(font(), true, false), TitleText(title))).contains(point)) {
    OpenMonthList(title, point);
  }
}

// The list starts from the clicked panel's month and reports a number of months to move. Moving
// all panels by that number puts the chosen month in the panel that was clicked.
void TNerCalendar::OpenMonthList(int panel, const QPoint& point) {
  QPointer<TNerCalendar> calendar(this);
  auto* list = new TfrmMonthSelect(m_firstMonth + panel, font(), locale(),
                                   [calendar](int moved) {
                                     // The pointer turns null when the calendar is destroyed, so a
                                     // late answer from the list is dropped.
                                     if (calendar != nullptr) calendar->MoveMonths(moved);
                                   },
                                   this);
  list->ShowCentredOn(mapToGlobal(point));
}

void TNerCalendar::leaveEvent(QEvent* event) {
  // No move event follows once the pointer is outside, so the highlight has to be taken off here.
  if (m_hover != THover::None) {
    m_hover = THover::None;
    m_hoverPanel = -1;
    unsetCursor();
    update();
  }
  QWidget::leaveEvent(event);
}

void TNerCalendar::resizeEvent(QResizeEvent* event) {
  Relayout();
  QWidget::resizeEvent(event);
}

void TNerCalendar::changeEvent(QEvent* event) {
  // Only the font changes the cell sizes. A new locale changes names alone, so a repaint is
  // enough.
  if (event->type() == QEvent::FontChange) Relayout();
  if (event->type() == QEvent::FontChange || event->type() == QEvent::LocaleChange) update();
  QWidget::changeEvent(event);
}

TNerCalendar* MainWindowCalendar() {
  QWidget* main = MainWindow();
  // Searches all descendants of the main window by type and object name, and gives null when none
  // matches.
  return main == nullptr ? nullptr : main->findChild<TNerCalendar*>(QStringLiteral("NerCalendar1"));
}

}  // namespace zelvane
