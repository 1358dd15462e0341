/*
 * Paints one of the task tree's small pictures with QPainter shapes. PaintTreePicture builds a
 * TGrid, which moves and scales the painter so that the shapes can be given in 16 x 16 units, and
 * then draws the chosen picture. The grid's destructor restores the painter, so the caller gets
 * its own pen, brush and transform back.
 */
#include "ui/main/task_tree/task_tree_pictures.h"

#include <QPainter>
#include <QPainterPath>

namespace zelvane {

namespace {

// Maps the 16 x 16 design grid onto the square.
class TGrid {
 public:
  // The save() here pairs with the restore() in the destructor, so the grid must go before its
  // painter does. Pens scale too: in a 32 x 32 square the factor is 2 and a pen 1 unit wide draws
  // 2 wide.
  TGrid(QPainter& painter, const QRect& square) : m_painter(painter) {
    m_painter.save();
    m_painter.setRenderHint(QPainter::Antialiasing, true);
    m_painter.translate(square.topLeft());
    m_painter.scale(square.width() / 16.0, square.height() / 16.0);
  }
  ~TGrid() { m_painter.restore(); }
  // A copy would call restore() twice for one save().
  TGrid(const TGrid&) = delete;
  TGrid& operator=(const TGrid&) = delete;

 private:
  QPainter& m_painter;
};

}  // namespace

void PaintTreePicture(QPainter& painter, const QRect& square, TTreePicture picture) {
  TGrid grid(painter, square);
  switch (picture) {
    case TTreePicture::CheckBox:
    case TTreePicture::CheckBoxTicked: {
      painter.setPen(QPen(QColor(0x70, 0x70, 0x70), 1));
      painter.setBrush(Qt::white);
      painter.drawRoundedRect(QRectF(2.5, 2.5, 11, 11), 1.5, 1.5);
      if (picture == TTreePicture::CheckBoxTicked) {
        QPen tick(QColor(0x10, 0x80, 0x20), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(tick);
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(QPolygonF({QPointF(4.5, 8), QPointF(7, 10.5), QPointF(11.5, 5)}));
      }
      break;
    }
    case TTreePicture::Scheduled: {
      // A small calendar page with a chain link.
      painter.setPen(QPen(QColor(0x30, 0x50, 0x90), 1));
      painter.setBrush(Qt::white);
      painter.drawRect(QRectF(1.5, 2.5, 11, 10));
      painter.fillRect(QRectF(2, 3, 10, 3), QColor(0x40, 0x70, 0xC0));
      painter.setBrush(Qt::NoBrush);
      painter.setPen(QPen(QColor(0x20, 0x20, 0x20), 1.4));
      painter.drawEllipse(QRectF(8.5, 9.5, 4, 4));
      painter.drawEllipse(QRectF(11, 11.5, 4, 4));
      break;
    }
    case TTreePicture::Attachments: {
      QPen clip(QColor(0x50, 0x50, 0x60), 1.3, Qt::SolidLine, Qt::RoundCap);
      painter.setPen(clip);
      painter.setBrush(Qt::NoBrush);
      QPainterPath path;
      path.moveTo(10, 5);
      path.lineTo(10, 12);
      // Qt counts arc angles from three o'clock, and a negative sweep runs clockwise on screen.
      // This arc goes from (10, 12.5) through the bottom to (5, 12.5); arcTo first draws a line
      // from (10, 12) to its start.
      path.arcTo(QRectF(5, 10, 5, 5), 0, -180);
      path.lineTo(5, 3.5);
      path.arcTo(QRectF(5, 1, 4, 4), 180, -180);
      path.lineTo(9, 11);
      painter.drawPath(path);
      break;
    }
    case TTreePicture::Notes: {
      painter.setPen(QPen(QColor(0x80, 0x70, 0x30), 1));
      painter.setBrush(QColor(0xFF, 0xF4, 0xA0));
      QPainterPath page;
      page.moveTo(3.5, 1.5);
      page.lineTo(10, 1.5);
      page.lineTo(12.5, 4);
      page.lineTo(12.5, 14.5);
      page.lineTo(3.5, 14.5);
      page.closeSubpath();
      painter.drawPath(page);
      painter.setPen(QPen(QColor(0x80, 0x70, 0x30), 0.8));
      for (double y : {6.0, 8.5, 11.0}) painter.drawLine(QPointF(5, y), QPointF(11, y));
      break;
    }
  }
}

}  // namespace zelvane
