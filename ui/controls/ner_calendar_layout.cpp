/*
 * Computes where a month calendar's panels, cells, titles, arrows and footer lie, and maps points
 * back to dates. Arrange must come first: it fixes the panel grid and cell size that the other
 * geometry methods read. ShowWeekOf then chooses the weeks to show when the height does not allow
 * all six. Months are counted as year x 12 + month - 1, so a panel's month is the first month plus
 * the panel's number.
 */
#include "ui/controls/ner_calendar_layout.h"

#include <algorithm>

namespace zelvane {

// For example, 700 x 400 pixels with text of 30 x 15, several months and neither footer nor week
// numbers: 700 / (7 x 31) gives 3 panels across and 400 / (36 + 7 x 16) gives 2 down. Cells are
// then 700 / 21 = 33 wide and (400 - 72) / 14 = 23 high.
void TNerCalendarLayout::Arrange(const QSize& client, const TOptions& options, int textWidth, int textHeight) {
  m_client = QSize(std::max(client.width(), 0), std::max(client.height(), 0));
  m_options = options;
  m_options.StartingDay = ((options.StartingDay % 7) + 7) % 7;
  const int width = m_client.width();
  const int columns = Columns();
  const int available = std::max(m_client.height() - FooterHeight(), 0);
  m_monthColumns = 1;
  m_monthRows = 1;
  if (m_options.MultipleMonths) {
    // width / (columns x n) > textWidth  <=>  n <= width / (columns x (textWidth + 1)), in whole pixels;
    // likewise for the rows with their 36-pixel title and 7 rows of cells.
    m_monthColumns = std::max(1, width / (columns * (std::max(textWidth, 0) + 1)));
    m_monthRows = std::max(1, available / (kDaysTop + 7 * (std::max(textHeight, 0) + 1)));
  }
  m_panelWidth = width / m_monthColumns;
  m_panelHeight = available / m_monthRows;
  m_cellWidth = width / (m_monthColumns * columns);
  m_cellHeight = std::max(0, (available - m_monthRows * kDaysTop) / (m_monthRows * 7));
  m_weekRows = 6;
  // Rows lower than the text would draw over each other: such a calendar
  // keeps rows the text's height and shows the weeks that fit.
  const int leastRow = std::max(textHeight, 0) + 1;
  if (m_cellHeight < leastRow && m_cellWidth > 0) {
    m_cellHeight = leastRow;
    // The 1 taken off is the heading row. With 120 pixels and rows of 16, (120 - 36) / 16 = 5
    // rows, so 4 weeks fit.
    m_weekRows = std::clamp((m_panelHeight - kDaysTop) / leastRow - 1, 0, 6);
    if (m_weekRows == 0) m_cellHeight = 0;
  }
  // More weeks may fit than before, so the old first week is pulled back until the last row is at
  // most the sixth.
  m_firstWeek = std::clamp(m_firstWeek, 0, 6 - m_weekRows);
}

// Scrolls the weeks only as far as the date needs, so a day already visible does not shift the
// rows. With 4 rows from week 0, a date in week 5 (counted from 0) makes week 2 the first. A date
// outside the panels changes nothing.
void TNerCalendarLayout::ShowWeekOf(int firstMonth, const QDate& date) {
  if (m_weekRows >= 6 || !date.isValid()) {
    m_firstWeek = 0;
    m_weekPanel = 0;
    return;
  }
  const int panel = MonthIndex(date) - firstMonth;
  if (panel < 0 || panel >= PanelCount()) return;
  if (panel != m_weekPanel) {
    m_weekPanel = panel;
    m_firstWeek = 0;
  }
  const int week = static_cast<int>(GridStart(firstMonth + panel, m_options.StartingDay).daysTo(date) / 7);
  if (week < m_firstWeek) m_firstWeek = week;
  if (week >= m_firstWeek + m_weekRows) m_firstWeek = week - m_weekRows + 1;
  m_firstWeek = std::clamp(m_firstWeek, 0, 6 - m_weekRows);
}

// The smallest size at which Arrange keeps six weeks without enlarging its rows: text of 30 x 15
// without options needs 217 x 148.
QSize TNerCalendarLayout::OneMonthSize(const TOptions& options, int textWidth, int textHeight) {
  const int columns = options.ShowWeekNumbers ? 8 : 7;
  const int footer = options.ShowFooter ? kFooterHeight : 0;
  return QSize(columns * (std::max(textWidth, 0) + 1), footer + kDaysTop + 7 * (std::max(textHeight, 0) + 1));
}

QRect TNerCalendarLayout::PanelRect(int panel) const {
  const int column = panel % m_monthColumns;
  const int row = panel / m_monthColumns;
  const int left = column * m_panelWidth;
  // The last column takes the pixels left by the division: 700 across three panels gives 233, 233
  // and 234.
  const int width = column == m_monthColumns - 1 ? m_client.width() - left : m_panelWidth;
  return QRect(left, row * m_panelHeight, width, m_panelHeight);
}

QRect TNerCalendarLayout::TitleBand(int panel) const {
  const QRect area = PanelRect(panel);
  return QRect(area.left(), area.top(), area.width(), std::min(kTitleHeight, area.height()));
}

// Centred in the full title height, just as the title is painted, so the hit area lies on the
// text.
QRect TNerCalendarLayout::TitleTextRect(int panel, const QSize& text) const {
  const QRect area = PanelRect(panel);
  QRect rect(QPoint(0, 0), text);
  rect.moveCenter(QRect(area.left(), area.top(), area.width(), kTitleHeight).center());
  return rect;
}

QRect TNerCalendarLayout::CellRect(int panel, int column, int row) const {
  if (!RowShown(panel, row)) return {};
  const QRect area = PanelRect(panel);
  // Headings follow the title directly, while days start a row below kDaysTop. Subtracting the
  // first week puts the first visible week in the place of row 1.
  const int top = row == 0 ? kTitleHeight : kDaysTop + (row - FirstWeek(panel)) * m_cellHeight;
  return QRect(area.left() + column * m_cellWidth, area.top() + top, m_cellWidth, m_cellHeight);
}

QRect TNerCalendarLayout::FooterRect() const {
  return QRect(0, m_client.height() - FooterHeight(), m_client.width(), FooterHeight());
}

QRect TNerCalendarLayout::FooterTextRect(const QSize& text) const {
  const QRect footer = FooterRect();
  return QRect(kFooterTextLeft, footer.top() + (footer.height() - text.height()) / 2, text.width(), text.height());
}

QPolygon TNerCalendarLayout::PreviousArrow() const {
  return QPolygon({QPoint(16, 8), QPoint(16, 24), QPoint(8, 16)});
}

QPolygon TNerCalendarLayout::NextArrow() const {
  const int width = m_client.width();
  return QPolygon({QPoint(width - 16, 8), QPoint(width - 16, 24), QPoint(width - 8, 16)});
}

// The sensitive area reaches a few pixels past the arrow's flat side, to x = 20, which makes it
// easier to hit.
bool TNerCalendarLayout::OverPreviousArrow(const QPoint& p) const {
  return p.x() >= 9 && p.x() <= 20 && p.y() >= 9 && p.y() <= 23;
}

bool TNerCalendarLayout::OverNextArrow(const QPoint& p) const {
  const int width = m_client.width();
  return p.x() > width - 21 && p.x() < width - 8 && p.y() > 8 && p.y() < 24;
}

// Row 0 is the headings and 1 to 6 the weeks, numbered as in the full grid even when some are
// scrolled away. The outputs are written only on success.
bool TNerCalendarLayout::CellAt(const QPoint& p, int& panel, int& column, int& row) const {
  if (!HasCells()) return false;
  const int above = m_client.height() - FooterHeight();
  if (p.x() < 0 || p.y() < 0 || p.x() >= m_client.width() || p.y() >= above) return false;
  // HasCells implies panels at least a cell wide and high.
  const int panelColumn = std::min(p.x() / m_panelWidth, m_monthColumns - 1);
  const int panelRow = p.y() / m_panelHeight;
  if (panelRow >= m_monthRows) return false;
  const int x = p.x() - panelColumn * m_panelWidth;
  const int y = p.y() - panelRow * m_panelHeight;
  const int cellColumn = x / m_cellWidth;
  // Pixels to the right of the last cell, left by rounding the cell width down, belong to no cell.
  if (cellColumn >= Columns()) return false;
  int cellRow = -1;
  if (y >= kTitleHeight && y < kTitleHeight + m_cellHeight) {
    cellRow = 0;
  } else if (y >= kDaysTop + m_cellHeight) {
    const int shownRow = (y - kDaysTop) / m_cellHeight;
    if (shownRow <= m_weekRows) cellRow = shownRow + FirstWeek(panelRow * m_monthColumns + panelColumn);
  }
  if (cellRow < 0 || cellRow > 6) return false;
  panel = panelRow * m_monthColumns + panelColumn;
  column = cellColumn;
  row = cellRow;
  return true;
}

int TNerCalendarLayout::TitleAt(const QPoint& p) const {
  // Titles exist even where no cells fit, so this tests the panel sizes, its divisors, instead of
  // HasCells.
  if (m_panelWidth <= 0 || m_panelHeight <= 0) return -1;
  const int above = m_client.height() - FooterHeight();
  if (p.x() < 0 || p.y() < 0 || p.x() >= m_client.width() || p.y() >= above) return -1;
  const int panelColumn = std::min(p.x() / m_panelWidth, m_monthColumns - 1);
  const int panelRow = p.y() / m_panelHeight;
  if (panelRow >= m_monthRows) return -1;
  const int y = p.y() - panelRow * m_panelHeight;
  return y < kTitleHeight ? panelRow * m_monthColumns + panelColumn : -1;
}

QDate TNerCalendarLayout::DateOfCell(int firstMonth, int panel, int column, int row) const {
  // May 2024 from Monday starts its grid on 29 April. With week numbers, column 4 of row 2 adds 7
  // + 4 - 1 = 10 days: 9 May.
  return GridStart(firstMonth + panel, m_options.StartingDay).addDays(7 * (row - 1) + column - FirstDayColumn());
}

// Lets the first panel show days before its month and the last one days after, so a date is not
// shown twice. With May and June side by side, 1 June is hidden in May's panel.
bool TNerCalendarLayout::IsShownDay(int firstMonth, int panel, const QDate& day) const {
  const int month = MonthIndex(day);
  const int panelMonth = firstMonth + panel;
  if (month == panelMonth) return true;
  if (month < panelMonth) return panel == 0;
  return panel == PanelCount() - 1;
}

bool TNerCalendarLayout::DateAtPos(const QPoint& point, int firstMonth, QDate& date) const {
  int panel = 0;
  int column = 0;
  int row = 0;
  // Headings and week numbers are cells too, but carry no day.
  if (!CellAt(point, panel, column, row) || row < 1 || column < FirstDayColumn()) return false;
  const QDate day = DateOfCell(firstMonth, panel, column, row);
  if (!IsShownDay(firstMonth, panel, day)) return false;
  date = day;
  return true;
}

bool TNerCalendarLayout::WeekNumberAtPos(const QPoint& point, int firstMonth, QDate& day) const {
  int panel = 0;
  int column = 0;
  int row = 0;
  if (!m_options.ShowWeekNumbers || !CellAt(point, panel, column, row) || column != 0 || row < 1) return false;
  day = DateOfCell(firstMonth, panel, 4, row);
  return true;
}

QDate TNerCalendarLayout::MonthStart(int monthIndex) {
  // Rounds down for negative numbers, where plain division would round towards zero: -1 gives year
  // -1 and month 12.
  const int year = monthIndex >= 0 ? monthIndex / 12 : (monthIndex - 11) / 12;
  return QDate(year, monthIndex - year * 12 + 1, 1);
}

QDate TNerCalendarLayout::GridStart(int monthIndex, int startingDay) {
  const QDate first = MonthStart(monthIndex);
  const int start = ((startingDay % 7) + 7) % 7;
  // Counts the days back to the starting weekday. 1 September 2024 is a Sunday, 7 for Qt: from
  // Sunday the offset is 0, from Monday 6, which gives 26 August.
  const int offset = ((first.dayOfWeek() - start) % 7 + 7) % 7;  // ISO weekday 1 Monday .. 7 Sunday
  return first.addDays(-offset);
}

QDate TNerCalendarLayout::SameDayIn(int monthIndex, int day) {
  const QDate first = MonthStart(monthIndex);
  // Limits the day to the month's length, so 31 in February 2023 becomes the 28th and does not run
  // into March.
  return first.addDays(std::clamp(day, 1, first.daysInMonth()) - 1);
}

}  // namespace zelvane
