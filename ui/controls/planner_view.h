// ui/controls/planner_view.h
// TPlannerView: one widget that paints the schedule's day, custom-days,
// week and month views over a list of TScheduleItem values
// (data/schedule/schedule_items.h); no widget per item.
//
//  * Days (one day, custom days): a sidebar of times, a header of day
//    captions, an all-day band for items in the header, and rows at the time
//    resolution; the break rows are shaded; overlapping items share their
//    column (PlaceInLanes); an item running over several days is drawn as one
//    piece per day and selected as one.
//  * Week: a column per day, each item a bar across the days it covers.
//  * Month: a "Wk" column and the weeks of the month, each day listing its
//    items up to what fits and "+n" for the rest.
// Crowded periods: the day views give a group of overlapping items no lane
// narrower than a few letters of caption beside its pictures (three lanes
// always fit a column), and the week view no bar below its grid; the
// items left out are counted in a "+n" mark (as the month view's), which
// opens a list of them when clicked. Layout runs when the period, the items
// or the geometry change, never per paint; a paint draws only the pieces in
// the exposed rectangle.
// Mouse: a click selects an item (or a cell, or a range of cells dragged
// over); dragging an item moves it (Days: to the time under the mouse,
// snapped to the resolution, or into the all-day band; Week and Month: to
// another day, its time kept); dragging an item's lower edge in Days
// resizes it; dragging an item out of the planner hands it on
// (ItemDraggedOut); a click on its completion box asks to toggle it; double
// clicks ask for an edit or a new item; the wheel and the period keys
// scroll the rows or step the period.
// Texts are drawn as plain text. Times are date-time numbers.
// Ownership: holds copies of the items. Threads: user-interface thread only.
#pragma once

#include <QWidget>
#include <functional>
#include <vector>

#include "data/schedule/schedule_items.h"
#include "data/schedule/schedule_period.h"

namespace zelvane {

class TPlannerView : public QWidget {
  Q_OBJECT

 public:
  explicit TPlannerView(QWidget* parent = nullptr);

  void SetPeriod(TScheduleView view, const TSchedulePeriod& period);
  TScheduleView View() const { return m_view; }
  const TSchedulePeriod& Period() const { return m_period; }
  // Keeps the selected item selected when it is still there (same ID and start).
  void SetItems(std::vector<TScheduleItem> items);
  const std::vector<TScheduleItem>& Items() const { return m_items; }
  void SetTimeResolution(int minutes);
  int TimeResolution() const { return m_resolution; }
  // Day fractions: the shaded break and the first row shown.
  void SetBreak(double begin, double end);
  void SetDayBegin(double dayFraction);
  void SetHeaderCaptions(const QStringList& captions);
  void SetMonthWeekCaption(const QString& caption) { m_weekCaption = caption; }
  // The first day of the month grid's weeks: 0 Sunday .. 6 Saturday.
  void SetWeekStart(int day);
  // The balloon of an item: title and text, both plain.
  std::function<std::pair<QString, QString>(const TScheduleItem&)> Balloon;

  // -1 when none.
  int SelectedIndex() const { return m_selected; }
  const TScheduleItem* SelectedItem() const;
  void SelectIndex(int index);
  // The first item with `id` (the first piece of a split item); false when
  // none is shown.
  bool SelectID(std::int32_t id);
  // The selected cells (start, end); a day's start and the next day's in the
  // week and month views.
  std::pair<double, double> CellSelection() const { return {m_cellStart, m_cellEnd}; }

  // Geometry, for painting and for tests: the moment at a point (0 outside
  // the grid), whether a point lies in the all-day band, the point of a
  // moment, the rectangle of an item's first piece.
  double MomentAt(const QPoint& point) const;
  bool InAllDayBand(const QPoint& point) const;
  // The day of the day-header column at a point (day views), else 0.
  double HeaderDayAt(const QPoint& point) const;
  QPoint PointOf(double moment) const;
  QRect ItemRect(int index) const;
  int ItemAt(const QPoint& point) const;
  // The picture at `position` in an item's list of pictures, drawn at the
  // top left of its first piece (day and week views; empty where none is).
  QRect ImageRect(int index, int position) const;

  // A "+n" mark: where it is drawn and the items it stands for (indexes into
  // Items(), in start order).
  struct TOverflowMark {
    QRect Rect;
    std::vector<int> Items;
  };
  const std::vector<TOverflowMark>& OverflowMarks() const { return m_overflows; }
  // The mark at a point, else -1.
  int OverflowAt(const QPoint& point) const;
  // Opens the list of the mark's items under it; choosing one selects it.
  void OpenOverflow(int mark);

 signals:
  void SelectionChanged();
  void ItemActivated();   // double click on an item
  void EmptyActivated();  // double click on an empty cell or day
  void ItemMoved(int index, double newStart, double newEnd, bool wholeDay);
  void CharTyped(QChar character);
  // Enter, Insert or Delete pressed in the planner.
  void CommandKey(int key);
  void PeriodStep(int direction);
  void ContextMenuAt(const QPoint& globalPos);
  // A click on an item's first picture, its completion box (day and week views).
  void CompletionClicked(int index);
  // An item being moved left the planner: its move here ends, and the
  // receiver may carry it on as a drag to other widgets.
  void ItemDraggedOut(int index);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;

 private:
  struct Piece {
    int Item;
    QRect Rect;
    bool First;
  };
  enum class Drag { None, Cells, Move, Resize };

  void Relayout();
  void LayoutDays();
  void LayoutWeek();
  void LayoutMonth();
  void PaintDays(QPainter& painter);
  void PaintWeek(QPainter& painter);
  void PaintMonth(QPainter& painter);
  void PaintPiece(QPainter& painter, const Piece& piece);
  void PaintPieces(QPainter& painter, const QRect& clip);
  void PaintOverflowMarks(QPainter& painter);
  static void PaintImage(QPainter& painter, const QRect& rect, int image, const QColor& ink);
  int Rows() const { return 1440 / m_resolution; }
  int RowHeight() const;
  int VisibleRows() const;
  QRect GridRect() const;
  int ColumnCount() const;
  double ColumnWidth() const;
  QRect AllDayRect() const;
  double Snap(double moment) const;
  void ScrollRows(int delta);
  void DragTo(const QPoint& point);

  TScheduleView m_view = TScheduleView::OneDay;
  TSchedulePeriod m_period;
  std::vector<TScheduleItem> m_items;
  std::vector<Piece> m_pieces;
  std::vector<TOverflowMark> m_overflows;
  QRect m_exposed;  // what the current paint must cover
  QStringList m_headerCaptions;
  QString m_weekCaption = QStringLiteral("Wk");
  int m_weekStart = 0;
  QDate m_gridStart;  // the month grid's first day
  int m_gridWeeks = 0;
  int m_resolution = 30;
  double m_breakBegin = 0;
  double m_breakEnd = 0;
  int m_firstRow = 0;
  int m_allDayLanes = 1;
  int m_selected = -1;
  double m_cellStart = 0;
  double m_cellEnd = 0;
  Drag m_drag = Drag::None;
  QPoint m_pressPoint;
  double m_dragAnchor = 0;  // the moment under the mouse at the press
  double m_dragStart = 0;   // where the dragged item is shown now
  double m_dragEnd = 0;
  bool m_dragWholeDay = false;
};

}  // namespace zelvane
