#include "ui/dialogs/print/painter_canvas.h"

#include <QPainter>
#include <QPen>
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
  if (newDevice) m_metrics.reset();
  ApplyFont();
  ApplyPen();
}

void TPainterCanvas::Unbind() {
  m_painter = nullptr;
}

void TPainterCanvas::SetFont(const TPrintFont& font) {
  if (font == m_font) return;
  m_font = font;
  m_metrics.reset();
  ApplyFont();
}

const QFontMetrics& TPainterCanvas::Metrics() {
  if (!m_metrics) m_metrics.emplace(ReportQFont(m_font), m_device);
  return *m_metrics;
}

int TPainterCanvas::TextWidth(const QString& text) {
  return Metrics().horizontalAdvance(text);
}

int TPainterCanvas::TextHeight(const QString& /*text*/) {
  return Metrics().height();
}

void TPainterCanvas::DrawText(int x, int y, const QString& text) {
  if (m_painter == nullptr || text.isEmpty()) return;
  m_painter->drawText(x, y + Metrics().ascent(), text);
}

void TPainterCanvas::DrawText(int x, int y, const QString& text, const QRect& clip) {
  if (m_painter == nullptr || text.isEmpty() || clip.isEmpty()) return;
  const QFontMetrics& metrics = Metrics();
  const QRect ink(x, y, metrics.horizontalAdvance(text), metrics.height());
  if (clip.contains(ink)) {
    // Most texts fit their place: no clip region for the printer to keep.
    m_painter->drawText(x, y + metrics.ascent(), text);
    return;
  }
  if (!clip.intersects(ink)) return;
  m_painter->save();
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
  if (m_painter != nullptr) m_painter->setFont(ReportQFont(m_font));
}

void TPainterCanvas::ApplyPen() {
  if (m_painter == nullptr) return;
  m_painter->setPen(QPen(Qt::black, m_penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  m_painter->setBrush(Qt::NoBrush);
}

}  // namespace zelvane
