/*
 * Draws a panel in layers: face colour, bevel, themed surface, caption. The themed surface comes
 * from one image held for the process, rebuilt when the panel being painted does not match the
 * stored key. The setters store a value and ask for a repaint, so the work happens in the next
 * paint event. Colour and caption stay outside the shared image because they differ from panel to
 * panel.
 */
#include "ui/controls/themed_panel.h"

#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QRegion>

#include "ui/controls/theme_layers.h"
#include "ui/controls/theme_registry.h"

namespace zelvane {
namespace {

// The caption keeps clear of the theme ring and the bevel.
constexpr int kCaptionInset = 4;
// The themed face is painted larger than the panel and clipped to it, so the
// painters' own edges fall outside.
constexpr int kBackgroundOverhang = 10;

// Holds what the themed surface depends on. A new property that changes the themed drawing must be
// added here, or panels would reuse an image painted for another look.
struct TSurfaceKey {
  QSize size;
  qreal ratio = 0;
  QString theme;
  bool themeBackground = false;
  bool buttonStyle = false;
  bool enabled = true;
  friend bool operator==(const TSurfaceKey&, const TSurfaceKey&) = default;
};

// One slot, not a table: two visible panels of different sizes replace each other's image as they
// paint in turn.
struct TSurfaceCache {
  QImage image;
  TSurfaceKey key;
  int builds = 0;
};

TSurfaceCache& SurfaceCache() {
  static TSurfaceCache cache;
  return cache;
}

}  // namespace

// The face colour is read from the palette once, here; afterwards it changes through SetColor.
TzqTBXPanel::TzqTBXPanel(QWidget* parent) : QFrame(parent), m_color(palette().color(QPalette::Window)) {
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setLineWidth(1);
  connect(&TThemeRegistry::Instance(), &TThemeRegistry::ThemeChanged, this, [this] { update(); });
}

// Drops the image but leaves the key and the build count. The null image alone forces a rebuild at
// the next themed paint, even if the key still matches.
TzqTBXPanel::~TzqTBXPanel() { SurfaceCache().image = QImage(); }

int TzqTBXPanel::SurfaceBuilds() { return SurfaceCache().builds; }
bool TzqTBXPanel::SurfaceCached() { return !SurfaceCache().image.isNull(); }

void TzqTBXPanel::SetThemed(bool themed) {
  m_themed = themed;
  update();
}

void TzqTBXPanel::SetThemeBackground(bool on) {
  m_themeBackground = on;
  update();
}

void TzqTBXPanel::SetButtonStyle(bool on) {
  m_buttonStyle = on;
  update();
}

void TzqTBXPanel::SetCaption(const QString& caption) {
  m_caption = caption;
  updateGeometry();
  update();
}

void TzqTBXPanel::SetAlignment(Qt::Alignment alignment) {
  m_alignment = alignment & Qt::AlignHorizontal_Mask;
  update();
}

void TzqTBXPanel::SetColor(const QColor& color) {
  m_color = color;
  // Choosing a colour turns ParentColor off, since paintEvent would otherwise skip the fill and
  // the colour would not show.
  m_parentColor = false;
  update();
}

void TzqTBXPanel::SetParentColor(bool on) {
  m_parentColor = on;
  update();
}

QSize TzqTBXPanel::minimumSizeHint() const {
  QSize size = QFrame::minimumSizeHint();
  if (!m_caption.isEmpty()) {
    const QSize text = fontMetrics().size(Qt::TextSingleLine, m_caption);
    // The inset counts on both sides: a caption of 50 by 16 asks for at least 58 by 24.
    size = size.expandedTo(text + QSize(2 * kCaptionInset, 2 * kCaptionInset));
  }
  return size;
}

QSize TzqTBXPanel::sizeHint() const { return QFrame::sizeHint().expandedTo(minimumSizeHint()); }

QRect TzqTBXPanel::CaptionRect() const { return rect().adjusted(kCaptionInset, 0, -kCaptionInset, 0); }

void TzqTBXPanel::PaintCaption(QPainter& painter) const {
  if (m_caption.isEmpty()) return;
  painter.setPen(palette().color(foregroundRole()));
  painter.setFont(font());
  painter.drawText(CaptionRect(), static_cast<int>(m_alignment | Qt::AlignVCenter | Qt::TextSingleLine), m_caption);
}

void TzqTBXPanel::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  // With ParentColor on nothing is filled, so what lies behind the panel shows through.
  if (!m_parentColor) painter.fillRect(rect(), m_color);
  drawFrame(&painter);
  if (m_themed) PaintThemedSurface(painter);
  PaintCaption(painter);
}

void TzqTBXPanel::PaintThemedSurface(QPainter& painter) const {
  const TTheme& theme = CurrentTheme();
  const TSurfaceKey key{size(), devicePixelRatioF(), theme.Name(), m_themeBackground, m_buttonStyle, isEnabled()};
  TSurfaceCache& cache = SurfaceCache();
  if (cache.image.isNull() || !(cache.key == key)) {
    // The image is sized in device pixels: a 100 by 30 panel at ratio 1.5 gets 150 by 45. Setting
    // the ratio on it lets the code below draw in the panel's own coordinates.
    QImage surface((QSizeF(size()) * key.ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    surface.setDevicePixelRatio(key.ratio);
    // A new QImage has undefined contents, and the unpainted middle must let the panel's colour
    // through.
    surface.fill(Qt::transparent);
    QPainter canvas(&surface);
    QRect area = rect();
    if (!m_themeBackground) {
      // Only a one-pixel ring: the panel's own colour shows inside.
      canvas.setClipRegion(QRegion(area).subtracted(QRegion(area.adjusted(1, 1, -1, -1))));
    }
    TThemeItem item = ItemForState(TThemeState::Normal, isEnabled());
    item.selected = m_buttonStyle;
    if (!m_buttonStyle) PaintThemeLayers(canvas, theme, area, item, kFrameLayer, 4);
    theme.PaintButton(canvas, area, item);
    if (m_themeBackground) {
      // Inside the frame only the toolbar background shows.
      if (!m_buttonStyle) area.adjust(1, 1, -1, -1);
      // From here drawing is limited to the face; without ButtonStyle that leaves the outer pixel
      // as painted above.
      canvas.setClipRect(area);
      const QRect face =
          area.adjusted(-kBackgroundOverhang, -kBackgroundOverhang, kBackgroundOverhang, kBackgroundOverhang);
      if (!m_buttonStyle) PaintThemeLayers(canvas, theme, face, item, 2, 4);
      theme.PaintButton(canvas, area, item);
    }
    // Painting must end before the copy, so that the cache can share the pixels instead of making
    // a deep copy.
    canvas.end();
    cache.image = surface;
    cache.key = key;
    ++cache.builds;
  }
  painter.drawImage(QPoint(0, 0), cache.image);
}

void TzqTBXPanel::changeEvent(QEvent* event) {
  QFrame::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) update();
  if (event->type() == QEvent::FontChange) updateGeometry();
}

}  // namespace zelvane
