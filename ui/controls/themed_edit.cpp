#include "ui/controls/themed_edit.h"

#include <QEvent>
#include <QFocusEvent>
#include <QPainter>
#include <QValidator>
#include <algorithm>

namespace zelvane {
namespace {

// Refuses an edit that makes the text longer than the limit, unless the text
// was longer already (deleting from a text the program set stays possible).
// QLineEdit asks after the change, so the length before it is kept here.
class TMaxLengthValidator final : public QValidator {
 public:
  TMaxLengthValidator(QLineEdit& edit, int maxLength)
      : QValidator(&edit), m_max(maxLength), m_previous(edit.text().size()) {
    connect(&edit, &QLineEdit::textChanged, this, [this](const QString& text) { m_previous = text.size(); });
  }
  State validate(QString& input, int& /*pos*/) const override {
    return input.size() <= m_max || input.size() <= m_previous ? Acceptable : Invalid;
  }

 private:
  int m_max;
  qsizetype m_previous;
};

}  // namespace

TzqTBXEdit::TzqTBXEdit(QWidget* parent) : QLineEdit(parent), m_frame(*this) {}

void TzqTBXEdit::SetAlignment(Qt::Alignment alignment) {
  setAlignment((alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
}

void TzqTBXEdit::SetDefaultPasswordSymbol(bool on) { setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal); }

QColor TzqTBXEdit::Color() const { return palette().color(QPalette::Base); }

void TzqTBXEdit::SetColor(const QColor& color) {
  QPalette colors = palette();
  colors.setColor(QPalette::Base, color);
  setPalette(colors);
}

void TzqTBXEdit::SetMaxLength(int maxLength) {
  m_maxLength = std::max(0, maxLength);
  // Only our own limit is replaced; a validator a form set stays its own.
  auto* old = dynamic_cast<const TMaxLengthValidator*>(validator());
  if (old == nullptr && validator() != nullptr) return;
  setValidator(m_maxLength > 0 ? new TMaxLengthValidator(*this, m_maxLength) : nullptr);
  delete old;
}

void TzqTBXEdit::paintEvent(QPaintEvent* event) {
  QLineEdit::paintEvent(event);
  QPainter painter(this);
  m_frame.Paint(painter, rect().adjusted(2, 2, -1, -1), Color());
}

void TzqTBXEdit::enterEvent(QEnterEvent* event) {
  // A focused edit keeps its look and does not pass the hover on.
  if (hasFocus()) return;
  m_frame.MouseEnter();
  QLineEdit::enterEvent(event);
}

void TzqTBXEdit::leaveEvent(QEvent* event) {
  if (hasFocus()) return;
  m_frame.MouseLeave();
  QLineEdit::leaveEvent(event);
}

void TzqTBXEdit::mousePressEvent(QMouseEvent* event) {
  m_frame.MouseDown();
  QLineEdit::mousePressEvent(event);
}

void TzqTBXEdit::mouseReleaseEvent(QMouseEvent* event) {
  m_frame.MouseUp();
  QLineEdit::mouseReleaseEvent(event);
}

void TzqTBXEdit::focusInEvent(QFocusEvent* event) {
  m_frame.FocusIn();
  const bool hadSelection = hasSelectedText();
  QLineEdit::focusInEvent(event);
  const Qt::FocusReason reason = event->reason();
  const bool byMouseOrWindow = reason == Qt::MouseFocusReason || reason == Qt::ActiveWindowFocusReason ||
                               reason == Qt::PopupFocusReason;
  // QLineEdit selects all on Tab by itself: AutoSelect decides here instead.
  if (m_autoSelect && !byMouseOrWindow) {
    selectAll();
  } else if (!m_autoSelect && !hadSelection) {
    deselect();
  }
}

void TzqTBXEdit::focusOutEvent(QFocusEvent* event) {
  m_frame.FocusOut();
  QLineEdit::focusOutEvent(event);
}

void TzqTBXEdit::resizeEvent(QResizeEvent* event) {
  QLineEdit::resizeEvent(event);
  update();
  emit OnResize();
}

void TzqTBXEdit::changeEvent(QEvent* event) {
  QLineEdit::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) update();
}

}  // namespace zelvane
