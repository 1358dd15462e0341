/*
 * Turns mouse, keyboard and focus events into one raw state, m_buttonState, and leaves the look to
 * be worked out afresh from that state and the other flags at paint time. Check changes run
 * through SetChecked, which tells the siblings of the group and then emits OnChange. Changes to
 * the content's extent pass through ApplyAutoSize, which may resize the button and so come back
 * through resizeEvent. The mouse, key and focus handlers update this class's own state before
 * handing the event to QPushButton, so slots of its clicked signal see the new check state.
 */
#include "ui/controls/themed_button.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QStyle>

#include "ui/controls/button_size.h"
#include "ui/controls/theme_layers.h"
#include "ui/controls/theme_registry.h"

namespace zelvane {
namespace {

constexpr int kBackgroundOverhang = 10;

// The caption as shown, without its accelerator marks.
QString PlainCaption(const QString& caption) {
  QString plain;
  plain.reserve(caption.size());
  for (qsizetype i = 0; i < caption.size(); ++i) {
    // The character after an ampersand is taken as it stands: "&Open" gives "Open", "A && B" gives
    // "A & B", and a lone ampersand at the end is kept.
    if (caption[i] == u'&' && i + 1 < caption.size()) ++i;
    plain += caption[i];
  }
  return plain;
}

// A path cut in its middle: as much as fits of the part after the last
// separator is kept, and the front gives way first.
QString PathEllipsis(const QFontMetrics& metrics, const QString& text, int width) {
  const qsizetype separator = std::max(text.lastIndexOf(u'/'), text.lastIndexOf(u'\\'));
  if (separator <= 0) return metrics.elidedText(text, Qt::ElideMiddle, width);
  const QString tail = text.mid(separator);
  const int tailWidth = metrics.horizontalAdvance(tail);
  if (tailWidth >= width) return metrics.elidedText(tail, Qt::ElideRight, width);
  // With a width of 100 and a tail of 40, the front is cut to 60 and the tail stays whole.
  return metrics.elidedText(text.left(separator), Qt::ElideRight, width - tailWidth) + tail;
}

}  // namespace

TzqTBXButton::TzqTBXButton(QWidget* parent) : TzqTBXButton(QString(), parent) {}

TzqTBXButton::TzqTBXButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
  setFocusPolicy(Qt::StrongFocus);
  // Without tracking, Qt sends moves only while a mouse button is held, and mouseMoveEvent could
  // not pick up hovering.
  setMouseTracking(true);
  resize(kCreatedSize);
  connect(&TThemeRegistry::Instance(), &TThemeRegistry::ThemeChanged, this, [this] { update(); });
}

void TzqTBXButton::SetCaption(const QString& caption) {
  setText(caption);
  ApplyAutoSize();
  update();
}

TButtonInputs TzqTBXButton::Inputs() const {
  TButtonInputs in;
  in.state = m_buttonState;
  in.checked = m_checked;
  in.enabled = isEnabled();
  in.focused = hasFocus();
  in.mouseInside = m_mouseInside;
  in.mousePressed = m_mousePressed;
  in.showFocus = m_showFocus;
  in.hotTracking = m_hotTracking;
  return in;
}

TThemeState TzqTBXButton::PaintedState() const {
  const TButtonInputs in = Inputs();
  return ButtonStateName(SettledButtonState(in), in);
}

// With AllowAllUp, asking for true on a checked button becomes false, which makes repeated clicks
// toggle. A button that is not checkable keeps its state but still emits OnChange. Siblings are
// unchecked before this button's own signal, so with A checked and B clicked in one group, A emits
// OnChange first and B last.
void TzqTBXButton::SetChecked(bool value) {
  if (m_allowAllUp && value && m_checked) value = false;
  if (m_checkable) {
    m_checked = value;
    if (!value) m_buttonState = m_mouseInside ? bsOver : bsNormal;
  }
  update();
  UpdateExclusive();
  emit OnChange();
}

void TzqTBXButton::SetGroupIndex(int index) {
  if (index == m_groupIndex) return;
  m_groupIndex = index;
  UpdateExclusive();
}

// Only a checked button has an effect on its siblings, so the mouse and key handlers can call this
// whether or not the check state changed. Group 0 means no group, and a button without a parent is
// left out.
void TzqTBXButton::UpdateExclusive() {
  if (m_groupIndex != 0 && parentWidget() != nullptr) {
    const auto siblings = parentWidget()->findChildren<TzqTBXButton*>(Qt::FindDirectChildrenOnly);
    for (TzqTBXButton* sibling : siblings) sibling->ButtonPressed(m_groupIndex, *this);
  }
  update();
}

void TzqTBXButton::ButtonPressed(int groupIndex, const TzqTBXButton& sender) {
  // A sibling unchecked here calls back into the group with Checked() false, which ends the
  // recursion.
  if (groupIndex == m_groupIndex && &sender != this && sender.Checked() && m_checked) SetChecked(false);
}

