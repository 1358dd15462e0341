// Layout and painting of the planner views.
#include "ui/controls/planner_view.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "data/schedule/schedule_lanes.h"
#include "ui/controls/planner_overflow_list.h"

namespace zelvane {

namespace {

constexpr int kSidebarWidth = 50;
constexpr int kHeaderHeight = 34;
constexpr int kMonthWeekColumn = 30;
// Taken off a day column's width before LayoutDays cuts it into lanes, so a strip at the right of
// the column stays free of items.
constexpr int kItemGap = 5;
// Moments are day serials, the whole part the day and the fraction the time, so a minute is
// 1/1440.
constexpr double kMinuteDays = 1.0 / 1440;
// A lane narrower than a few letters of its caption says nothing: a group
// that would need narrower lanes gives the rest to a "+n" mark, whose list
// reads better than a row of slivers.
constexpr int kReadableLetters = 4;
// The piece's frame and the caption's margins (PaintPiece).
constexpr int kPieceMargins = 2 + 4 + 3;
// Narrower still, a lane can hardly be seen or clicked.
constexpr int kThinLane = 8;

// The least readable lane for items leading with that many pictures (each a
// text line high and 2 apart, ImageRect).
double ReadableLaneWidth(const QFontMetrics& metrics, int pictures) {
  // With letters 7 wide, a font 15 high and one picture: 4 x 7 + 9 + 17 = 54 pixels.
  return kReadableLetters * metrics.averageCharWidth() + kPieceMargins + pictures * (metrics.height() + 2);
}

QString OverflowText(std::size_t count) { return QStringLiteral("+") + QString::number(count); }

QColor ToQColor(TColor color) {
  // The class library's colours are 0x00BBGGRR.
  return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

}  // namespace

TPlannerView::TPlannerView(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  // Qt no longer clears the background, so paintEvent has to cover the whole widget; it begins
  // with a full fill.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(200, 150);
}

void TPlannerView::SetPeriod(TScheduleView view, const TSchedulePeriod& period) {
  m_view = view;
  m_period = period;
  // Puts the selected cell at the start of the new period: one time row at the first visible row
  // in the day views, a whole day in the others. With m_firstRow 16 and 30 minutes it runs from
  // 8:00 to 8:30 of the first day.
  m_cellStart = DateToSerial(period.From) + (view == TScheduleView::OneDay || view == TScheduleView::CustomDays
                                                 ? m_firstRow * m_resolution * kMinuteDays
                                                 : 0);
  m_cellEnd = m_cellStart + (view == TScheduleView::OneDay || view == TScheduleView::CustomDays
                                 ? m_resolution * kMinuteDays
                                 : 1.0);
  Relayout();
}

void TPlannerView::SetWeekStart(int day) {
  // The remainder of a negative number is negative in C++, so 7 is added and the remainder taken
  // again: -1 becomes 6, 8 becomes 1.
  m_weekStart = ((day % 7) + 7) % 7;
  Relayout();
}

void TPlannerView::SetItems(std::vector<TScheduleItem> items) {
  // SelectedItem points into the vector that is about to be replaced, so ID and Start are copied
  // before the move. Both must match afterwards: an item that changed its start loses the
  // selection. ID 0 is never looked up, and among equal matches the last one wins.
  const TScheduleItem* before = SelectedItem();
  const std::int32_t id = before != nullptr ? before->ID : 0;
  const double start = before != nullptr ? before->Start : 0;
  m_items = std::move(items);
  m_selected = -1;
  if (id != 0) {
    for (size_t i = 0; i < m_items.size(); ++i)
      if (m_items[i].ID == id && m_items[i].Start == start) m_selected = static_cast<int>(i);
  }
  Relayout();
  // Emitted even when the same item stays selected, since its index and its contents may have
  // changed.
  emit SelectionChanged();
}

void TPlannerView::SetTimeResolution(int minutes) {
  // Only divisors of a day make rows that end at midnight.
  static constexpr int kChoices[] = {1, 2, 3, 4, 5, 6, 10, 12, 15, 20, 30, 60, 120};
  // Takes the largest choice not above the request: 45 becomes 30, 500 becomes 120. Zero and
  // negative values give 30.
  int best = 30;
  for (int choice : kChoices)
    if (choice <= minutes) best = choice;
  m_resolution = minutes <= 0 ? 30 : best;
  Relayout();
}

// The break only shades rows in PaintDays and moves no item, so a repaint is enough and no
// relayout is needed.
void TPlannerView::SetBreak(double begin, double end) {
  m_breakBegin = begin;
  m_breakEnd = end;
  update();
}

void TPlannerView::SetDayBegin(double dayFraction) {
  // 8:00 is a third of a day, 480 minutes, so row 16 at 30 minutes. The upper limit stops
  // scrolling when the last row of the day reaches the bottom: with 48 rows and 20 visible, row 28
  // is the last that can come first.
  m_firstRow = std::clamp(static_cast<int>(std::lround(dayFraction * 1440 / m_resolution)), 0,
                          std::max(0, Rows() - VisibleRows()));
  Relayout();
}

void TPlannerView::SetHeaderCaptions(const QStringList& captions) {
  m_headerCaptions = captions;
  update();
}

// The pointer leads into m_items and is stale after the next SetItems.
const TScheduleItem* TPlannerView::SelectedItem() const {
  return m_selected >= 0 && m_selected < static_cast<int>(m_items.size()) ? &m_items[m_selected] : nullptr;
}

// An index past the end becomes -1, no selection. Selecting the same index again emits nothing, so
// a handler may call back without starting a loop.
void TPlannerView::SelectIndex(int index) {
  if (index >= static_cast<int>(m_items.size())) index = -1;
  if (index == m_selected) return;
  m_selected = index;
  update();
  emit SelectionChanged();
}

// Takes the first item with the ID. The result tells that the item exists, not that it can be
// seen.
bool TPlannerView::SelectID(std::int32_t id) {
  for (size_t i = 0; i < m_items.size(); ++i) {
    if (m_items[i].ID != id) continue;
    SelectIndex(static_cast<int>(i));
    // An item without a piece, because it is in a "+n" mark or outside the period, has a null
    // rectangle. That intersects nothing, so the view scrolls to the item's time of day in this
    // case too.
    const QRect rect = ItemRect(static_cast<int>(i));
    if ((m_view == TScheduleView::OneDay || m_view == TScheduleView::CustomDays) && !m_items[i].InHeader &&
        !rect.intersects(GridRect())) {
      const double dayFraction = m_items[i].Start - std::floor(m_items[i].Start);
      SetDayBegin(dayFraction);
    }
    return true;
  }
  return false;
}

int TPlannerView::RowHeight() const { return fontMetrics().height() + 4; }

// Counts whole rows, so a row cut off at the bottom is left out. At least 1, even when the band
// leaves no room for the grid.
int TPlannerView::VisibleRows() const {
  const int height = std::max(0, GridRect().height());
  return std::max(1, height / RowHeight());
}

// Never 0, because ColumnWidth divides by it.
int TPlannerView::ColumnCount() const { return m_period.From.isValid() ? std::max(1, m_period.Days()) : 1; }

// The height follows m_allDayLanes, which LayoutDays sets before it reads this rectangle or the
// grid's. With a font 15 high, one lane makes the band 21 + 4 = 25 high.
QRect TPlannerView::AllDayRect() const {
  const int laneHeight = fontMetrics().height() + 6;
  return QRect(kSidebarWidth, kHeaderHeight, width() - kSidebarWidth, m_allDayLanes * laneHeight + 4);
}

QRect TPlannerView::GridRect() const {
  switch (m_view) {
    case TScheduleView::OneDay:
    case TScheduleView::CustomDays: {
      const int top = kHeaderHeight + AllDayRect().height();
      return QRect(kSidebarWidth, top, width() - kSidebarWidth, height() - top);
    }
    case TScheduleView::Week:
      return QRect(0, kHeaderHeight, width(), height() - kHeaderHeight);
    // The month view has a single header line: 34 / 2 + 4 = 21 pixels.
    case TScheduleView::Month:
      return QRect(kMonthWeekColumn, kHeaderHeight / 2 + 4, width() - kMonthWeekColumn,
                   height() - kHeaderHeight / 2 - 4);
  }
  return rect();
}

// Kept as a fraction so that rounding does not add up over the columns: with 500 pixels and 7
// columns, column 6 starts at 428, where a whole width of 71 would put it at 426.
double TPlannerView::ColumnWidth() const {
  const int columns = m_view == TScheduleView::Month ? 7 : ColumnCount();
  return static_cast<double>(GridRect().width()) / columns;
}

// The resolutions SetTimeResolution can set divide a day, so the multiples fall on row starts.
// 10:20 at 30 minutes is 620 / 30 = 20.67 rows, rounded to 21, which is 10:30.
double TPlannerView::Snap(double moment) const {
  const double minutes = std::round(moment * 1440 / m_resolution) * m_resolution;
  return minutes / 1440;
}

bool TPlannerView::InAllDayBand(const QPoint& point) const {
  return (m_view == TScheduleView::OneDay || m_view == TScheduleView::CustomDays) &&
         AllDayRect().contains(point);
}

// Answers 0 for a point on no cell, so callers can use it as "none". The month view, the week view
// and the all-day band give midnight of the day; the time grid gives the start of the row, without
// rounding to the nearer one.
double TPlannerView::MomentAt(const QPoint& point) const {
  if (!m_period.From.isValid()) return 0;
  const double from = DateToSerial(m_period.From);
  const QRect grid = GridRect();
  if (m_view == TScheduleView::Month) {
    if (!grid.contains(point) || m_gridWeeks == 0) return 0;
    const int column = std::clamp(static_cast<int>((point.x() - grid.left()) / ColumnWidth()), 0, 6);
    // Multiplied before dividing, as whole numbers would lose the fraction: 250 pixels down a grid
    // of 5 weeks and 400 pixels is 1250 / 400, row 3.
    const int row = std::clamp((point.y() - grid.top()) * m_gridWeeks / std::max(1, grid.height()), 0,
                               m_gridWeeks - 1);
    return DateToSerial(m_gridStart) + row * 7 + column;
  }
  const bool band = InAllDayBand(point);
  if (!grid.contains(point) && !band) return 0;
  const int column =
      std::clamp(static_cast<int>((point.x() - grid.left()) / ColumnWidth()), 0, ColumnCount() - 1);
  const double day = from + column;
  if (m_view == TScheduleView::Week || band) return day;
  // In a control taller than the day, the space below the last row counts as that row.
  const int row = std::clamp(m_firstRow + (point.y() - grid.top()) / RowHeight(), 0, Rows() - 1);
  return day + row * m_resolution * kMinuteDays;
}

// Only the day views have a header day. The corner above the sidebar belongs to no column and
// gives 0, like any point outside the header.
double TPlannerView::HeaderDayAt(const QPoint& point) const {
  if (m_view != TScheduleView::OneDay && m_view != TScheduleView::CustomDays) return 0;
  if (!m_period.From.isValid() || point.y() < 0 || point.y() >= kHeaderHeight) return 0;
  const QRect grid = GridRect();
  if (point.x() < grid.left() || point.x() > grid.right()) return 0;
  const int column =
      std::clamp(static_cast<int>((point.x() - grid.left()) / ColumnWidth()), 0, ColumnCount() - 1);
  return DateToSerial(m_period.From) + column;
}

// Gives the centre of the cell that holds the moment, the counterpart of MomentAt. Nothing is
// clamped: a moment that is scrolled away or outside the period gives a point outside the grid.
// For the month view LayoutMonth must have set m_gridStart and m_gridWeeks.
QPoint TPlannerView::PointOf(double moment) const {
  const QRect grid = GridRect();
  const double day = std::floor(moment);
  if (m_view == TScheduleView::Month) {
    const int offset = static_cast<int>(day - DateToSerial(m_gridStart));
    const double rowHeight = static_cast<double>(grid.height()) / std::max(1, m_gridWeeks);
    return QPoint(grid.left() + static_cast<int>((offset % 7 + 0.5) * ColumnWidth()),
                  grid.top() + static_cast<int>((offset / 7 + 0.5) * rowHeight));
  }
  const int column = static_cast<int>(day - DateToSerial(m_period.From));
  const int x = grid.left() + static_cast<int>((column + 0.5) * ColumnWidth());
  if (m_view == TScheduleView::Week) return QPoint(x, grid.top() + grid.height() / 2);
  // The row may come out a hair too small, since most times have no exact binary fraction; the
  // 1e-6 added below keeps 19.9999999 from being taken for row 19 instead of 20.
  const double row = (moment - day) * 1440 / m_resolution - m_firstRow;
  // A moment on a row boundary belongs to the row it starts.
  return QPoint(x, grid.top() + static_cast<int>((std::floor(row + 1e-6) + 0.5) * RowHeight()));
}

// An item over several days has several pieces; this is the one laid out first. Null when the item
// has none.
QRect TPlannerView::ItemRect(int index) const {
  for (const Piece& piece : m_pieces)
    if (piece.Item == index) return piece.Rect;
  return {};
}

QRect TPlannerView::ImageRect(int index, int position) const {
  if (m_view == TScheduleView::Month || index < 0 || index >= static_cast<int>(m_items.size())) return {};
  if (position < 0 || position >= static_cast<int>(m_items[index].Images.size())) return {};
  for (const Piece& piece : m_pieces) {
    if (piece.Item != index || !piece.First) continue;
    // The pictures stand side by side on the item's first piece: with a font 15 high the second
    // one starts 3 + 17 = 20 pixels from the left edge. A low piece shrinks them, and below 8
    // pixels, or when a picture does not fit wholly, the result is empty.
    const int size = std::min(fontMetrics().height(), piece.Rect.height() - 4);
    if (size < 8) return {};
    const QRect image(piece.Rect.left() + 3 + position * (size + 2), piece.Rect.top() + 2, size, size);
    return piece.Rect.contains(image) ? image : QRect();
  }
  return {};
}

// The result is an index for OpenOverflow and holds until the next Relayout.
int TPlannerView::OverflowAt(const QPoint& point) const {
  for (size_t i = 0; i < m_overflows.size(); ++i)
    if (m_overflows[i].Rect.contains(point)) return static_cast<int>(i);
  return -1;
}

void TPlannerView::OpenOverflow(int mark) {
  if (mark < 0 || mark >= static_cast<int>(m_overflows.size())) return;
  // A copy, because a relayout while the list is open clears m_overflows; the handler below keeps
  // its own copy to turn the chosen row back into an item index.
  const std::vector<int> items = m_overflows[mark].Items;
  QStringList lines;
  lines.reserve(static_cast<qsizetype>(items.size()));
  for (int index : items) {
    const TScheduleItem& item = m_items[index];
    QString line = item.Caption;
    if (!item.InHeader) {
      // A start at 23:59:40 rounds to minute 1440; the remainder makes it 00:00, since QTime has
      // no hour 24.
      const int minutes = static_cast<int>(std::lround((item.Start - std::floor(item.Start)) * 1440)) % 1440;
      line = QTime(minutes / 60, minutes % 60).toString(QStringLiteral("HH:mm")) + QLatin1Char(' ') + line;
    }
    lines.push_back(line);
  }
  auto* list = new TPlannerOverflowList(lines, this);
  connect(list, &TPlannerOverflowList::Chosen, this, [this, items](int row) {
    if (row >= 0 && row < static_cast<int>(items.size())) SelectIndex(items[row]);
  });
  list->ShowBelow(mapToGlobal(m_overflows[mark].Rect.bottomLeft()), m_overflows[mark].Rect.width());
}

int TPlannerView::ItemAt(const QPoint& point) const {
  // Later pieces are painted over earlier ones.
  for (auto it = m_pieces.rbegin(); it != m_pieces.rend(); ++it)
    if (it->Rect.contains(point)) return it->Item;
  return -1;
}

// Rebuilds m_pieces and m_overflows, which painting, hit tests and tooltips read. A change of
// items, period, size, resolution or first row has to end here, or they would go on using old
// rectangles. Without a valid start date both lists stay empty.
void TPlannerView::Relayout() {
  m_pieces.clear();
  m_overflows.clear();
  if (m_period.From.isValid()) {
    switch (m_view) {
      case TScheduleView::OneDay:
      case TScheduleView::CustomDays:
        LayoutDays();
        break;
      case TScheduleView::Week:
        LayoutWeek();
        break;
      case TScheduleView::Month:
        LayoutMonth();
        break;
    }
  }
  update();
}

// All-day items are placed first, because the number of their lanes sets the height of the band
// and so the top of the grid that the timed items are placed in.
void TPlannerView::LayoutDays() {
  const double from = DateToSerial(m_period.From);
  const int columns = ColumnCount();
  const double columnWidth = ColumnWidth();
  // The all-day band: whole days, each item a lane of its own where they meet.
  std::vector<int> bandItems;
  std::vector<std::pair<double, double>> bandSpans;
  for (size_t i = 0; i < m_items.size(); ++i) {
    if (!m_items[i].InHeader) continue;
    bandItems.push_back(static_cast<int>(i));
    // Covers at least one whole day: Start and End both 100 give the span 100 to 101.
    bandSpans.emplace_back(std::floor(m_items[i].Start), std::max(std::floor(m_items[i].Start) + 1, m_items[i].End));
  }
  const std::vector<TLanePlace> bandLanes = PlaceInLanes(bandSpans);
  // One lane stays even without all-day items, so the band does not vanish. The count must be
  // final before AllDayRect and GridRect are read below.
  m_allDayLanes = 1;
  for (const TLanePlace& place : bandLanes) m_allDayLanes = std::max(m_allDayLanes, place.Lane + 1);
  const QRect band = AllDayRect();
  const int laneHeight = fontMetrics().height() + 6;
  for (size_t k = 0; k < bandItems.size(); ++k) {
    // Cuts the span to the columns shown. With the period starting at 100, five columns and a span
    // from 98 to 102, the bar covers columns 0 to 1. An item outside the period ends up with last
    // below first and is skipped.
    const int first = std::max(0, static_cast<int>(bandSpans[k].first - from));
    const int last = std::min(columns - 1, static_cast<int>(std::ceil(bandSpans[k].second - from)) - 1);
    if (last < first) continue;
    const QRect rect(band.left() + static_cast<int>(first * columnWidth) + 2, band.top() + 2 + bandLanes[k].Lane * laneHeight,
                     static_cast<int>((last - first + 1) * columnWidth) - 4, laneHeight - 2);
    m_pieces.push_back({bandItems[k], rect, true});
  }
  // Timed items, one piece per day they touch.
  const QRect grid = GridRect();
  const int rowHeight = RowHeight();
  for (int column = 0; column < columns; ++column) {
    const double day = from + column;
    std::vector<int> dayItems;
    std::vector<std::pair<double, double>> spans;
    for (size_t i = 0; i < m_items.size(); ++i) {
      const TScheduleItem& item = m_items[i];
      if (item.InHeader) continue;
      // An item shorter than a row is laid out as one row long, so that even one without duration
      // can be seen: at 30 minutes, 9:00 to 9:05 is treated as 9:00 to 9:30.
      const double end = std::max(item.End, item.Start + m_resolution * kMinuteDays);
      // The day is half open: an item that ends at midnight leaves no piece on the following day.
      // One from 22:00 to 02:00 is cut at midnight into two pieces.
      if (item.Start >= day + 1 || end <= day) continue;
      dayItems.push_back(static_cast<int>(i));
      spans.emplace_back(std::max(item.Start, day), std::min(end, day + 1));
    }
    const std::vector<TLanePlace> lanes = PlaceInLanes(spans);
    const double left = grid.left() + column * columnWidth;
    const double usable = columnWidth - kItemGap;
    // Turns a span into top and height in pixels, counted from the first visible row. With rows 19
    // high, 30 minutes and first row 16, an item from 9:00 to 10:30 covers rows 2 to 5: top 39
    // below the grid's top, height 55. Scrolled items get a top above the grid.
    auto rowSpan = [&](size_t k) {
      const double top = (spans[k].first - day) * 1440 / m_resolution - m_firstRow;
      const double bottom = (spans[k].second - day) * 1440 / m_resolution - m_firstRow;
      return std::pair<int, int>(grid.top() + static_cast<int>(top * rowHeight) + 1,
                                 std::max(4, static_cast<int>((bottom - top) * rowHeight) - 2));
    };
    // Each group of overlapping items (as the lanes were placed) in turn.
    for (size_t first = 0; first < dayItems.size();) {
      // Depends on the items being in order of Start: the group ends at the first one that starts
      // at or after the latest end so far. 9:00 to 10:00, 9:30 to 11:00 and 10:30 to 12:00 make
      // one group, although the first and third do not meet; an item at 12:00 opens the next.
      size_t end = first + 1;
      double groupEnd = std::max(spans[first].second, spans[first].first + 1e-9);
      while (end < dayItems.size() && spans[end].first < groupEnd) {
        groupEnd = std::max(groupEnd, std::max(spans[end].second, spans[end].first + 1e-9));
        ++end;
      }
      const int laneCount = lanes[first].Lanes;
      // Counted only where lanes are shared, as an item alone in its column is never moved to a
      // mark.
      int pictures = 0;
      for (size_t k = first; k < end && laneCount > 1; ++k)
        pictures = std::max(pictures, static_cast<int>(m_items[dayItems[k]].Images.size()));
      // However narrow the column, three lanes stay (an ordinary overlap looks
      // as it always did); a crowded group gets lanes that can be read.
      const double leastLane = std::max(static_cast<double>(kThinLane),
                                        std::min(ReadableLaneWidth(fontMetrics(), std::min(pictures, 2)), usable / 3));
      int shownLanes = laneCount;
      double laneWidth = usable / laneCount;
      double markWidth = 0;
      if (laneWidth < leastLane && laneCount > 1) {
        // Example: usable 120, ten lanes, least lane 37 and a mark 24 wide. A lane would be 12,
        // too narrow, so (120 - 24) / 37 leaves two lanes, widened to 48 each, and the items of
        // the other eight go to the mark. The mark's width is measured with the whole group's
        // count, which its final number cannot exceed.
        markWidth = std::min(usable, static_cast<double>(fontMetrics().horizontalAdvance(OverflowText(end - first)) + 8));
        shownLanes = static_cast<int>((usable - markWidth) / leastLane);
        // No lane is left when the mark needs nearly the whole width; the whole group then goes
        // into the mark, and the division by zero is avoided.
        laneWidth = shownLanes > 0 ? (usable - markWidth) / shownLanes : 0;
      }
      TOverflowMark mark;
      int markTop = 0;
      int markBottom = 0;
      for (size_t k = first; k < end; ++k) {
        const auto [top, height] = rowSpan(k);
        // The decision is made per day, so an item over midnight can be in a mark on one day and
        // have a piece on the next. The mark stretches from the earliest top to the latest bottom
        // of its items.
        if (lanes[k].Lane >= shownLanes) {
          markTop = mark.Items.empty() ? top : std::min(markTop, top);
          markBottom = mark.Items.empty() ? top + height : std::max(markBottom, top + height);
          mark.Items.push_back(dayItems[k]);
          continue;
        }
        const QRect rect(static_cast<int>(left + lanes[k].Lane * laneWidth) + 1, top, static_cast<int>(laneWidth) - 2,
                         height);
        // The last value is false for a piece continued from the day before; PaintPiece then
        // leaves out the pictures and puts an ellipsis before the caption.
        m_pieces.push_back({dayItems[k], rect, m_items[dayItems[k]].Start >= day});
      }
      if (!mark.Items.empty()) {
        // At least one line of text high, so that the "+n" fits beside a very short group.
        mark.Rect = QRect(static_cast<int>(left + shownLanes * laneWidth) + 1, markTop,
                          static_cast<int>(markWidth) - 2, std::max(markBottom - markTop, fontMetrics().height() + 2));
        m_overflows.push_back(std::move(mark));
      }
      first = end;
    }
  }
}

// Bars cover whole days whatever their times. Lanes are placed for the whole list at once, so a
// bar keeps its row over all its days and spans, lanes and m_items share one index.
void TPlannerView::LayoutWeek() {
  const double from = DateToSerial(m_period.From);
  const int columns = ColumnCount();
  const double columnWidth = ColumnWidth();
  std::vector<std::pair<double, double>> spans;
  for (const TScheduleItem& item : m_items) {
    const double firstDay = std::floor(item.Start);
    // An end at midnight belongs to the day before.
    const double lastDay = std::max(firstDay, std::ceil(item.End) - 1);
    // Start 100.9 and End 101 give the span 100 to 101, a single day; End 101.1 makes it 100 to
    // 102.
    spans.emplace_back(firstDay, lastDay + 1);
  }
  const std::vector<TLanePlace> lanes = PlaceInLanes(spans);
  const QRect grid = GridRect();
  const int barHeight = fontMetrics().height() + 6;
  const int barStep = barHeight + 2;
  // Bars below the grid are not drawn: a day with any of them keeps its last
  // whole row for a "+n" mark, and every bar from that row down which
  // touches such a day goes into the marks (of each day it covers).
  const int fitting = std::max(1, (grid.height() - 4 - barHeight) / barStep + 1);
  // With a grid 200 high, bars of 21 and steps of 23, (196 - 21) / 23 + 1 = 8 rows fit; lane 7,
  // the last of them, is the one given up to marks.
  const int shownLanes = fitting - 1;
  // First and last column, both included. For an item outside the period last is below first, so
  // the loops over its columns do nothing.
  auto columnsOf = [&](size_t i) {
    return std::pair<int, int>(std::max(0, static_cast<int>(spans[i].first - from)),
                               std::min(columns - 1, static_cast<int>(spans[i].second - from) - 1));
  };
  // Set for the columns that need a mark. A bar in lane fitting or lower starts one; a bar on the
  // mark's own row does not, and may stay if none of its days is cut.
  std::vector<char> cut(static_cast<size_t>(columns), 0);
  std::vector<size_t> low;  // bars on the mark's row or below
  for (size_t i = 0; i < m_items.size(); ++i) {
    if (lanes[i].Lane < shownLanes) continue;
    low.push_back(i);
    if (lanes[i].Lane < fitting) continue;
    const auto [first, last] = columnsOf(i);
    for (int c = first; c <= last; ++c) cut[c] = 1;
  }
  std::vector<char> hidden(m_items.size(), 0);
  // Hiding a bar cuts all its columns, so passes repeat until one hides nothing; each repeat needs
  // a newly hidden bar, so the loop ends. Example: Monday has a bar below the grid and the mark's
  // row holds a bar from Monday to Tuesday. That bar is hidden as well and is counted in the marks
  // of both days.
  for (bool changed = !low.empty(); changed;) {
    changed = false;
    for (size_t i : low) {
      if (hidden[i]) continue;
      const auto [first, last] = columnsOf(i);
      bool touches = false;
      for (int c = first; c <= last && !touches; ++c) touches = cut[c] != 0;
      if (!touches) continue;
      hidden[i] = 1;
      changed = true;
      for (int c = first; c <= last; ++c) cut[c] = 1;
    }
  }
  std::vector<TOverflowMark> marks(static_cast<size_t>(columns));
  for (size_t i = 0; i < m_items.size(); ++i) {
    const auto [first, last] = columnsOf(i);
    if (last < first) continue;
    if (hidden[i]) {
      for (int c = first; c <= last; ++c) marks[c].Items.push_back(static_cast<int>(i));
      continue;
    }
    const QRect rect(grid.left() + static_cast<int>(first * columnWidth) + 2,
                     grid.top() + 4 + lanes[i].Lane * barStep,
                     static_cast<int>((last - first + 1) * columnWidth) - 4, barHeight);
    m_pieces.push_back({static_cast<int>(i), rect, true});
  }
  for (int c = 0; c < columns; ++c) {
    if (marks[c].Items.empty()) continue;
    // This row is free in a column with a mark, because the bars touching it from here down were
    // hidden above.
    marks[c].Rect = QRect(grid.left() + static_cast<int>(c * columnWidth) + 2, grid.top() + 4 + shownLanes * barStep,
                          static_cast<int>(columnWidth) - 4, barHeight);
    m_overflows.push_back(std::move(marks[c]));
  }
}

void TPlannerView::LayoutMonth() {
  // dayOfWeek() % 7 makes Sunday 0. A month of 31 days that begins on a Wednesday (3), with weeks
  // from Monday (1), has offset 2: the grid starts two days earlier and takes (2 + 31 + 6) / 7 = 5
  // weeks. MomentAt, PointOf and PaintMonth read both results.
  const int offset = (m_period.From.dayOfWeek() % 7 - m_weekStart + 7) % 7;
  m_gridStart = m_period.From.addDays(-offset);
  m_gridWeeks = (offset + m_period.Days() + 6) / 7;
  const QRect grid = GridRect();
  const double rowHeight = static_cast<double>(grid.height()) / std::max(1, m_gridWeeks);
  const double columnWidth = ColumnWidth();
  const int lineHeight = fontMetrics().height() + 2;
  // The first line of a cell is kept for the day number and the "+n": a cell 90 high with lines of
  // 17 has room for 5 - 1 = 4 items. A very low cell still takes one.
  const int fits = std::max(1, static_cast<int>(rowHeight) / lineHeight - 1);
  const double gridStart = DateToSerial(m_gridStart);
  const int cells = m_gridWeeks * 7;
  std::vector<std::vector<int>> hidden(cells);
  std::vector<int> used(cells, 0);
  for (size_t i = 0; i < m_items.size(); ++i) {
    const TScheduleItem& item = m_items[i];
    // No lanes here: each day hands out its next free line in list order. An item over several
    // days can therefore change its line from day to day, or be hidden on a full day and shown on
    // the others.
    const int firstCell = std::max(0, static_cast<int>(std::floor(item.Start) - gridStart));
    const int lastCell =
        std::min(cells - 1, static_cast<int>(std::max(std::floor(item.Start), std::ceil(item.End) - 1) - gridStart));
    // Stays true until a piece is placed, so when the item's first day is full, the next piece
    // shown counts as the first and goes without the ellipsis.
    bool first = true;
    for (int cell = firstCell; cell <= lastCell; ++cell) {
      if (used[cell] >= fits) {
        hidden[cell].push_back(static_cast<int>(i));
        continue;
      }
      const QRect rect(grid.left() + static_cast<int>((cell % 7) * columnWidth) + 2,
                       grid.top() + static_cast<int>((cell / 7) * rowHeight) + lineHeight * (1 + used[cell]),
                       static_cast<int>(columnWidth) - 4, lineHeight - 1);
      ++used[cell];
      m_pieces.push_back({static_cast<int>(i), rect, first});
      first = false;
    }
  }
  // The mark is the "+n" at the top left of the day.
  for (int cell = 0; cell < cells; ++cell) {
    if (hidden[cell].empty()) continue;
    const QString text = OverflowText(hidden[cell].size());
    // PaintMonth finds the mark of a cell by this corner, 3 pixels right of the cell's own; both
    // places must change together.
    const QRect rect(grid.left() + static_cast<int>((cell % 7) * columnWidth) + 3,
                     grid.top() + static_cast<int>((cell / 7) * rowHeight),
                     fontMetrics().horizontalAdvance(text) + 2, lineHeight);
    m_overflows.push_back({rect, std::move(hidden[cell])});
  }
}

void TPlannerView::resizeEvent(QResizeEvent*) {
  // A taller control shows more rows, so the first row may have to move up to keep the end of the
  // day at the bottom.
  m_firstRow = std::clamp(m_firstRow, 0, std::max(0, Rows() - VisibleRows()));
  Relayout();
}

void TPlannerView::paintEvent(QPaintEvent* event) {
  // Kept for the painting methods, which skip pieces and marks that lie outside the part to be
  // repainted.
  m_exposed = event->rect();
  QPainter painter(this);
  painter.fillRect(rect(), palette().base());
  switch (m_view) {
    case TScheduleView::OneDay:
    case TScheduleView::CustomDays:
      PaintDays(painter);
      break;
    case TScheduleView::Week:
      PaintWeek(painter);
      break;
    case TScheduleView::Month:
      PaintMonth(painter);
      break;
  }
  // PaintWeek returns with its clip still on the grid; the focus frame runs round the whole widget
  // and would be cut.
  painter.setClipping(false);
  if (hasFocus()) {
    painter.setPen(QPen(palette().highlight().color(), 1));
    painter.setBrush(Qt::NoBrush);  // a frame only, whatever the last item left
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }
}

// The painter is shared by all pieces: brush, pen and font are set anew for each, and the
// strike-out is taken back at the end.
void TPlannerView::PaintPiece(QPainter& painter, const Piece& piece) {
  const TScheduleItem& item = m_items[piece.Item];
  const bool selected = piece.Item == m_selected;
  const QColor fill = ToQColor(selected ? item.SelectionColor : item.Color);
  QLinearGradient gradient(piece.Rect.topLeft(), piece.Rect.bottomLeft());
  gradient.setColorAt(0, fill);
  gradient.setColorAt(1, selected ? fill : ToQColor(item.GradientColor));
  painter.setBrush(gradient);
  painter.setPen(QPen(selected ? palette().highlight().color() : palette().mid().color(), selected ? 2 : 1));
  painter.drawRect(piece.Rect.adjusted(0, 0, -1, -1));
  painter.setBrush(Qt::NoBrush);
  QRect textRect = piece.Rect.adjusted(4, 1, -3, -1);
  // Neither 0 nor 100 percent shows a bar. A piece 102 wide at 25 percent gets a bar of 100 x 25 /
  // 100 = 25 pixels.
  if (item.Completion > 0 && item.Completion < 100 && piece.Rect.height() > 8) {
    const int barWidth = (piece.Rect.width() - 2) * item.Completion / 100;
    painter.fillRect(QRect(piece.Rect.left() + 1, piece.Rect.bottom() - 3, barWidth, 3), QColor(0, 160, 0));
  }
  // The pictures lead the first piece; the caption follows them.
  for (int position = 0; piece.First && position < static_cast<int>(item.Images.size()); ++position) {
    // Later pictures lie farther right, so once one does not fit none of the following is tried.
    // In the month view ImageRect is always empty and the caption starts at the left.
    const QRect image = ImageRect(piece.Item, position);
    if (!image.isValid()) break;
    PaintImage(painter, image, item.Images[position], ToQColor(selected ? item.SelectionTextColor : item.CaptionTextColor));
    textRect.setLeft(image.right() + 3);
  }
  QFont font = painter.font();
  font.setStrikeOut(item.StrikeOut);
  painter.setFont(font);
  painter.setPen(ToQColor(selected ? item.SelectionTextColor : item.CaptionTextColor));
  QString text = item.Caption;
  // The item's text joins the caption only in a piece more than two lines high.
  if (!item.Text.isEmpty() && piece.Rect.height() > 2 * fontMetrics().height())
    text += QLatin1Char('\n') + item.Text;
  if (!piece.First) text = QStringLiteral("… ") + text;
  painter.save();
  painter.setClipRect(textRect);
  painter.drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
  painter.restore();
  font.setStrikeOut(false);
  painter.setFont(font);
}

// The item pictures: 3 open and 4 done (the completion box), 0 recurring,
// 1 reminder, 2 belongs to a task, 5 inactive, 6 delegated, 7 attachments,
// 8 deferred.
void TPlannerView::PaintImage(QPainter& painter, const QRect& rect, int image, const QColor& ink) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // Inset by half a pixel so that the one-pixel outline falls on whole pixels instead of being
  // smeared over two by antialiasing.
  const QRectF box = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
  if (image == 3 || image == 4) {
    painter.setPen(QPen(QColor(90, 90, 90), 1));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(box, 2, 2);
    if (image == 4) {
      painter.setPen(QPen(QColor(0, 140, 0), std::max(1.5, rect.height() / 7.0), Qt::SolidLine, Qt::RoundCap,
                          Qt::RoundJoin));
      const QPolygonF check{{box.left() + box.width() * 0.2, box.top() + box.height() * 0.55},
                            {box.left() + box.width() * 0.42, box.top() + box.height() * 0.78},
                            {box.left() + box.width() * 0.82, box.top() + box.height() * 0.25}};
      painter.drawPolyline(check);
    }
    painter.restore();
    return;
  }
  // Indexed by picture number. Entries 3 and 4 merely keep the later ones in place, as those two
  // are drawn and returned from above.
  static const QString kGlyphs[] = {QStringLiteral("\u21BB"), QStringLiteral("\u25D4"), QStringLiteral("\u2691"),
                                    QString(), QString(), QStringLiteral("\u2205"), QStringLiteral("\u2192"),
                                    QStringLiteral("\u2261"), QStringLiteral("\u00BB")};
  // An unknown number draws nothing, but PaintPiece still leaves its place free.
  if (image >= 0 && image < static_cast<int>(std::size(kGlyphs))) {
    QFont font = painter.font();
    font.setPixelSize(std::max(6, rect.height() - 1));
    font.setStrikeOut(false);
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(rect, Qt::AlignCenter, kGlyphs[image]);
  }
  painter.restore();
}

// Works from back to front: backgrounds, break and row lines, selected cells, column lines,
// captions and times, the line for now, items, marks and last the frame of a drag. A step moved
// earlier would be covered by those after it.
void TPlannerView::PaintDays(QPainter& painter) {
  const QRect grid = GridRect();
  const QRect band = AllDayRect();
  const int columns = ColumnCount();
  const double columnWidth = ColumnWidth();
  const int rowHeight = RowHeight();
  const QColor lines = palette().mid().color();
  painter.fillRect(QRect(0, 0, width(), kHeaderHeight), palette().button());
  painter.fillRect(QRect(0, kHeaderHeight, kSidebarWidth, height()), palette().button());
  painter.fillRect(band, palette().alternateBase());
  // Break rows and the grid.
  const int breakFirst = static_cast<int>(std::lround(m_breakBegin * 1440 / m_resolution));
  const int breakLast = static_cast<int>(std::lround(m_breakEnd * 1440 / m_resolution));
  painter.setClipRect(grid);
  // The break is rounded to rows and excludes its last: 12:00 to 13:00 at 30 minutes gives 24 and
  // 26, so rows 24 and 25 are shaded. The loop stops at midnight or at the bottom of the grid.
  for (int row = m_firstRow; row < Rows() && (row - m_firstRow) * rowHeight < grid.height(); ++row) {
    const int y = grid.top() + (row - m_firstRow) * rowHeight;
    if (row >= breakFirst && row < breakLast)
      painter.fillRect(QRect(grid.left(), y, grid.width(), rowHeight), palette().window());
    // Full hours get the stronger line, at 15 minutes every fourth row. With rows of 120 minutes
    // 60 / 120 is 0, and std::max prevents a remainder by zero.
    painter.setPen(row % std::max(1, 60 / m_resolution) == 0 ? lines : lines.lighter(120));
    painter.drawLine(grid.left(), y, grid.right(), y);
  }
  // The selected cells.
  if (m_cellEnd > m_cellStart && m_selected < 0) {
    const QPoint a = PointOf(m_cellStart);
    // The end is exclusive, so one minute is taken off: 8:00 to 8:30 ends at 8:29, inside its own
    // row. An end at midnight would otherwise land in the next day's column.
    const QPoint b = PointOf(m_cellEnd - kMinuteDays);
    if (a.x() == b.x()) {
      const QRect cells(static_cast<int>(a.x() - columnWidth / 2) + 1, a.y() - rowHeight / 2,
                        static_cast<int>(columnWidth) - 1, b.y() - a.y() + rowHeight);
      painter.fillRect(cells, palette().highlight().color().lighter(170));
    }
  }
  // The column lines run through the header and the band too, so the clip to the grid has to go.
  painter.setClipping(false);
  painter.setPen(lines);
  for (int column = 0; column <= columns; ++column) {
    const int x = grid.left() + static_cast<int>(column * columnWidth);
    painter.drawLine(x, 0, x, height());
  }
  painter.drawLine(0, kHeaderHeight, width(), kHeaderHeight);
  painter.drawLine(0, grid.top() - 1, width(), grid.top() - 1);
  // Header captions (the first one stands over the sidebar).
  painter.setPen(palette().buttonText().color());
  for (int column = 0; column < columns; ++column) {
    // Entry 0 belongs to the corner, so column 0 reads entry 1; a list that is too short leaves
    // the remaining columns blank.
    const QString caption = column + 1 < m_headerCaptions.size() ? m_headerCaptions[column + 1] : QString();
    const QRect cell(grid.left() + static_cast<int>(column * columnWidth), 0, static_cast<int>(columnWidth),
                     kHeaderHeight);
    painter.drawText(cell.adjusted(2, 0, -2, 0), Qt::AlignCenter,
                     fontMetrics().elidedText(caption, Qt::ElideRight, cell.width() - 4));
  }
  // Sidebar times, and the time indicator on today's column.
  painter.setClipRect(QRect(0, grid.top(), width(), grid.height()));
  const int rowsPerHour = std::max(1, 60 / m_resolution);
  for (int row = m_firstRow; row < Rows(); ++row) {
    const int y = grid.top() + (row - m_firstRow) * rowHeight;
    if (y > height()) break;
    if (row % rowsPerHour != 0) continue;
    // Row 18 at 30 minutes is minute 540, shown as 09:00.
    const QTime time(row * m_resolution / 60, row * m_resolution % 60);
    painter.drawText(QRect(0, y, kSidebarWidth - 4, rowHeight), Qt::AlignRight | Qt::AlignTop,
                     time.toString(QStringLiteral("HH:mm")));
  }
  const QDateTime now = QDateTime::currentDateTime();
  const int todayColumn = static_cast<int>(m_period.From.daysTo(now.date()));
  if (todayColumn >= 0 && todayColumn < columns) {
    // Keeps the fraction of a row, unlike PointOf, so that the line moves within a row: 10:45 at
    // 30 minutes is 21.5, less first row 16 gives 5.5 rows below the grid's top. The clip hides it
    // when that time is scrolled away.
    const double nowRow = (now.time().msecsSinceStartOfDay() / 60000.0) / m_resolution - m_firstRow;
    const int y = grid.top() + static_cast<int>(nowRow * rowHeight);
    painter.setPen(QPen(QColor(220, 0, 0), 2));
    painter.drawLine(0, y, kSidebarWidth, y);
    painter.drawLine(grid.left() + static_cast<int>(todayColumn * columnWidth), y,
                     grid.left() + static_cast<int>((todayColumn + 1) * columnWidth), y);
  }
  painter.setClipping(false);
  for (const Piece& piece : m_pieces) {
    // All-day pieces are clipped to the band and timed ones to the grid, which keeps the box of an
    // item scrolled partly out of view off the band.
    const QRect& area = m_items[piece.Item].InHeader ? band : grid;
    if (!piece.Rect.intersects(area & m_exposed)) continue;
    painter.setClipRect(area);
    PaintPiece(painter, piece);
  }
  painter.setClipRect(grid);
  PaintOverflowMarks(painter);
  painter.setClipping(false);
  if (m_drag == Drag::Move || m_drag == Drag::Resize) {
    // Where the dragged item would go.
    painter.setPen(QPen(palette().highlight().color(), 2, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    const QPoint a = PointOf(m_dragStart);
    // The minute taken off keeps an end on a row boundary in the row before it; std::max keeps the
    // end from falling before the start when the drag covers less than a minute.
    const QPoint b = PointOf(std::max(m_dragStart, m_dragEnd - kMinuteDays));
    painter.drawRect(QRect(static_cast<int>(a.x() - columnWidth / 2) + 2, a.y() - rowHeight / 2,
                           static_cast<int>(columnWidth) - 4, b.y() - a.y() + rowHeight));
  }
}

void TPlannerView::PaintWeek(QPainter& painter) {
  const QRect grid = GridRect();
  const int columns = ColumnCount();
  const double columnWidth = ColumnWidth();
  painter.fillRect(QRect(0, 0, width(), kHeaderHeight), palette().button());
  painter.setPen(palette().buttonText().color());
  // The week view shows one title over all its days and takes it from entry 1, the place of the
  // first column in the day views.
  const QString title = m_headerCaptions.size() > 1 ? m_headerCaptions[1] : QString();
  painter.drawText(QRect(0, 0, width(), kHeaderHeight / 2), Qt::AlignCenter, title);
  for (int column = 0; column < columns; ++column) {
    const QDate day = m_period.From.addDays(column);
    const QRect cell(static_cast<int>(column * columnWidth), kHeaderHeight / 2, static_cast<int>(columnWidth),
                     kHeaderHeight / 2);
    painter.drawText(cell, Qt::AlignCenter,
                     locale().dayName(day.dayOfWeek(), QLocale::ShortFormat) + QLatin1Char(' ') +
                         QString::number(day.day()));
    if (day == QDate::currentDate())
      painter.fillRect(QRect(cell.left(), grid.top(), cell.width(), grid.height()),
                       palette().highlight().color().lighter(185));
  }
  if (m_selected < 0 && m_cellEnd > m_cellStart) {
    const int column = static_cast<int>(std::floor(m_cellStart) - DateToSerial(m_period.From));
    // Part of a day counts as a whole one, and at least one day is tinted.
    const int span = std::max(1, static_cast<int>(std::ceil(m_cellEnd - m_cellStart)));
    painter.fillRect(QRect(static_cast<int>(column * columnWidth), grid.top(), static_cast<int>(span * columnWidth),
                           grid.height()),
                     palette().highlight().color().lighter(170));
  }
  // The lines follow the tints of today and of the selection, which would paint over them.
  painter.setPen(palette().mid().color());
  for (int column = 0; column <= columns; ++column) {
    const int x = static_cast<int>(column * columnWidth);
    painter.drawLine(x, kHeaderHeight / 2, x, height());
  }
  painter.drawLine(0, kHeaderHeight, width(), kHeaderHeight);
  painter.setClipRect(grid);
  PaintPieces(painter, grid);
  PaintOverflowMarks(painter);
}

void TPlannerView::PaintMonth(QPainter& painter) {
  const QRect grid = GridRect();
  const double columnWidth = ColumnWidth();
  const double rowHeight = static_cast<double>(grid.height()) / std::max(1, m_gridWeeks);
  const int lineHeight = fontMetrics().height() + 2;
  painter.fillRect(QRect(0, 0, width(), grid.top()), palette().button());
  painter.fillRect(QRect(0, grid.top(), kMonthWeekColumn, grid.height()), palette().button());
  painter.setPen(palette().buttonText().color());
  painter.drawText(QRect(0, 0, kMonthWeekColumn, grid.top()), Qt::AlignCenter, m_weekCaption);
  for (int column = 0; column < 7; ++column) {
    // With weeks from Monday (1) column 0 gives (1 + 0 + 6) % 7 + 1 = 1, Monday; with weeks from
    // Sunday (0) it gives 7, Sunday.
    const int dayOfWeek = (m_weekStart + column + 6) % 7 + 1;  // Qt: Monday 1 .. Sunday 7
    painter.drawText(QRect(grid.left() + static_cast<int>(column * columnWidth), 0, static_cast<int>(columnWidth),
                           grid.top()),
                     Qt::AlignCenter, locale().dayName(dayOfWeek, QLocale::ShortFormat));
  }
  for (int week = 0; week < m_gridWeeks; ++week) {
    const int top = grid.top() + static_cast<int>(week * rowHeight);
    const QDate first = m_gridStart.addDays(week * 7);
    painter.setPen(palette().buttonText().color());
    // An ISO week is numbered by its Thursday, so the Thursday in the row is looked up, whichever
    // day the row starts on: from a Sunday it is (4 - 0 + 7) % 7 = 4 days on, from a Friday 6.
    painter.drawText(QRect(0, top, kMonthWeekColumn, lineHeight), Qt::AlignCenter,
                     QString::number(first.addDays((4 - first.dayOfWeek() % 7 + 7) % 7).weekNumber()));
    for (int column = 0; column < 7; ++column) {
      const QDate day = first.addDays(column);
      const QRect cell(grid.left() + static_cast<int>(column * columnWidth), top, static_cast<int>(columnWidth),
                       static_cast<int>(rowHeight));
      const double serial = DateToSerial(day);
      // The selection is filled after the shade for days outside the period, so a selected day
      // there still shows as selected. Both must come before the day number.
      if (day < m_period.From || day > m_period.To) painter.fillRect(cell, palette().window());
      if (m_selected < 0 && serial >= std::floor(m_cellStart) && serial < m_cellEnd)
        painter.fillRect(cell, palette().highlight().color().lighter(170));
      painter.setPen(day == QDate::currentDate() ? QColor(220, 0, 0) : palette().text().color());
      painter.drawText(cell.adjusted(2, 0, -3, 0), Qt::AlignRight | Qt::AlignTop, QString::number(day.day()));
      // Matches the corner LayoutMonth gave the mark. The month's marks are written here as plain
      // text, since PaintOverflowMarks leaves at once in this view.
      const auto mark = std::find_if(m_overflows.begin(), m_overflows.end(), [&](const TOverflowMark& m) {
        return m.Rect.topLeft() == cell.topLeft() + QPoint(3, 0);
      });
      if (mark != m_overflows.end())
        painter.drawText(cell.adjusted(3, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop, OverflowText(mark->Items.size()));
      painter.setPen(palette().mid().color());
      // The frame is one pixel wider and higher than the cell, so neighbouring cells share a line
      // instead of showing two.
      painter.drawRect(cell);
    }
  }
  PaintPieces(painter, rect());
}

// Skips pieces outside the given area or the part being repainted; it sets no clip itself, so a
// caller that needs one sets it first, as PaintWeek does.
void TPlannerView::PaintPieces(QPainter& painter, const QRect& clip) {
  const QRect area = clip & m_exposed;
  for (const Piece& piece : m_pieces)
    if (piece.Rect.intersects(area)) PaintPiece(painter, piece);
}

// The marks of the day and week views: a box of their own beside or below
// the items shown.
void TPlannerView::PaintOverflowMarks(QPainter& painter) {
  if (m_view == TScheduleView::Month) return;
  for (const TOverflowMark& mark : m_overflows) {
    if (!mark.Rect.intersects(m_exposed)) continue;
    painter.fillRect(mark.Rect, palette().button());
    painter.setPen(palette().mid().color());
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(mark.Rect.adjusted(0, 0, -1, -1));
    painter.setPen(palette().buttonText().color());
    painter.drawText(mark.Rect.adjusted(3, 1, -2, -1), Qt::AlignLeft | Qt::AlignTop, OverflowText(mark.Items.size()));
  }
}

bool TPlannerView::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const int index = ItemAt(help->pos());
    // With no item under the pointer, or no Balloon set, an old tip is taken away and the event is
    // ignored, so that a parent widget may answer it.
    if (index < 0 || !Balloon) {
      QToolTip::hideText();
      event->ignore();
      return true;
    }
    const auto [title, text] = Balloon(m_items[index]);
    // User texts: escaped, so that none of them is read as markup.
    QString html = QStringLiteral("<b>") + title.toHtmlEscaped() + QStringLiteral("</b>");
    if (!text.isEmpty())
      html += QStringLiteral("<br>") + text.toHtmlEscaped().replace(QChar(13), QStringLiteral("<br>"));
    // The pre-wrap style keeps the spaces and line feeds of the user's text. Carriage returns were
    // turned into break tags after the escaping; in the other order the tags would appear as text.
    QToolTip::showText(help->globalPos(), QStringLiteral("<p style='white-space:pre-wrap'>") + html +
                                              QStringLiteral("</p>"),
                       this, ItemRect(index));
    return true;
  }
  return QWidget::event(event);
}

}  // namespace zelvane
