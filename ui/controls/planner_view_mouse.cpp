// Mouse and keys of the planner views: selection, moving and resizing
// items, double clicks, the wheel and typed letters.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "ui/controls/planner_view.h"

namespace zelvane {

namespace {

// One minute as a fraction of a day, to fit date-time numbers that count days: a 30-minute row is
// 30 * kMinuteDays = 1/48.
constexpr double kMinuteDays = 1.0 / 1440;
// In pixels above a piece's last pixel row.
constexpr int kResizeGrip = 4;

}  // namespace

// Tries the targets in a fixed order: "+n" mark, then item, then empty cell. The drag fields set
// here are what mouseMoveEvent and DragTo go on from.
void TPlannerView::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  const QPoint point = event->position().toPoint();
  const int index = ItemAt(point);
  const bool dayViews = m_view == TScheduleView::OneDay || m_view == TScheduleView::CustomDays;
  if (event->button() == Qt::RightButton) {
    // The context menu acts on what is under the mouse.
    if (index >= 0) {
      SelectIndex(index);
    } else {
      const double moment = MomentAt(point);
      SelectIndex(-1);
      // The range is half-open: a click inside it keeps a range dragged earlier for the menu,
      // while one exactly at m_cellEnd picks a new cell.
      if (moment != 0 && (moment < m_cellStart || moment >= m_cellEnd)) {
        m_cellStart = moment;
        // One row long in the rows of the day views, one whole day in the band and in the week and
        // month views.
        m_cellEnd = moment + (dayViews && !InAllDayBand(point) ? m_resolution * kMinuteDays : 1.0);
        update();
      }
    }
    emit ContextMenuAt(event->globalPosition().toPoint());
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  m_pressPoint = point;
  if (const int mark = OverflowAt(point); mark >= 0) {
    m_drag = Drag::None;
    OpenOverflow(mark);
    return;
  }
  if (index >= 0) {
    SelectIndex(index);
    if (ImageRect(index, 0).contains(point)) {
      m_drag = Drag::None;
      emit CompletionClicked(index);
      return;
    }
    const TScheduleItem& item = m_items[index];
    // The drag starts out equal to the stored item, so a plain click leaves nothing for the
    // release to report.
    m_dragAnchor = MomentAt(point);
    m_dragStart = item.Start;
    m_dragEnd = item.End;
    m_dragWholeDay = item.InHeader;
    const QRect rect = ItemRect(index);
    bool onLowerEdge = false;
    for (const Piece& piece : m_pieces)
      if (piece.Item == index && piece.Rect.contains(point) && point.y() >= piece.Rect.bottom() - kResizeGrip)
        onLowerEdge = true;
    // Moving starts only once the mouse has gone a little way; resizing at once.
    m_drag = dayViews && !item.InHeader && onLowerEdge && rect.isValid() ? Drag::Resize : Drag::None;
    return;
  }
  // Deselecting comes before the grid test, because mouseMoveEvent turns Drag::None into a move
  // whenever an item is selected.
  SelectIndex(-1);
  const double moment = MomentAt(point);
  if (moment == 0) return;
  m_cellStart = moment;
  m_cellEnd = moment + (dayViews && !InAllDayBand(point) ? m_resolution * kMinuteDays : 1.0);
  m_dragAnchor = moment;
  m_drag = Drag::Cells;
  update();
}

void TPlannerView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  // Without the left button this is mere hovering, and just the cursor shape changes. The grip
  // test matches the one in mousePressEvent, so the cursor shows where a press would resize.
  if (!(event->buttons() & Qt::LeftButton)) {
    const int index = ItemAt(point);
    bool onLowerEdge = false;
    if (index >= 0 && (m_view == TScheduleView::OneDay || m_view == TScheduleView::CustomDays))
      for (const Piece& piece : m_pieces)
        if (piece.Item == index && piece.Rect.contains(point) && point.y() >= piece.Rect.bottom() - kResizeGrip &&
            !m_items[index].InHeader)
          onLowerEdge = true;
    setCursor(onLowerEdge ? Qt::SizeVerCursor : Qt::ArrowCursor);
    return;
  }
  if (m_drag == Drag::None && m_selected >= 0 &&
      (point - m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
    m_drag = Drag::Move;
  }
  // Cell and resize drags go on to DragTo instead, where a point outside the grid keeps the last
  // values.
  if (m_drag == Drag::Move && !rect().contains(point)) {
    // Out of the planner: the item goes back to its place here and travels on.
    m_drag = Drag::None;
    update();
    // Sent after m_drag is cleared, so a receiver that runs its own drag inside this call finds no
    // move open here.
    emit ItemDraggedOut(m_selected);
    return;
  }
  DragTo(point);
}

// Works out the shown state afresh from the stored item and the press anchor on each call, so
// rounding does not add up over a long drag. It writes the drag and cell fields but not m_items. A
// moment of 0 means outside the grid and keeps the previous state.
void TPlannerView::DragTo(const QPoint& point) {
  const double moment = MomentAt(point);
  if (moment == 0) return;
  const bool dayViews = m_view == TScheduleView::OneDay || m_view == TScheduleView::CustomDays;
  switch (m_drag) {
    case Drag::None:
      return;
    case Drag::Cells: {
      const double low = std::min(m_dragAnchor, moment);
      const double high = std::max(m_dragAnchor, moment);
      m_cellStart = low;
      // The later cell is included whichever way the mouse went: anchor 10:00, mouse at 9:00 and
      // 30-minute rows give 9:00 to 10:30.
      m_cellEnd = high + (dayViews && !InAllDayBand(point) ? m_resolution * kMinuteDays : 1.0);
      break;
    }
    case Drag::Move: {
      const TScheduleItem& item = m_items[m_selected];
      const double length = item.End - item.Start;
      if (dayViews && InAllDayBand(point)) {
        m_dragWholeDay = true;
        m_dragStart = std::floor(moment);
      } else if (dayViews) {
        m_dragWholeDay = false;
        // The item keeps its offset to the mouse; a whole-day item dropped
        // into the rows starts at the row under the mouse.
        const double offset = item.InHeader ? 0 : m_dragAnchor - item.Start;
        // An item starting at 9:00 and grabbed at 9:30 has an offset of 0:30, so with the mouse at
        // 11:00 its start is Snap(10:30).
        m_dragStart = Snap(moment - offset);
      } else {
        // Week and month change only the day.
        m_dragStart = std::floor(moment) + (item.Start - std::floor(item.Start));
      }
      // A timed item entering the band is given the span from midnight to 23:59, one minute short
      // of the next day; other moves keep the length.
      m_dragEnd = m_dragStart + (m_dragWholeDay && !item.InHeader ? 1 - kMinuteDays : length);
      break;
    }
    case Drag::Resize: {
      const TScheduleItem& item = m_items[m_selected];
      // The row under the mouse is included, and one row is the least length. With 30-minute rows
      // and a start of 9:00, a moment of 10:00 gives Snap(10:30), and one above the start gives
      // 9:30.
      m_dragEnd = std::max(item.Start + m_resolution * kMinuteDays, Snap(moment + m_resolution * kMinuteDays));
      break;
    }
  }
  update();
}

void TPlannerView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const Drag drag = m_drag;
  m_drag = Drag::None;
  if ((drag == Drag::Move || drag == Drag::Resize) && m_selected >= 0) {
    DragTo(event->position().toPoint());
    const TScheduleItem& item = m_items[m_selected];
    // A drag that ends where it began sends nothing. The handler leaves m_items alone; the new
    // times travel in the signal.
    if (m_dragStart != item.Start || m_dragEnd != item.End || m_dragWholeDay != item.InHeader)
      emit ItemMoved(m_selected, m_dragStart, m_dragEnd, m_dragWholeDay);
  }
  update();
}

