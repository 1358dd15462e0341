// ui/dialogs/print/print_canvas.h
// TPrintCanvas: what the report code draws with, in a page's device units
// (dots of the printer, or pixels of a preview page). The reports measure and
// draw only through it, so they run the same on a printer, a preview page and
// a test's canvas of fixed metrics.
//
// Contract
//  * Dpi() is the horizontal resolution; the reports convert every distance,
//    vertical ones included, with it (page_routines.h).
//  * ClipRect() is the page's paintable area, its origin at (0, 0).
//  * TextWidth and TextHeight measure with the current font. TextHeight is
//    the font's line height whatever the text (the reports measure "X").
//  * DrawText puts the text's top-left corner at (x, y); with a clip
//    rectangle nothing is drawn outside it.
//  * Polyline draws connected segments with the current pen width; Ellipse
//    the outline inscribed in a rectangle; StretchImage scales a picture
//    into a rectangle.
// Threads: user-interface thread only.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <initializer_list>

namespace zelvane {

// The report fonts: every report text is in one family, sized in points.
struct TPrintFont {
  int Size = 8;
  bool Bold = false;
  bool StrikeOut = false;

  bool operator==(const TPrintFont&) const = default;
};

inline const QString kReportFontFamily = QStringLiteral("Tahoma");

class TPrintCanvas {
 public:
  virtual ~TPrintCanvas() = default;

  virtual int Dpi() const = 0;
  virtual QRect ClipRect() const = 0;

  virtual TPrintFont Font() const = 0;
  virtual void SetFont(const TPrintFont& font) = 0;
  virtual int TextWidth(const QString& text) = 0;
  virtual int TextHeight(const QString& text) = 0;

  virtual void DrawText(int x, int y, const QString& text) = 0;
  virtual void DrawText(int x, int y, const QString& text, const QRect& clip) = 0;
  // Pen width in device units.
  virtual void SetPenWidth(int width) = 0;
  virtual void Polyline(std::initializer_list<QPoint> points) = 0;
  virtual void Ellipse(const QRect& bounds) = 0;
  virtual void StretchImage(const QRect& target, const QImage& image) = 0;
};

}  // namespace zelvane
