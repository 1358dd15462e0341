/*
 * Paints a bar from a TProgressValue: hot frame, toolbar background, filled part, then centred
 * text. The setters go through Store, which repaints on a real change. The block used in chunked
 * mode is painted once into an image and then stamped along the bar. That image depends on height,
 * theme, scale and enabled state, so a change in one of these has to rebuild it.
 */
#include "ui/controls/themed_progress_bar.h"

#include <QEvent>
#include <QPainter>
#include <algorithm>

#include "ui/controls/theme_layers.h"
#include "ui/controls/theme_registry.h"

namespace zelvane {
namespace {

// The text keeps this much room from the frame.
constexpr int kTextMargin = 4;
constexpr int kChunkInset = 2;

}  // namespace

TzqTBXProgressBar::TzqTBXProgressBar(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
  resize(kCreatedSize);
  connect(&TThemeRegistry::Instance(), &TThemeRegistry::ThemeChanged, this, [this] {
    RebuildChunkImage();
    update();
  });
}

// Setting an equal value costs no repaint. The template can stay in this source file because it is
// private and used here alone.
template <typename T>
void TzqTBXProgressBar::Store(T& field, const T& value) {
  if (field == value) return;
  field = value;
  update();
}

// Changing Max or Min leaves the stored position as it is; clamping belongs to SetPosition.
void TzqTBXProgressBar::SetMax(int max) { Store(m_value.max, max); }
void TzqTBXProgressBar::SetMin(int min) { Store(m_value.min, min); }
void TzqTBXProgressBar::SetPosition(int position) {
  if (position == m_value.position) return;
  // Store compares the clamped value: with a range of 0 to 100 and the bar at 100, asking for 150
  // gives 100 again and repaints nothing.
  Store(m_value.position, m_value.ClampPosition(position));
}
void TzqTBXProgressBar::SetPercentage(bool on) { Store(m_value.percentage, on); }
void TzqTBXProgressBar::SetShowPosText(bool on) { Store(m_value.showPosText, on); }
void TzqTBXProgressBar::SetPosTextPrefix(const QString& prefix) {
  Store(m_value.prefix, prefix);
  updateGeometry();
}
void TzqTBXProgressBar::SetPosTextSuffix(const QString& suffix) {
  Store(m_value.suffix, suffix);
  updateGeometry();
}
void TzqTBXProgressBar::SetChunked(bool on) { Store(m_chunked, on); }

QSize TzqTBXProgressBar::minimumSizeHint() const {
  // Room for the widest text the bar shows at either end of its range or now.
  TProgressValue shown = m_value;
  int width = 0;
  for (int position : {m_value.min, m_value.max, m_value.position}) {
    // Moves the position in a copy, so measuring does not disturb the real value.
    shown.position = position;
    width = std::max(width, fontMetrics().horizontalAdvance(shown.Text()));
  }
  return {width + 2 * kTextMargin, fontMetrics().height() + 2 * kChunkInset};
}

QSize TzqTBXProgressBar::sizeHint() const { return kCreatedSize.expandedTo(minimumSizeHint()); }

void TzqTBXProgressBar::RebuildChunkImage() {
  const qreal ratio = devicePixelRatioF();
  // At the created height of 25 a block is 21 high, two pixels clear above and below. The lower
  // bound of 1 keeps the image valid when the bar is 4 pixels high or less.
  const QSize size(kProgressChunkWidth, std::max(1, height() - 2 * kChunkInset));
  m_chunkImage = QImage((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
  m_chunkImage.setDevicePixelRatio(ratio);
  const TTheme& theme = CurrentTheme();
  // Gives the new image defined pixels, so parts the theme's button leaves unpainted show the
  // toolbar colour.
  m_chunkImage.fill(theme.ViewColor(kToolbarViewType));
  QPainter canvas(&m_chunkImage);
  theme.PaintButton(canvas, QRect(QPoint(0, 0), size), ItemForState(TThemeState::Over, isEnabled()));
}

void TzqTBXProgressBar::paintEvent(QPaintEvent* /*event*/) {
  const TTheme& theme = CurrentTheme();
  const TThemeItem over = ItemForState(TThemeState::Over, isEnabled());
  const TThemeItem normal = ItemForState(TThemeState::Normal, isEnabled());
  QPainter painter(this);
  const QRect surface = rect();
  theme.PaintButton(painter, surface, over);
  // Inset by one pixel so that the background does not cover the hot frame just painted.
  PaintThemeLayers(painter, theme, surface.adjusted(1, 1, -1, -1), normal, 2, 4);

  // Filled only above Min: a range below zero fills as much as one above it.
  const int filled = m_value.FilledWidth(width());
  if (filled > 0) {
    if (!m_chunked) {
      theme.PaintButton(painter, QRect(0, 0, filled, height()), over);
    } else {
      // Catches a missing image and a move to a screen of another scale, which the resize, theme
      // and enabled handlers need not notice.
      if (m_chunkImage.isNull() || m_chunkImage.devicePixelRatio() != devicePixelRatioF()) RebuildChunkImage();
      painter.save();
      // Cuts a last block that would run into the right inset: a bar 169 wide shows blocks from x
      // 2 up to 166. The save and restore around it keep the clip off the text.
      painter.setClipRect(QRect(kChunkInset, 0, width() - 2 * kChunkInset, height()));
      const int chunks = m_value.ChunkCount(width());
      for (int i = 0; i < chunks; ++i) {
        // Blocks start 11 pixels apart, at x 2, 13, 24 and so on, which leaves a one-pixel gap
        // between them.
        painter.drawImage(QPoint(kChunkInset + i * kProgressChunkStep, kChunkInset), m_chunkImage);
      }
      painter.restore();
    }
  }
  const QString text = m_value.Text();
  if (text.isEmpty()) return;
  painter.setPen(theme.ItemTextColor(normal));
  painter.setFont(font());
  painter.drawText(surface, Qt::AlignCenter | Qt::TextSingleLine, text);
}

void TzqTBXProgressBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  RebuildChunkImage();
}

void TzqTBXProgressBar::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) {
    // The enabled look is baked into the block image, so a repaint alone would stamp the old one.
    RebuildChunkImage();
    update();
  }
  if (event->type() == QEvent::FontChange) {
    updateGeometry();
    update();
  }
}

}  // namespace zelvane