void TPlannerView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // Qt sends another release after a double click; with no drag left, that release reports no
  // move.
  m_drag = Drag::None;
  if (OverflowAt(event->position().toPoint()) >= 0) return;  // the press opened its list
  const int index = ItemAt(event->position().toPoint());
  if (index >= 0) {
    SelectIndex(index);
    emit ItemActivated();
  } else if (MomentAt(event->position().toPoint()) != 0) {
    emit EmptyActivated();
  }
}

// A positive delta shows later rows. With 48 rows and 20 visible, the first row stays within
// 0..28; the inner max keeps the upper bound from going below 0, which std::clamp does not allow.
// Pieces are placed relative to the first row, hence the new layout.
void TPlannerView::ScrollRows(int delta) {
  const int first = std::clamp(m_firstRow + delta, 0, std::max(0, Rows() - VisibleRows()));
  if (first == m_firstRow) return;
  m_firstRow = first;
  Relayout();
}

void TPlannerView::wheelEvent(QWheelEvent* event) {
  // A usual wheel notch is 120, which makes three rows. Deltas smaller than 40 come out as 0 and
  // are ignored.
  const int steps = event->angleDelta().y() / 40;
  if (steps == 0) return;
  if (m_view == TScheduleView::OneDay || m_view == TScheduleView::CustomDays) ScrollRows(-steps);
  else emit PeriodStep(steps > 0 ? -1 : 1);
}

void TPlannerView::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Up:
      ScrollRows(-1);
      return;
    case Qt::Key_Down:
      ScrollRows(1);
      return;
    case Qt::Key_PageUp:
      emit PeriodStep(-1);
      return;
    case Qt::Key_PageDown:
      emit PeriodStep(1);
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Insert:
    case Qt::Key_Delete:
      emit CommandKey(event->key());
      return;
    default:
      break;
  }
  const QString text = event->text();
  // Ctrl and Alt combinations are left out so that they reach the base class as possible
  // shortcuts.
  if (text.size() == 1 && text[0].unicode() >= 'A' && text[0].unicode() <= 'z' &&
      !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    emit CharTyped(text[0]);
    return;
  }
  // The base class ignores keys it does not use, which lets the parent widget have them.
  QWidget::keyPressEvent(event);
}

}  // namespace zelvane
