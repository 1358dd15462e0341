/*
 * Offers colours in a menu that holds a single panel of buttons, and shows the chosen one on the
 * button's face. Every palette entry ends in Choose, which stores the colour through
 * SetSelectedColor and emits OnSelect; calling SetSelectedColor directly repaints without the
 * signal. The menu, the panel and its buttons belong to Qt's parent chain, so the pointers kept
 * here are never deleted by this class.
 */
#include "ui/controls/color_selector.h"

#include <QGridLayout>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace zelvane {

namespace {

QColor ToQColor(TColor color) {
  return QColor(RedOf(color), GreenOf(color), BlueOf(color));
}

QIcon Swatch(TColor color, int side) {
  QPixmap pixmap(side, side);
  pixmap.fill(ToQColor(color));
  QPainter painter(&pixmap);
  painter.setPen(QColor(128, 128, 128));
  // A one-pixel pen makes drawRect cover one pixel more than the given width and height, hence
  // side - 1 to keep the border inside the pixmap.
  painter.drawRect(0, 0, side - 1, side - 1);
  return QIcon(pixmap);
}

}  // namespace

// Built on first use and shared by all selectors. A colour's index is also its button's place in
// m_swatches and the number in its object name, so reordering the table changes what
// PaletteButton(i) returns.
const std::array<TColor, TColorSelector::kPaletteSize>& TColorSelector::Palette() {
  // Eight columns, from dark to light.
  static const std::array<TColor, kPaletteSize> palette{
      MakeColor(0, 0, 0),       MakeColor(153, 51, 0),    MakeColor(51, 51, 0),     MakeColor(0, 51, 0),
      MakeColor(0, 51, 102),    MakeColor(0, 0, 128),     MakeColor(51, 51, 153),   MakeColor(51, 51, 51),
      MakeColor(128, 0, 0),     MakeColor(255, 102, 0),   MakeColor(128, 128, 0),   MakeColor(0, 128, 0),
      MakeColor(0, 128, 128),   MakeColor(0, 0, 255),     MakeColor(102, 102, 153), MakeColor(128, 128, 128),
      MakeColor(255, 0, 0),     MakeColor(255, 153, 0),   MakeColor(153, 204, 0),   MakeColor(51, 153, 102),
      MakeColor(51, 204, 204),  MakeColor(51, 102, 255),  MakeColor(128, 0, 128),   MakeColor(153, 153, 153),
      MakeColor(255, 0, 255),   MakeColor(255, 204, 0),   MakeColor(255, 255, 0),   MakeColor(0, 255, 0),
      MakeColor(0, 255, 255),   MakeColor(0, 204, 255),   MakeColor(153, 51, 102),  MakeColor(192, 192, 192),
      MakeColor(255, 153, 204), MakeColor(255, 204, 153), MakeColor(255, 255, 153), MakeColor(204, 255, 204),
      MakeColor(204, 255, 255), MakeColor(153, 204, 255), MakeColor(204, 153, 255), MakeColor(255, 255, 255),
  };
  return palette;
}

TColorSelector::TColorSelector(QWidget* parent) : QToolButton(parent) {
  setPopupMode(QToolButton::InstantPopup);
  setToolButtonStyle(Qt::ToolButtonIconOnly);
  m_menu = new QMenu(this);
  m_menu->setObjectName(QStringLiteral("ColorPalette"));
  auto* panel = new QWidget(m_menu);
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(4, 4, 4, 4);
  column->setSpacing(4);
  m_noColor = new QPushButton(panel);
  m_noColor->setObjectName(QStringLiteral("NoColor"));
  m_noColor->setStyleSheet(QStringLiteral("QPushButton { background-color: white; }"));
  m_noColor->setText(QStringLiteral("No color"));
  column->addWidget(m_noColor);
  connect(m_noColor, &QPushButton::clicked, this, [this] { Choose(kWhite); });
  auto* grid = new QGridLayout;
  grid->setSpacing(2);
  const int side = fontMetrics().height();
  for (int i = 0; i < kPaletteSize; ++i) {
    auto* swatch = new QToolButton(panel);
    swatch->setObjectName(QStringLiteral("Color%1").arg(i));
    swatch->setAutoRaise(true);
    swatch->setIconSize(QSize(side, side));
    swatch->setIcon(Swatch(Palette()[static_cast<std::size_t>(i)], side));
    // Captured by value, so each button keeps its own colour after the loop has moved on.
    const TColor color = Palette()[static_cast<std::size_t>(i)];
    connect(swatch, &QToolButton::clicked, this, [this, color] { Choose(color); });
    // Eight to a row: i = 19 lands in row 2, column 3.
    grid->addWidget(swatch, i / 8, i % 8);
    m_swatches[static_cast<std::size_t>(i)] = swatch;
  }
  column->addLayout(grid);
  // A QMenu takes actions, not plain widgets; the QWidgetAction carries the panel into it.
  auto* action = new QWidgetAction(m_menu);
  action->setDefaultWidget(panel);
  m_menu->addAction(action);
  setMenu(m_menu);
}

void TColorSelector::SetSelectedColor(TColor color) {
  // Only the low 24 bits are kept, so SelectedColor may differ from the argument in its top byte.
  m_color = color & 0xFFFFFF;
  update();
}

void TColorSelector::SetNoColorCaption(const QString& caption) {
  m_noColor->setText(caption);
  m_noColor->setToolTip(caption);
}

// Closes the palette before OnSelect goes out, so a receiver that opens a window does not find the
// menu still up. Choosing the colour already shown emits OnSelect as well.
void TColorSelector::Choose(TColor color) {
  m_menu->close();
  SetSelectedColor(color);
  emit OnSelect(m_color);
}

QSize TColorSelector::sizeHint() const {
  const QSize base = QToolButton::sizeHint();
  // At least four text heights wide, which leaves room for the colour beside the arrow: 64 pixels
  // for a text height of 16.
  return QSize(std::max(base.width(), fontMetrics().height() * 4), base.height());
}

void TColorSelector::paintEvent(QPaintEvent* /*event*/) {
  QStylePainter painter(this);
  QStyleOptionToolButton option;
  initStyleOption(&option);
  // With icon and text blanked the style draws just the button and its arrow.
  option.icon = QIcon();
  option.text.clear();
  painter.drawComplexControl(QStyle::CC_ToolButton, option);
  // The chosen colour fills the face left of the arrow.
  const QRect face = style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButton, this);
  const int arrow = style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, this);
  QRect swatch = face.adjusted(4, 4, -4 - arrow, -4);
  // On a narrow button the arrow leaves too little: a face 20 wide with an arrow of 12 gives width
  // 0, and the fallback gives 14.
  if (swatch.width() < 4) swatch = face.adjusted(3, 3, -3, -3);
  painter.fillRect(swatch, ToQColor(m_color));
  painter.setPen(isEnabled() ? palette().color(QPalette::WindowText) : palette().color(QPalette::Mid));
  painter.drawRect(swatch.adjusted(0, 0, -1, -1));
}

}  // namespace zelvane
