/*
 * Turns the trailing action and a double click into ButtonClick, and a typed character into a
 * completed name. A key press packs text and selection into a TEditState for
 * AutocompleteOnKeyPress; when that returns true the edit takes over the resulting state,
 * otherwise QLineEdit handles the key as usual. Until SetCompletion has supplied candidates,
 * typing is plain.
 */
#include "ui/controls/button_edit.h"

#include <QAction>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>

#include "data/shared/autocomplete.h"

namespace zelvane {

namespace {

QIcon EllipsisIcon(const QColor& ink) {
  const int side = 16;
  // 32 x 32 device pixels at ratio 2 make a 16 x 16 logical canvas, so the dots stay sharp on
  // dense screens; their centres fall at x = 3.5, 8 and 12.5.
  QPixmap pixmap(side * 2, side * 2);
  pixmap.setDevicePixelRatio(2);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(ink);
  for (int i = 0; i < 3; ++i) painter.drawEllipse(QPointF(3.5 + i * 4.5, 11.5), 1.4, 1.4);
  return QIcon(pixmap);
}

}  // namespace

TButtonEdit::TButtonEdit(QWidget* parent) : QLineEdit(parent) {
  m_button = addAction(EllipsisIcon(palette().color(QPalette::WindowText)), QLineEdit::TrailingPosition);
  m_button->setObjectName(QStringLiteral("Button"));
  connect(m_button, &QAction::triggered, this, [this] {
    if (m_button->isEnabled()) emit ButtonClick();
  });
}

void TButtonEdit::SetCompletion(const QStringList& candidates, bool inList) {
  m_candidates = candidates;
  m_inList = inList;
}

void TButtonEdit::SetButtonEnabled(bool enabled) {
  m_button->setEnabled(enabled);
  m_button->setVisible(enabled);
}

bool TButtonEdit::ButtonEnabled() const {
  return m_button->isEnabled();
}

void TButtonEdit::SetButtonHint(const QString& hint) {
  m_button->setToolTip(hint);
}

void TButtonEdit::keyPressEvent(QKeyEvent* event) {
  const QString typed = event->text();
  // Keys without text, such as the arrows, and shortcuts with Ctrl, Alt or Meta go straight to
  // QLineEdit.
  if (!isReadOnly() && typed.size() == 1 && !m_candidates.isEmpty() &&
      !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
    TEditState state;
    state.Text = text();
    state.SelStart = hasSelectedText() ? selectionStart() : cursorPosition();
    state.SelLength = hasSelectedText() ? static_cast<int>(selectedText().size()) : 0;
    QChar key = typed.front();
    if (AutocompleteOnKeyPress(state, m_candidates, m_inList, key)) {
      setText(state.Text);
      setSelection(state.SelStart, state.SelLength);
      // setText moved the cursor to the end of the line; without a selection it is put back here.
      if (state.SelLength == 0) setCursorPosition(state.SelStart);
      return;
    }
  }
  QLineEdit::keyPressEvent(event);
}

void TButtonEdit::mouseDoubleClickEvent(QMouseEvent* event) {
  QLineEdit::mouseDoubleClickEvent(event);
  if (m_button->isEnabled() && isEnabled()) emit ButtonClick();
}

void TButtonEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // A focus that goes to a menu or a pop-up of this edit comes back.
  if (event->reason() != Qt::PopupFocusReason) emit Exited();
}

}  // namespace zelvane