bool TzqTBXButton::HasImage() const { return m_images != nullptr && m_imageIndex >= 0; }

QSize TzqTBXButton::ImageSize() const { return HasImage() ? m_images->ImageSize() : QSize(); }

QSize TzqTBXButton::CaptionExtent() const {
  // TextShowMnemonic leaves the accelerator marks out of the measured width.
  return fontMetrics().size(Qt::TextSingleLine | Qt::TextShowMnemonic, text());
}

QSize TzqTBXButton::ContentSize() const {
  return ButtonAutoSize(CaptionExtent(), ImageSize(), m_glyphSpacing, m_glyphLayout);
}

QSize TzqTBXButton::sizeHint() const {
  // expandedTo works on each dimension alone: content of 90 × 18 gives 90 × 25.
  return m_autoSize ? ContentSize() : ContentSize().expandedTo(kStandardButtonSize);
}

QSize TzqTBXButton::minimumSizeHint() const { return ContentSize(); }

void TzqTBXButton::ApplyAutoSize() {
  updateGeometry();
  if (!m_autoSize) return;
  const QSize wanted = ContentSize();
  // resize leads to resizeEvent and back here; the comparison stops that loop once the size fits.
  if (wanted != size()) resize(wanted);
}

void TzqTBXButton::SetAutoSize(bool on) {
  m_autoSize = on;
  ApplyAutoSize();
  update();
}

void TzqTBXButton::SetImages(TImageList* images) {
  disconnect(m_imagesLink);
  m_images = images;
  if (images != nullptr) {
    m_imagesLink = connect(images, &TImageList::Changed, this, [this] {
      ApplyAutoSize();
      update();
    });
    // The list going away leaves the button without images.
    connect(images, &QObject::destroyed, this, [this] {
      // The QPointer is already null when destroyed is emitted, so the new size is taken without
      // an image.
      ApplyAutoSize();
      update();
    });
  }
  ApplyAutoSize();
  update();
}

void TzqTBXButton::SetImageIndex(int index) {
  if (index == m_imageIndex) return;
  m_imageIndex = index;
  ApplyAutoSize();
  update();
}

void TzqTBXButton::SetGlyphLayout(TGlyphLayout layout) {
  m_glyphLayout = layout;
  ApplyAutoSize();
  update();
}

void TzqTBXButton::SetGlyphSpacing(int spacing) {
  m_glyphSpacing = spacing;
  ApplyAutoSize();
  update();
}

void TzqTBXButton::SetEllipsisStyle(TEllipsisStyle style) {
  m_ellipsisStyle = style;
  update();
}

void TzqTBXButton::SetShowFocus(bool on) {
  if (on == m_showFocus) return;
  m_showFocus = on;
  update();
}

void TzqTBXButton::SetFramed(bool on) {
  m_framed = on;
  update();
}

void TzqTBXButton::SetExtraFrame(bool on) {
  if (on == m_extraFrame) return;
  m_extraFrame = on;
  update();
}

void TzqTBXButton::SetThemed(bool on) {
  m_themed = on;
  update();
}

void TzqTBXButton::SetHotTracking(bool on) {
  if (on == m_hotTracking) return;
  m_hotTracking = on;
  update();
}

void TzqTBXButton::enterEvent(QEnterEvent* event) {
  m_mouseInside = true;
  m_buttonState = m_mousePressed ? bsDown : bsOver;
  update();
  QPushButton::enterEvent(event);
}

void TzqTBXButton::leaveEvent(QEvent* event) {
  m_mouseInside = false;
  m_buttonState = m_mousePressed ? bsDown : bsNormal;
  update();
  QPushButton::leaveEvent(event);
}

void TzqTBXButton::mouseMoveEvent(QMouseEvent* event) {
  // Hover tracking only: a pressed button dragged outside keeps its "down" look.
  if (rect().contains(event->position().toPoint()) &&
      (m_buttonState == bsNormal || m_buttonState == bsChecked || !m_mouseInside)) {
    // Picks up hovering when no earlier event has set the over state. While the button is down
    // with the pointer known to be inside, the condition fails and the down look stays.
    m_mouseInside = true;
    m_buttonState = bsOver;
    update();
  }
  QPushButton::mouseMoveEvent(event);
}

void TzqTBXButton::mousePressEvent(QMouseEvent* event) {
  m_mousePressed = event->button() == Qt::LeftButton;
  if (m_mousePressed) {
    setFocus(Qt::MouseFocusReason);
    // Must follow setFocus, whose focusInEvent may set bsOver.
    m_buttonState = bsDown;
  } else {
    m_buttonState = bsOver;
  }
  update();
  UpdateExclusive();
  QPushButton::mousePressEvent(event);
}

void TzqTBXButton::mouseReleaseEvent(QMouseEvent* event) {
  m_mousePressed = false;
  if (event->button() == Qt::LeftButton) {
    m_buttonState = m_mouseInside ? bsOver : bsNormal;
    // A release outside the button leaves the check state alone.
    if (rect().contains(event->position().toPoint())) SetChecked(true);
  }
  update();
  UpdateExclusive();
  QPushButton::mouseReleaseEvent(event);
}

