/*
 * Draws the program's icons as vectors at the size asked for, with no stored bitmaps. A QIcon from
 * DrawnIcon owns a TDrawnIconEngine, whose paint calls DrawPicture; that maps the target rectangle
 * onto the grid, picks normal or grey colours and lets Draw compose the picture from small shape
 * functions. Those functions set pen and brush and leave them changed, so the order of calls
 * decides both what lies on top and which pen is in force. The save and restore in DrawPicture
 * keep all this from the caller's painter.
 */
#include "ui/controls/drawn_icon.h"

#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QtMath>

namespace zelvane {

namespace {

// Every picture is drawn on a 16 x 16 grid; the painter scales it.
constexpr double kGrid = 16.0;

// The default values are the enabled colours. Shapes take their colours from this set, except the
// white strokes of PlusBadge and Question, which stay white in a disabled picture too.
struct TColours {
  QColor Line{0x3c, 0x3c, 0x3c};
  QColor Paper{0xff, 0xff, 0xff};
  QColor Blue{0x2a, 0x6f, 0xbf};
  QColor LightBlue{0xc8, 0xdc, 0xf4};
  QColor Green{0x2e, 0x9b, 0x3a};
  QColor Red{0xc8, 0x32, 0x32};
  QColor Yellow{0xf5, 0xd7, 0x5a};
  QColor Grey{0x9a, 0x9a, 0x9a};
  QColor Steel{0x6f, 0x8f, 0xb8};
};

// The colours of a disabled picture: everything a mid grey.
TColours Colours(bool disabled) {
  TColours colours;
  if (!disabled) return colours;
  const QColor grey(0x9a, 0x9a, 0x9a);
  const QColor light(0xe4, 0xe4, 0xe4);
  // Grey is left out because its default already equals this grey.
  colours.Line = colours.Blue = colours.Green = colours.Red = colours.Steel = grey;
  colours.LightBlue = colours.Yellow = light;
  colours.Paper = QColor(0xf4, 0xf4, 0xf4);
  return colours;
}

// The width is in grid units and scales with the painter: 1.0 becomes 2 pixels in a 32-pixel icon.
QPen Pen(const QColor& colour, double width = 1.0) {
  return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A sheet with a folded top-right corner.
void Page(QPainter& p, const TColours& c, const QRectF& r) {
  QPainterPath sheet;
  // For a sheet 9 wide at (2.5, 1.5) the fold is 3.15, so the slanted edge runs from (8.35, 1.5)
  // to (11.5, 4.65).
  const double fold = r.width() * 0.35;
  sheet.moveTo(r.left(), r.top());
  sheet.lineTo(r.right() - fold, r.top());
  sheet.lineTo(r.right(), r.top() + fold);
  sheet.lineTo(r.right(), r.bottom());
  sheet.lineTo(r.left(), r.bottom());
  sheet.closeSubpath();
  p.setPen(Pen(c.Line));
  p.setBrush(c.Paper);
  p.drawPath(sheet);
  // Adds the two inner edges of the fold; the slanted one is already part of the outline.
  p.drawPolyline(QPolygonF{{r.right() - fold, r.top()}, {r.right() - fold, r.top() + fold}, {r.right(), r.top() + fold}});
}

// A green disc with a white plus: "new".
void PlusBadge(QPainter& p, const TColours& c, const QPointF& centre) {
  p.setPen(Qt::NoPen);
  p.setBrush(c.Green);
  // The centre must lie at least 3.6 from the grid's edges or the disc is cut off: at 11.8 it ends
  // at 15.4.
  p.drawEllipse(centre, 3.6, 3.6);
  p.setPen(Pen(Qt::white, 1.4));
  p.drawLine(QPointF(centre.x() - 2, centre.y()), QPointF(centre.x() + 2, centre.y()));
  p.drawLine(QPointF(centre.x(), centre.y() - 2), QPointF(centre.x(), centre.y() + 2));
}

void Cross(QPainter& p, const TColours& c, const QRectF& r, double width = 2.2) {
  p.setPen(Pen(c.Red, width));
  // Round caps reach half the pen's width past the corners, so r needs that much room around it.
  p.drawLine(r.topLeft(), r.bottomRight());
  p.drawLine(r.topRight(), r.bottomLeft());
}

void Pencil(QPainter& p, const TColours& c) {
  QPainterPath body;
  body.moveTo(5, 13.5);
  body.lineTo(5.6, 11);
  body.lineTo(12.5, 4.1);
  body.lineTo(14.4, 6);
  body.lineTo(7.5, 12.9);
  body.closeSubpath();
  p.setPen(Pen(c.Line, 0.9));
  p.setBrush(c.Yellow);
  p.drawPath(body);
  p.setBrush(c.Red);
  // Shares the edge from (12.5, 4.1) to (14.4, 6) with the body; move these points in both shapes
  // or a gap opens.
  p.drawPolygon(QPolygonF{{12.5, 4.1}, {13.4, 3.2}, {15.3, 5.1}, {14.4, 6}});
}

// An arrow pointing along angle degrees (0 right, 90 down), filling a 16 grid.
void Arrow(QPainter& p, const TColours& c, double angle) {
  p.save();
  // The arrow is defined around (0, 0) pointing right, so the origin goes to the grid's centre
  // before the turn. At 90 degrees the tip (6.5, 0) lands at (8, 14.5).
  p.translate(8, 8);
  p.rotate(angle);
  QPainterPath arrow;
  arrow.moveTo(6.5, 0);
  arrow.lineTo(0.5, -5.5);
  arrow.lineTo(0.5, -2.3);
  arrow.lineTo(-6, -2.3);
  arrow.lineTo(-6, 2.3);
  arrow.lineTo(0.5, 2.3);
  arrow.lineTo(0.5, 5.5);
  arrow.closeSubpath();
  p.setPen(Pen(c.Line, 0.8));
  p.setBrush(c.Blue);
  p.drawPath(arrow);
  p.restore();
}

// A calendar leaf: a blue band over a grid of columns x rows.
void Calendar(QPainter& p, const TColours& c, const QRectF& r, int columns, int rows) {
  p.setPen(Pen(c.Line));
  p.setBrush(c.Paper);
  p.drawRect(r);
  // In a leaf 13 high the band takes 3.64 and leaves 9.36, so three rows are 3.12 high each.
  const double band = r.height() * 0.28;
  p.setPen(Qt::NoPen);
  p.setBrush(c.Blue);
  p.drawRect(QRectF(r.left(), r.top(), r.width(), band));
  p.setPen(Pen(c.Grey, 0.6));
  const QRectF grid(r.left(), r.top() + band, r.width(), r.height() - band);
  // Draws only the inner dividers, so a count of 1 draws none: Week, with 7 columns and 1 row,
  // gets six upright lines.
  for (int column = 1; column < columns; ++column) {
    const double x = grid.left() + grid.width() * column / columns;
    p.drawLine(QPointF(x, grid.top()), QPointF(x, grid.bottom()));
  }
  for (int row = 1; row < rows; ++row) {
    const double y = grid.top() + grid.height() * row / rows;
    p.drawLine(QPointF(grid.left(), y), QPointF(grid.right(), y));
  }
  // The outline is drawn again because the band has painted over part of it.
  p.setPen(Pen(c.Line));
  p.setBrush(Qt::NoBrush);
  p.drawRect(r);
}

void CheckBox(QPainter& p, const TColours& c, const QRectF& r, bool ticked) {
  p.setPen(Pen(c.Line));
  p.setBrush(c.Paper);
  p.drawRect(r);
  if (!ticked) return;
  p.setPen(Pen(c.Green, 1.6));
  // The tick's points are fractions of r and follow the box's size; the pen's width does not.
  p.drawPolyline(QPolygonF{{r.left() + r.width() * 0.2, r.center().y()},
                           {r.left() + r.width() * 0.42, r.bottom() - r.height() * 0.2},
                           {r.right() - r.width() * 0.15, r.top() + r.height() * 0.18}});
}

void Clock(QPainter& p, const TColours& c, const QPointF& centre, double radius) {
  p.setPen(Pen(c.Line));
  p.setBrush(c.Paper);
  p.drawEllipse(centre, radius, radius);
  p.setPen(Pen(c.Blue, 1.2));
  p.drawLine(centre, centre + QPointF(0, -radius * 0.7));
  p.drawLine(centre, centre + QPointF(radius * 0.55, radius * 0.2));
}

void Person(QPainter& p, const TColours& c, const QRectF& r) {
  p.setPen(Pen(c.Line, 0.9));
  p.setBrush(c.LightBlue);
  QPainterPath shoulders;
  shoulders.moveTo(r.left(), r.bottom());
  // The curve stays below its control points: for r from y = 1.5 to 12.5 they lie at 7, while the
  // shoulders peak at 8.375, clear of the head, which ends at 6.4.
  shoulders.cubicTo(r.left(), r.top() + r.height() * 0.5, r.right(), r.top() + r.height() * 0.5, r.right(), r.bottom());
  shoulders.closeSubpath();
  p.drawPath(shoulders);
  p.setBrush(c.Yellow);
  const double head = r.width() * 0.22;
  p.drawEllipse(QPointF(r.center().x(), r.top() + head + 0.5), head, head);
}

void Magnifier(QPainter& p, const TColours& c, const QPointF& centre, double radius) {
  p.setPen(Pen(c.Line, 1.8));
  // 0.72 of the radius along both axes is about 1.02 radii from the centre, so the handle starts
  // at the rim. For radius 4.5 around 6.5 it runs from 9.74 to 13.79.
  const QPointF handle = centre + QPointF(radius * 0.72, radius * 0.72);
  p.drawLine(handle, handle + QPointF(radius * 0.9, radius * 0.9));
  p.setPen(Pen(c.Line, 1.1));
  p.setBrush(c.LightBlue);
  p.drawEllipse(centre, radius, radius);
}

void Printer(QPainter& p, const TColours& c) {
  p.setPen(Pen(c.Line));
  p.setBrush(c.Paper);
  p.drawRect(QRectF(4.5, 1.5, 7, 5));
  p.setBrush(c.Grey);
  p.drawRoundedRect(QRectF(1.5, 6.5, 13, 6), 1, 1);
  p.setBrush(c.Paper);
  // Drawn after the body so that this sheet lies over its lower part.
  p.drawRect(QRectF(4.5, 10.5, 7, 4));
  p.setPen(Pen(c.Green, 1.2));
  // A point has no extent; the pen's round cap makes it a dot 1.2 wide.
  p.drawPoint(QPointF(12.5, 8.5));
}

void Gear(QPainter& p, const TColours& c) {
  QPainterPath gear;
  for (int tooth = 0; tooth < 8; ++tooth) {
    QTransform turn;
    // The transform acts in reverse order of the calls: a tooth is first turned about the origin,
    // then moved to the centre. It spans 4 to 7.2 units from there and so overlaps the disc of
    // radius 5.
    turn.translate(8, 8);
    turn.rotate(tooth * 45.0);
    gear.addPolygon(turn.map(QPolygonF(QRectF(-1.4, -7.2, 2.8, 3.2))));
  }
  gear.addEllipse(QPointF(8, 8), 5, 5);
  // Merges teeth and disc into one outline. Without it the inner edges would be stroked too, and
  // the path's odd-even fill would leave the overlaps empty.
  gear = gear.simplified();
  QPainterPath hole;
  hole.addEllipse(QPointF(8, 8), 2, 2);
  p.setPen(Pen(c.Line, 0.9));
  p.setBrush(c.Steel);
  p.drawPath(gear.subtracted(hole));
}

void Question(QPainter& p, const TColours& c) {
  p.setPen(Qt::NoPen);
  p.setBrush(c.Blue);
  p.drawEllipse(QPointF(8, 8), 7, 7);
  p.setPen(Pen(Qt::white, 1.7));
  QPainterPath hook;
  hook.moveTo(5.6, 6.2);
  hook.cubicTo(5.6, 3.2, 10.6, 3.2, 10.5, 6.2);
  hook.cubicTo(10.4, 8, 8, 8, 8, 10);
  p.setBrush(Qt::NoBrush);
  p.drawPath(hook);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawEllipse(QPointF(8, 12.3), 1.1, 1.1);
}

void Refresh(QPainter& p, const TColours& c) {
  p.setPen(Pen(c.Green, 1.8));
  p.setBrush(Qt::NoBrush);
  const QRectF circle(2.5, 2.5, 11, 11);
  // drawArc counts sixteenths of a degree, anticlockwise from three o'clock. The arcs cover 30 to
  // 180 and 210 to 360 degrees, and the arrowheads sit at the two gaps.
  p.drawArc(circle, 30 * 16, 150 * 16);
  p.drawArc(circle, 210 * 16, 150 * 16);
  p.setPen(Qt::NoPen);
  p.setBrush(c.Green);
  p.drawPolygon(QPolygonF{{13.8, 1.8}, {14.6, 7.2}, {9.6, 5.2}});
  // The first arrowhead turned half a circle about (8, 8): each coordinate v becomes 16 - v, so
  // (13.8, 1.8) gives (2.2, 14.2).
  p.drawPolygon(QPolygonF{{2.2, 14.2}, {1.4, 8.8}, {6.4, 10.8}});
}

void Folder(QPainter& p, const TColours& c) {
  p.setPen(Pen(c.Line, 0.9));
  // The darker back goes first; the front, drawn over it, shares its bottom corners.
  p.setBrush(c.Yellow.darker(115));
  p.drawPolygon(QPolygonF{{1.5, 3.5}, {6, 3.5}, {7.5, 5}, {13.5, 5}, {13.5, 13.5}, {1.5, 13.5}});
  p.setBrush(c.Yellow);
  p.drawPolygon(QPolygonF{{1.5, 13.5}, {3.5, 7.5}, {15, 7.5}, {13.5, 13.5}});
}

void Disk(QPainter& p, const TColours& c) {
  p.setPen(Pen(c.Line, 0.9));
  p.setBrush(c.Blue);
  p.drawPolygon(QPolygonF{{1.5, 1.5}, {12.5, 1.5}, {14.5, 3.5}, {14.5, 14.5}, {1.5, 14.5}});
  p.setBrush(c.Paper);
  p.drawRect(QRectF(4, 1.5, 7, 5));
  p.drawRect(QRectF(3.5, 9, 9, 5.5));
}

void Envelope(QPainter& p, const TColours& c, const QRectF& r) {
  p.setPen(Pen(c.Line, 0.9));
  p.setBrush(c.Paper);
  p.drawRect(r);
  p.drawPolyline(QPolygonF{r.topLeft(), {r.center().x(), r.center().y() + 0.5}, r.topRight()});
}

void StickyNote(QPainter& p, const TColours& c, const QRectF& r) {
  p.setPen(Pen(c.Line, 0.9));
  p.setBrush(c.Yellow);
  p.drawRect(r);
  p.setPen(Pen(c.Line.lighter(160), 0.7));
  // For a note from 1.5 to 11.5 the lines fall at y = 5, 7.5 and 10; the next, 12.5, is past the
  // limit of 10.5.
  for (double y = r.top() + 3.5; y < r.bottom() - 1; y += 2.5) {
    p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
  }
}

// Two stacked boxes holding a plus or a minus: tree nodes opened or closed.
void TreeBoxes(QPainter& p, const TColours& c, bool plus) {
  for (double top : {1.5, 9.0}) {
    const QRectF box(2.5, top, 5.5, 5.5);
    p.setPen(Pen(c.Line, 0.9));
    p.setBrush(c.Paper);
    p.drawRect(box);
    p.setPen(Pen(c.Blue, 1.2));
    p.drawLine(QPointF(box.left() + 1.3, box.center().y()), QPointF(box.right() - 1.3, box.center().y()));
    // Both signs share the level stroke above; the upright one turns the minus into a plus.
    if (plus) p.drawLine(QPointF(box.center().x(), box.top() + 1.3), QPointF(box.center().x(), box.bottom() - 1.3));
    p.setPen(Pen(c.Grey, 1.0));
    p.drawLine(QPointF(10, box.center().y()), QPointF(15, box.center().y()));
  }
}

// Cases paint from back to front, with badge or pencil last. There is no default, so a compiler
// can warn of an enumerator without a case; such a value would draw nothing.
void Draw(QPainter& p, const TColours& c, TDrawnPicture picture) {
  switch (picture) {
    case TDrawnPicture::NewFile:
      Page(p, c, QRectF(2.5, 1.5, 9, 12));
      PlusBadge(p, c, QPointF(11.8, 11.8));
      break;
    case TDrawnPicture::OpenFile:
      Folder(p, c);
      break;
    case TDrawnPicture::Print:
      Printer(p, c);
      break;
    case TDrawnPicture::PrintPreview:
      Page(p, c, QRectF(1.5, 1.5, 9, 12));
      Magnifier(p, c, QPointF(9.5, 9), 3.2);
      break;
    case TDrawnPicture::Find:
      Magnifier(p, c, QPointF(6.5, 6.5), 4.5);
      break;
    case TDrawnPicture::Refresh:
      Refresh(p, c);
      break;
    case TDrawnPicture::Options:
      Gear(p, c);
      break;
    case TDrawnPicture::Help:
      Question(p, c);
      break;
    case TDrawnPicture::NewTask:
      CheckBox(p, c, QRectF(1.5, 2.5, 9, 9), true);
      PlusBadge(p, c, QPointF(11.8, 11.8));
      break;
    case TDrawnPicture::NewSubtask:
      // The connecting line comes before the boxes so that the upper one hides its start.
      p.setPen(Pen(c.Grey, 1.0));
      p.drawPolyline(QPolygonF{{3, 1.5}, {3, 9.5}, {6, 9.5}});
      CheckBox(p, c, QRectF(1, 0.5, 4, 4), false);
      CheckBox(p, c, QRectF(6.5, 7, 5, 5), true);
      PlusBadge(p, c, QPointF(12.2, 12.2));
      break;
    case TDrawnPicture::Edit:
      Page(p, c, QRectF(1.5, 1.5, 9, 12));
      Pencil(p, c);
      break;
    case TDrawnPicture::Delete:
      Cross(p, c, QRectF(3.5, 3.5, 9, 9));
      break;
    case TDrawnPicture::Up:
      Arrow(p, c, -90);
      break;
    case TDrawnPicture::Down:
      Arrow(p, c, 90);
      break;
    case TDrawnPicture::Previous:
      Arrow(p, c, 180);
      break;
    case TDrawnPicture::Next:
      Arrow(p, c, 0);
      break;
    case TDrawnPicture::HideCompleted:
      CheckBox(p, c, QRectF(1.5, 1.5, 10, 10), true);
      p.setPen(Pen(c.Red, 1.8));
      p.drawLine(QPointF(2, 14.5), QPointF(14.5, 2));
      break;
    case TDrawnPicture::ExpandAll:
      TreeBoxes(p, c, true);
      break;
    case TDrawnPicture::CollapseAll:
      TreeBoxes(p, c, false);
      break;
    case TDrawnPicture::NewAppointment:
      Calendar(p, c, QRectF(1.5, 1.5, 10, 10), 3, 2);
      PlusBadge(p, c, QPointF(11.8, 11.8));
      break;
    case TDrawnPicture::Today:
      Calendar(p, c, QRectF(1.5, 1.5, 13, 13), 3, 3);
      p.setPen(Pen(c.Red, 1.3));
      p.setBrush(Qt::NoBrush);
      // Rings the middle cell, which spans x from 5.83 to 10.17 and y from 8.26 to 11.38.
      p.drawEllipse(QPointF(8, 10.3), 2.6, 2.3);
      break;
    case TDrawnPicture::OneDay:
      Calendar(p, c, QRectF(3.5, 1.5, 9, 13), 1, 4);
      break;
    case TDrawnPicture::CustomDays:
      Calendar(p, c, QRectF(1.5, 1.5, 13, 13), 3, 4);
      break;
    case TDrawnPicture::Week:
      Calendar(p, c, QRectF(0.5, 2.5, 15, 11), 7, 1);
      break;
    case TDrawnPicture::Month:
      Calendar(p, c, QRectF(1.5, 1.5, 13, 13), 4, 4);
      break;
    case TDrawnPicture::NewNote:
      StickyNote(p, c, QRectF(1.5, 1.5, 10, 10));
      PlusBadge(p, c, QPointF(11.8, 11.8));
      break;
    case TDrawnPicture::Save:
      Disk(p, c);
      break;
    case TDrawnPicture::DateTime:
      Calendar(p, c, QRectF(0.5, 0.5, 10, 10), 2, 2);
      Clock(p, c, QPointF(10.5, 10.5), 4.6);
      break;
    case TDrawnPicture::NewContact:
      Person(p, c, QRectF(1.5, 1.5, 10, 11));
      PlusBadge(p, c, QPointF(11.8, 11.8));
      break;
    case TDrawnPicture::SendMail:
      Envelope(p, c, QRectF(0.5, 3.5, 11, 8));
      p.save();
      // Arrow is laid out for the whole grid, so the painter is shrunk instead: its centre lands
      // at 4.5 + 8 * 0.7 = 10.1 and its tip at x = 14.65.
      p.translate(4.5, 4.5);
      p.scale(0.7, 0.7);
      Arrow(p, c, 0);
      p.restore();
      break;
    case TDrawnPicture::Customize:
      p.setPen(Pen(c.Line, 0.9));
      p.setBrush(c.Paper);
      p.drawRect(QRectF(0.5, 2.5, 13, 5));
      for (double x : {3.0, 6.5, 10.0}) {
        p.setBrush(c.Blue);
        p.drawRect(QRectF(x - 1, 3.8, 2.4, 2.4));
      }
      Pencil(p, c);
      break;
  }
}

// Adapts DrawPicture to QIcon. The picture's number is its whole state, so a clone needs nothing
// else.
class TDrawnIconEngine final : public QIconEngine {
 public:
  explicit TDrawnIconEngine(TDrawnPicture picture) : m_picture(picture) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    // Only the Disabled mode changes the look; the other modes and the on and off states are drawn
    // alike.
    DrawPicture(*painter, QRectF(rect), m_picture, mode == QIcon::Disabled);
  }

  // Drawn for the pixels asked (QIcon asks for the device's pixels at a
  // ratio above 1), never scaled from a smaller picture.
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the picture does not cover them all.
    image.fill(Qt::transparent);
    {
      // The scope ends the painter before the image is converted.
      QPainter painter(&image);
      paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    }
    return QPixmap::fromImage(image);
  }

