/*
 * Measures and draws report text, lines and pictures with whichever painter Bind was last given.
 * Text calls go through Current(), which finds or makes the cached entry for m_font; a change of
 * font, device or resolution sets m_current to -1, so the next use looks the entry up again. Font
 * and pen are kept here, and Bind hands them to each new painter. Drawing calls do nothing while
 * no painter is bound.
 */
#include "ui/dialogs/print/painter_canvas.h"

#include <QPainter>
#include <QPen>
#include <algorithm>
#include <vector>

namespace zelvane {

QFont ReportQFont(const TPrintFont& font) {
  QFont result(kReportFontFamily);
  // Where the family is not installed the system's sans-serif stands in.
  result.setStyleHint(QFont::SansSerif);
  result.setPointSize(font.Size);
  result.setBold(font.Bold);
  result.setStrikeOut(font.StrikeOut);
  return result;
}

void TPainterCanvas::Bind(QPainter* painter, QPaintDevice* device, int dpi, const QRect& clip) {
  const bool newDevice = device != m_device || dpi != m_dpi;
  m_painter = painter;
  m_device = device;
  m_dpi = dpi;
  m_clip = clip;
  // Metrics and widths hold only for the device and resolution they were taken at. Each preview
  // page is a QPicture of its own, so its cache starts empty.
  if (newDevice) {
    m_fonts.clear();
    m_current = -1;
  }
  // A painter that has just begun carries Qt's default font and pen, so both are set on every
  // Bind. This must follow the m_device assignment, because Current() measures new fonts on that
  // device.
  ApplyFont();
  ApplyPen();
}

void TPainterCanvas::Unbind() {
  m_painter = nullptr;
}

void TPainterCanvas::SetFont(const TPrintFont& font) {
  if (font == m_font) return;
  m_font = font;
  m_current = -1;
  ApplyFont();
}

// The reference holds until an entry is added or the cache is cleared, as a growing m_fonts moves
// its entries.
TPainterCanvas::TCachedFont& TPainterCanvas::Current() {
  if (m_current < 0) {
    const auto found = std::find_if(m_fonts.begin(), m_fonts.end(),
                                    [this](const TCachedFont& cached) { return cached.Key == m_font; });
    if (found != m_fonts.end()) {
      m_current = static_cast<int>(found - m_fonts.begin());
    } else {
      const QFont font = ReportQFont(m_font);
      m_fonts.push_back({m_font, font, QFontMetrics(font, m_device), {}});
      m_current = static_cast<int>(m_fonts.size()) - 1;
    }
  }
  return m_fonts[static_cast<std::size_t>(m_current)];
}

int TPainterCanvas::TextWidth(const QString& text) {
  TCachedFont& font = Current();
  if (const auto found = font.Widths.constFind(text); found != font.Widths.constEnd()) return *found;
  const int width = font.Metrics.horizontalAdvance(text);
  // Long texts (notes, whole lines) seldom come back: not kept.
  if (text.size() <= 40 && font.Widths.size() < 100000) font.Widths.insert(text, width);
  return width;
}

int TPainterCanvas::TextHeight(const QString& /*text*/) {
  return Metrics().height();
}

void TPainterCanvas::DrawText(int x, int y, const QString& text) {
  if (m_painter == nullptr || text.isEmpty()) return;
  // Qt places text by its baseline, the canvas by its top: with y 100 and an ascent of 12 the
  // baseline is 112.
  m_painter->drawText(x, y + Metrics().ascent(), text);
}

void TPainterCanvas::DrawText(int x, int y, const QString& text, const QRect& clip) {
  if (m_painter == nullptr || text.isEmpty() || clip.isEmpty()) return;
  const QFontMetrics& metrics = Metrics();
  // For example, text 50 wide and 12 high at (10, 10) covers rows 10 to 21. A clip of 100 x 30 at
  // the origin contains it; one of 100 x 20 ends at row 19, so the text is drawn clipped.
  const QRect ink(x, y, TextWidth(text), metrics.height());
  if (clip.contains(ink)) {
    // Most texts fit their place: no clip region for the printer to keep.
    m_painter->drawText(x, y + metrics.ascent(), text);
    return;
  }
  if (!clip.intersects(ink)) return;
  m_painter->save();
  // IntersectClip narrows a clip the painter already has instead of replacing it; restore() then
  // brings the earlier one back.
  m_painter->setClipRect(clip, Qt::IntersectClip);
  m_painter->drawText(x, y + metrics.ascent(), text);
  m_painter->restore();
}

void TPainterCanvas::SetPenWidth(int width) {
  m_penWidth = width;
  ApplyPen();
}

void TPainterCanvas::Polyline(std::initializer_list<QPoint> points) {
  if (m_painter == nullptr) return;
  const std::vector<QPoint> line(points);
  m_painter->drawPolyline(line.data(), static_cast<int>(line.size()));
}

void TPainterCanvas::Ellipse(const QRect& bounds) {
  if (m_painter == nullptr) return;
  m_painter->drawEllipse(bounds);
}

void TPainterCanvas::StretchImage(const QRect& target, const QImage& image) {
  if (m_painter == nullptr || image.isNull()) return;
  m_painter->drawImage(target, image);
}

void TPainterCanvas::ApplyFont() {
  if (m_painter != nullptr) m_painter->setFont(Current().Font);
}

void TPainterCanvas::ApplyPen() {
  if (m_painter == nullptr) return;
  m_painter->setPen(QPen(Qt::black, m_penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  // Without a brush, Ellipse draws its outline only.
  m_painter->setBrush(Qt::NoBrush);
}

}  // namespace zelvane
