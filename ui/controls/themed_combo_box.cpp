/*
 * Paints a combo box in the theme's look while QComboBox keeps the list, the keys and the popup.
 * Mouse and popup events feed m_tracker, whose calls return whether a repaint is due; its frame
 * state is combined with focus, enabling and hot tracking when the painted state is asked for.
 * With Themed on, an editable box gets the standard painting first and the theme's frame over it,
 * while a list-only box has its item painted here too.
 */
#include "ui/controls/themed_combo_box.h"

#include <QEvent>
#include <QPainter>
#include <QRegion>
#include <QStyle>
#include <QStyleOptionComboBox>

#include "ui/controls/theme_layers.h"
#include "ui/controls/theme_registry.h"

namespace zelvane {
namespace {

constexpr int kTextIndent = 3;

}  // namespace

TzqTBXComboBox::TzqTBXComboBox(QWidget* parent) : QComboBox(parent) {
  connect(&TThemeRegistry::Instance(), &TThemeRegistry::ThemeChanged, this, [this] {
    m_tracker.ThemeChanged();
    update();
  });
}

void TzqTBXComboBox::SetThemed(bool on) {
  m_themed = on;
  update();
}

void TzqTBXComboBox::SetHotTracking(bool on) {
  if (on == m_hotTracking) return;
  m_hotTracking = on;
  update();
}

void TzqTBXComboBox::SetCoverBorder(bool on) {
  m_coverBorder = on;
  update();
}

void TzqTBXComboBox::SetThemedSelect(bool on) {
  m_themedSelect = on;
  update();
}

TThemeState TzqTBXComboBox::PaintedState() const {
  return ComboStateName(m_tracker.FrameState(), m_hotTracking, hasFocus(), isEnabled());
}

void TzqTBXComboBox::Repaint(bool repaint) {
  if (repaint) update();
}

void TzqTBXComboBox::showPopup() {
  QComboBox::showPopup();
  // The mouse handlers pass m_open on to the tracker, so it has to follow the popup.
  m_open = true;
  Repaint(m_tracker.DropDown());
  emit OnDropDown();
}

void TzqTBXComboBox::hidePopup() {
  QComboBox::hidePopup();
  m_open = false;
  Repaint(m_tracker.CloseUp());
}

void TzqTBXComboBox::enterEvent(QEnterEvent* event) {
  const bool changed = m_tracker.MouseEnter(m_open, hasFocus(), m_hotTracking);
  Repaint(changed);
  QComboBox::enterEvent(event);
}

void TzqTBXComboBox::leaveEvent(QEvent* event) {
  const bool changed = m_tracker.MouseLeave(m_open, hasFocus(), m_hotTracking);
  Repaint(changed);
  QComboBox::leaveEvent(event);
}

void TzqTBXComboBox::mousePressEvent(QMouseEvent* event) {
  Repaint(m_tracker.MouseDown());
  QComboBox::mousePressEvent(event);
}

void TzqTBXComboBox::mouseReleaseEvent(QMouseEvent* event) {
  Repaint(m_tracker.MouseUp(m_open, hasFocus()));
  QComboBox::mouseReleaseEvent(event);
}

void TzqTBXComboBox::changeEvent(QEvent* event) {
  QComboBox::changeEvent(event);
  // The item's colours and the theme item both depend on the enabled state.
  if (event->type() == QEvent::EnabledChange) update();
}

int TzqTBXComboBox::ArrowWidth() const {
  QStyleOptionComboBox option;
  initStyleOption(&option);
  const QRect arrow = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this);
  // When the style gives no valid arrow rectangle, the scroll bar's width stands in, so the button
  // still has room.
  return arrow.isValid() ? arrow.width() : style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
}

void TzqTBXComboBox::PaintCurrentItem(QPainter& painter, const QRect& interior) const {
  // A list-only box shows its item as an edit shows its text; focused, the
  // item is highlighted, as the system's drop-down lists do.
  const bool highlighted = hasFocus() && !m_open && isEnabled();
  painter.fillRect(interior, palette().color(highlighted ? QPalette::Highlight : QPalette::Base));
  QRect textArea = interior.adjusted(kTextIndent, 0, -kTextIndent, 0);
  const QIcon icon = itemIcon(currentIndex());
  if (!icon.isNull()) {
    const QRect iconArea(textArea.left(), textArea.center().y() - iconSize().height() / 2, iconSize().width(),
                         iconSize().height());
    icon.paint(&painter, iconArea, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
    // right() is the last column inside the icon, hence the 1: a 16-pixel icon starting at 5 ends
    // at 20 and the text starts at 24.
    textArea.setLeft(iconArea.right() + 1 + kTextIndent);
  }
  painter.setPen(palette().color(highlighted ? QPalette::HighlightedText : QPalette::Text));
  painter.setFont(font());
  const QString shown = fontMetrics().elidedText(currentText(), Qt::ElideRight, textArea.width());
  painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

void TzqTBXComboBox::paintEvent(QPaintEvent* event) {
  // An editable box keeps the standard painting under its line edit.
  if (!m_themed || isEditable()) QComboBox::paintEvent(event);
  if (!m_themed) return;
  const TTheme& theme = CurrentTheme();
  const TThemeState state = PaintedState();
  const TThemeItem item = ItemForState(state, isEnabled());
  const int arrow = ArrowWidth();
  const int margin = m_coverBorder ? 3 : 2;
  const QRect whole = rect();
  // The second point is inclusive, hence the 1: at 120 × 22 with an arrow of 17 and a margin of 2
  // the corners are (2, 2) and (100, 19), which makes 99 × 18 pixels.
  const QRect interior(QPoint(margin, margin), QPoint(width() - arrow - margin - 1, height() - margin - 1));

  QPainter painter(this);
  if (!isEditable()) PaintCurrentItem(painter, interior);
  // Set after the item is painted, since it shuts the interior out; the frame painters below can
  // then take the whole rectangle without covering the item.
  painter.setClipRegion(QRegion(whole).subtracted(QRegion(interior)));
  PaintThemeLayers(painter, theme, whole, item, kFrameLayer, 4);
  const int buttonState = state == TThemeState::Down   ? kEditButtonPressed
                          : state == TThemeState::Over ? kEditButtonHot
                                                       : kEditButtonNone;
  theme.PaintEditFrame(painter, whole, item, {arrow, 1, buttonState});
  const QRect ring = whole.adjusted(0, 0, -arrow, 0);
  // Only what lies outside interior gets through the clip: with CoverBorder, where the margin is
  // 3, a band two pixels wide; without it the rectangle equals interior and nothing of it shows.
  painter.fillRect(m_coverBorder ? ring.adjusted(1, 1, -1, -1) : ring.adjusted(2, 2, -2, -2),
                   palette().color(QPalette::Base));
}

}  // namespace zelvane