  // Every size can be drawn, so the size asked for is the size given.
  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
  QIconEngine* clone() const override { return new TDrawnIconEngine(m_picture); }
  QString key() const override { return QStringLiteral("zelvane-drawn"); }

 private:
  TDrawnPicture m_picture;
};

}  // namespace

void DrawPicture(QPainter& painter, const QRectF& rect, TDrawnPicture picture, bool disabled) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // Square and centred, whatever the rectangle's proportions.
  const double side = std::min(rect.width(), rect.height());
  // A rectangle of 32 x 20 at the origin gives side 20: the grid starts at (6, 0) and is scaled by
  // 1.25.
  painter.translate(rect.center().x() - side / 2, rect.center().y() - side / 2);
  painter.scale(side / kGrid, side / kGrid);
  // Applies to each shape as it is drawn, so in a disabled picture lower shapes show through the
  // ones above.
  if (disabled) painter.setOpacity(0.55);
  Draw(painter, Colours(disabled), picture);
  painter.restore();
}

QIcon DrawnIcon(TDrawnPicture picture) {
  return QIcon(new TDrawnIconEngine(picture));
}

QIcon ThemedIcon(const QString& themeName, TDrawnPicture picture) {
  // The drawn picture is the fallback for a name the icon theme does not have.
  return QIcon::fromTheme(themeName, DrawnIcon(picture));
}

}  // namespace zelvane