void TzqTBXButton::keyPressEvent(QKeyEvent* event) {
  // A held Space repeats its key press: only the first one checks.
  if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && m_buttonState != bsDown) {
    m_mousePressed = true;
    m_buttonState = bsDown;
    // Space checks on the press, while QPushButton emits clicked on the release. Unchecking
    // through AllowAllUp also replaces bsDown with over or normal.
    SetChecked(true);
    update();
  }
  UpdateExclusive();
  QPushButton::keyPressEvent(event);
}

void TzqTBXButton::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
    m_mousePressed = false;
    m_buttonState = m_mouseInside ? bsOver : bsNormal;
  }
  update();
  QPushButton::keyReleaseEvent(event);
}

void TzqTBXButton::focusInEvent(QFocusEvent* event) {
  if (m_showFocus) m_buttonState = bsOver;
  update();
  QPushButton::focusInEvent(event);
}

void TzqTBXButton::focusOutEvent(QFocusEvent* event) {
  m_buttonState = m_mouseInside ? bsOver : bsNormal;
  update();
  QPushButton::focusOutEvent(event);
}

void TzqTBXButton::resizeEvent(QResizeEvent* event) {
  QPushButton::resizeEvent(event);
  // With AutoSize, a size given from outside is put back to the content's extent.
  ApplyAutoSize();
  update();
}

void TzqTBXButton::changeEvent(QEvent* event) {
  QPushButton::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) ApplyAutoSize();
  update();
}

void TzqTBXButton::paintEvent(QPaintEvent* event) {
  if (!m_themed) {
    QPushButton::paintEvent(event);
    return;
  }
  const TTheme& theme = CurrentTheme();
  const TThemeItem item = ItemForState(PaintedState(), isEnabled());
  QPainter painter(this);
  const QRect whole = rect();
  // The over frame lies beneath, so it shows wherever the state's own frame paints nothing.
  if (m_framed) theme.PaintFrame(painter, whole, ItemForState(TThemeState::Over, isEnabled()));
  theme.PaintFrame(painter, whole, item);
  // The toolbar background fills the inside; the clip stays for the rest.
  const QRect inside = m_framed ? whole.adjusted(1, 1, -1, -1) : whole;
  painter.setClipRect(inside);
  // The rectangle reaches 10 pixels beyond the clip on each side, so the outer edges of the
  // painted backgrounds are cut away: an inside of 83 × 23 is painted as 103 × 43.
  PaintThemeLayers(painter, theme,
                   inside.adjusted(-kBackgroundOverhang, -kBackgroundOverhang, kBackgroundOverhang,
                                   kBackgroundOverhang),
                   item, 2, 4);
  theme.PaintButton(painter, whole, item);
  PaintGlyphAndCaption(painter, item);
  if (m_extraFrame) {
    // This replaces the earlier clip. When framed, the ring left is one pixel wide, just within
    // the outer frame; unframed, it is two pixels wide at the button's edge.
    painter.setClipRegion(QRegion(inside).subtracted(QRegion(whole.adjusted(2, 2, -2, -2))));
    theme.PaintFrame(painter, inside, item);
  }
}

void TzqTBXButton::PaintGlyphAndCaption(QPainter& painter, const TThemeItem& item) const {
  const TTheme& theme = CurrentTheme();
  const TGlyphPlacement place = PlaceGlyphAndCaption(size(), CaptionExtent(), ImageSize(), m_glyphSpacing,
                                                     m_glyphLayout);
  if (HasImage()) theme.PaintImage(painter, place.image, item, m_images->Image(m_imageIndex));
  if (text().isEmpty()) return;
  painter.setPen(theme.ItemTextColor(item));
  painter.setFont(font());
  const int mnemonic = style()->styleHint(QStyle::SH_UnderlineShortcut, nullptr, this) ? Qt::TextShowMnemonic
                                                                                        : Qt::TextHideMnemonic;
  const QRect area = place.caption;
  if (m_ellipsisStyle == TEllipsisStyle::esNone) {
    painter.drawText(area, Qt::AlignCenter | Qt::TextSingleLine | mnemonic, text());
    return;
  }
  const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
  // A caption that fits keeps its mnemonic underline. One that is cut is drawn without mnemonic
  // handling, so its marks are removed first, or the ampersands would show.
  if (CaptionExtent().width() <= area.width()) {
    painter.drawText(area, flags | mnemonic, text());
    return;
  }
  const QString plain = PlainCaption(text());
  const QString shown = m_ellipsisStyle == TEllipsisStyle::esEndEllipsis
                            ? fontMetrics().elidedText(plain, Qt::ElideRight, area.width())
                            : PathEllipsis(fontMetrics(), plain, area.width());
  painter.drawText(area, flags, shown);
}

}  // namespace zelvane
