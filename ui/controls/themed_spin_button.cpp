/*
 * Turns mouse input on one widget into two click signals and draws the pair through the current
 * theme. The mouse handlers keep the visual state apart from the pressed half: the state chooses
 * the look, the half chooses the signal. A press arms one repeating timer, moves may switch the
 * half, and Tick and the release share m_fired, so a press counts either once on release or once
 * per tick, not both. Painting only reads this state and maps it through the rules in
 * themed_states.
 */
#include "ui/controls/themed_spin_button.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QStyle>

#include "ui/controls/theme_registry.h"

namespace zelvane {
namespace {

const QString kClassicThemeName = QStringLiteral("Default");

}  // namespace

TzqTBXSpinButton::TzqTBXSpinButton(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::TabFocus);
  setMouseTracking(true);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  resize(sizeHint());
  m_repeatTimer.setInterval(kRepeatInterval);
  connect(&m_repeatTimer, &QTimer::timeout, this, &TzqTBXSpinButton::Tick);
  // Passing this as the context object makes Qt drop the connection when the button is destroyed,
  // so the lambda cannot run on a dead widget. Only the look is reset: m_pressed and the timer are
  // left alone, and a held button goes on repeating.
  connect(&TThemeRegistry::Instance(), &TThemeRegistry::ThemeChanged, this, [this] {
    m_state = 0;
    update();
  });
}

QSize TzqTBXSpinButton::sizeHint() const { return {style()->pixelMetric(QStyle::PM_ScrollBarExtent), 22}; }

void TzqTBXSpinButton::SetHotTracking(bool hotTracking) {
  m_hotTracking = hotTracking;
  update();
}

TThemeState TzqTBXSpinButton::PaintedState() const { return SpinButtonStateName(m_state, m_hotTracking, hasFocus()); }

void TzqTBXSpinButton::RepaintWhenTracking() {
  if (m_hotTracking) update();
}

void TzqTBXSpinButton::FireHalf(int half) {
  if (half == shLower) emit OnDownClick();
  if (half == shUpper) emit OnUpClick();
}

void TzqTBXSpinButton::Tick() {
  if (m_pressedHalf == shNone) return;
  // Set before the signal goes out: if a slot runs an event loop of its own and the release
  // arrives there, mouseReleaseEvent already sees that this press has counted.
  m_fired = true;
  FireHalf(m_pressedHalf);
}

void TzqTBXSpinButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  m_pressed = true;
  m_state = 2;
  m_pressedHalf = SpinHalfAt(event->position().toPoint().y(), height());
  m_fired = false;
  if (!m_repeatTimer.isActive()) m_repeatTimer.start();
  update();
}

void TzqTBXSpinButton::mouseMoveEvent(QMouseEvent* event) {
  m_mouseInside = true;
  m_state = m_pressed ? 2 : 1;
  if (event->buttons().testFlag(Qt::LeftButton) && m_pressed) {
    m_pressedHalf = SpinHalfAt(event->position().toPoint().y(), height());
    if (!m_repeatTimer.isActive()) m_repeatTimer.start();
  }
  RepaintWhenTracking();
}

void TzqTBXSpinButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !m_pressed) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  m_pressed = false;
  m_repeatTimer.stop();
  // A click shorter than one repeat still counts once.
  if (!m_fired) FireHalf(m_pressedHalf);
  m_state = m_mouseInside ? 1 : 0;
  m_pressedHalf = shNone;
  update();
}

void TzqTBXSpinButton::enterEvent(QEnterEvent* event) {
  m_mouseInside = true;
  m_state = 1;
  RepaintWhenTracking();
  QWidget::enterEvent(event);
}

void TzqTBXSpinButton::leaveEvent(QEvent* event) {
  m_mouseInside = false;
  m_state = m_pressed ? 2 : 0;
  RepaintWhenTracking();
  QWidget::leaveEvent(event);
}

void TzqTBXSpinButton::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) update();
}

void TzqTBXSpinButton::paintEvent(QPaintEvent* /*event*/) {
  const TTheme& theme = CurrentTheme();
  const TThemeState state = PaintedState();
  const TThemeItem item = ItemForState(state, isEnabled());
  QPainter painter(this);
  QRect area = rect();
  theme.PaintButton(painter, area, item);
  theme.PaintBackground(painter, area, kNormalViewType, palette().color(QPalette::Button));
  theme.PaintDock(painter, area, Qt::Horizontal);
  const bool classic = theme.Name() == kClassicThemeName;
  // Under other themes the halves keep one pixel in from each side: a button 15 wide gives an area
  // of 13, while the width passed along stays 15.
  if (!classic) area.adjust(1, 0, -1, 0);
  theme.PaintEditButton(painter, area, item,
                        {TEditButtonType::Spin, width(), SpinButtonPartState(state, m_pressedHalf)});
  if (!classic && m_state != 0) {
    // The other themes set a hot or pressed pair off with a frame.
    const QRect frame = rect().adjusted(0, 0, 0, -1);
    // The clip leaves a ring two pixels wide at the left, top and right and one at the bottom, so
    // PaintFrame cannot cover the halves drawn just before.
    painter.setClipRegion(QRegion(frame).subtracted(QRegion(frame.adjusted(2, 2, -2, -1))));
    theme.PaintFrame(painter, frame, item);
  }
}

}  // namespace zelvane
