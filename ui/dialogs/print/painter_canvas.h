// ui/dialogs/print/painter_canvas.h
// TPainterCanvas: the report canvas (print_canvas.h) over a QPainter that
// draws on a printer or on a recorded preview page. The target binds it to
// each page's painter in turn; the font and pen carry over from page to page.
// Text is black on no background; lines are black.
// Ownership: the painter and its device are the target's and must outlive
// the binding (Unbind before they go).
// Threads: user-interface thread only.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <vector>

#include "ui/dialogs/print/print_canvas.h"

class QPainter;
class QPaintDevice;

namespace zelvane {

// The QFont of a report font on a device (its size in points becomes the
// device's pixels through the device's resolution).
QFont ReportQFont(const TPrintFont& font);

class TPainterCanvas : public TPrintCanvas {
 public:
  // Measures against `device` and draws with `painter` (active on it); the
  // paintable area is `clip`, its resolution `dpi`.
  void Bind(QPainter* painter, QPaintDevice* device, int dpi, const QRect& clip);
  void Unbind();

  int Dpi() const override { return m_dpi; }
  QRect ClipRect() const override { return m_clip; }
  TPrintFont Font() const override { return m_font; }
  void SetFont(const TPrintFont& font) override;
  int TextWidth(const QString& text) override;
  int TextHeight(const QString& text) override;
  void DrawText(int x, int y, const QString& text) override;
  void DrawText(int x, int y, const QString& text, const QRect& clip) override;
  void SetPenWidth(int width) override;
  void Polyline(std::initializer_list<QPoint> points) override;
  void Ellipse(const QRect& bounds) override;
  void StretchImage(const QRect& target, const QImage& image) override;

 private:
  // A report uses a handful of fonts over and over: each is made and
  // measured once per device.
  struct TCachedFont {
    TPrintFont Key;
    QFont Font;
    QFontMetrics Metrics;
    // Words and column texts come back again and again; measuring one
    // lays it out, so each is measured once.
    QHash<QString, int> Widths;
  };
  TCachedFont& Current();
  const QFontMetrics& Metrics() { return Current().Metrics; }
  void ApplyFont();
  void ApplyPen();

  QPainter* m_painter = nullptr;
  QPaintDevice* m_device = nullptr;
  int m_dpi = 96;
  QRect m_clip;
  TPrintFont m_font;
  int m_penWidth = 1;
  std::vector<TCachedFont> m_fonts;  // on m_device
  int m_current = -1;                // m_font's entry, -1 until looked up
};

}  // namespace zelvane
