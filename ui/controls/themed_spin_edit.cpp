/*
 * Ties a line edit, a child spin button and the value rules of TSpinEditValue together. The text
 * is the only store of the number: Value parses it, and keys, arrows and button all end in a
 * change of the text. Arrow keys and button signals meet in UpClick and DownClick, which go
 * through Step; other keys pass a filter in keyPressEvent before the base edit sees them. The
 * range is checked when the focus leaves, so until then a typed number may lie outside it.
 */
#include "ui/controls/themed_spin_edit.h"

#include <QEvent>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <optional>

#include "ui/controls/themed_spin_button.h"

namespace zelvane {
namespace {

constexpr int kButtonWidth = 15;
constexpr int kFrameInset = 2;  // the themed frame ring the button keeps inside
// Nine characters hold at most 999999999, which still fits a 32-bit int.
constexpr int kDefaultMaxLength = 9;

// The character a key types, as the class library sees it: Backspace and
// Enter are control characters; keys that type nothing give none.
std::optional<QChar> TypedCharacter(const QKeyEvent& event) {
  switch (event.key()) {
    case Qt::Key_Backspace: return QChar(kBackspaceChar);
    case Qt::Key_Return:
    case Qt::Key_Enter: return QChar(kEnterChar);
    case Qt::Key_Delete: return std::nullopt;
    default: break;
  }
  const QString text = event.text();
  if (text.isEmpty()) return std::nullopt;
  return text.front();
}

bool EditsText(const QKeyEvent& event) {
  return event.key() == Qt::Key_Delete || event.matches(QKeySequence::Cut) || event.matches(QKeySequence::Paste) ||
         event.matches(QKeySequence::Undo) || event.matches(QKeySequence::Redo) ||
         event.matches(QKeySequence::DeleteEndOfWord) || event.matches(QKeySequence::DeleteStartOfWord) ||
         event.matches(QKeySequence::DeleteEndOfLine);
}

}  // namespace

TzqTBXCustomSpinEdit::TzqTBXCustomSpinEdit(QWidget* parent)
    : TzqTBXEdit(parent), m_button(new TzqTBXSpinButton(this)) {
  // One tab stop: the button inside is reached by the mouse only.
  m_button->setFocusPolicy(Qt::NoFocus);
  m_button->resize(kButtonWidth, 17);
  connect(m_button, &TzqTBXSpinButton::OnUpClick, this, &TzqTBXCustomSpinEdit::UpClick);
  connect(m_button, &TzqTBXSpinButton::OnDownClick, this, &TzqTBXCustomSpinEdit::DownClick);
  // QLineEdit clears its modified flag in setText; this puts it back whenever the text really
  // changes, including changes made by Step.
  connect(this, &QLineEdit::textChanged, this, [this] { setModified(true); });
  setText(QStringLiteral("0"));
  SetMaxLength(kDefaultMaxLength);
  setTextMargins(0, 0, kButtonWidth + kFrameInset, 0);
  setMinimumHeight(MinimumHeight());
  PlaceButton();
}

void TzqTBXCustomSpinEdit::SetDefaultValue(int value) {
  m_rules.defaultValue = m_rules.ClampDefault(value);
  SetValue(value);
}

bool TzqTBXCustomSpinEdit::IsValidChar(QChar key) const {
  return m_rules.IsValidChar(key, locale().decimalPoint().front());
}

// Qt's read-only flag stops user input but not setText, so the test here is what keeps the arrows
// and the button from changing a read-only edit.
void TzqTBXCustomSpinEdit::Step(int direction) {
  if (isReadOnly()) {
    QApplication::beep();
    return;
  }
  setText(m_rules.Step(text(), direction));
}

void TzqTBXCustomSpinEdit::UpClick() { Step(+1); }
void TzqTBXCustomSpinEdit::DownClick() { Step(-1); }

int TzqTBXCustomSpinEdit::MinimumHeight() const {
  // Four border lines, the text and a quarter of it for the leading, and a
  // little air: the class library's least height of a spin edit.
  const int fontHeight = fontMetrics().height();
  const int systemFontHeight = QFontMetrics(QApplication::font()).height();
  // A font 16 high beside a system font 20 high gives 4 + 16 + 4 + 2 = 26. Taking the smaller of
  // the two keeps a large edit font from swelling the leading.
  return 4 + fontHeight + std::min(fontHeight, systemFontHeight) / 4 + 2;
}

QSize TzqTBXCustomSpinEdit::minimumSizeHint() const {
  // The line edit's own hint already holds the margin the button sits in.
  return TzqTBXEdit::minimumSizeHint().expandedTo({kButtonWidth + 2 * kFrameInset + fontMetrics().horizontalAdvance(u'0') * 2,
                          MinimumHeight()});
}

QSize TzqTBXCustomSpinEdit::sizeHint() const {
  return TzqTBXEdit::sizeHint().expandedTo(minimumSizeHint());
}

void TzqTBXCustomSpinEdit::PlaceButton() {
  // An edit of 100 by 24 puts the button at x 83, y 2, sized 15 by 20. Below a height of 4 the max
  // keeps the size from going negative.
  m_button->setGeometry(width() - kButtonWidth - kFrameInset, kFrameInset, kButtonWidth,
                        std::max(0, height() - 2 * kFrameInset));
}

void TzqTBXCustomSpinEdit::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Up) {
    UpClick();
    event->accept();
    return;
  }
  if (event->key() == Qt::Key_Down) {
    DownClick();
    event->accept();
    return;
  }
  const std::optional<QChar> typed = TypedCharacter(*event);
  // Three routes need their own test: a typed character, an editing key without a character to
  // check, such as Delete, and cut or paste on a read-only edit. Accepting the refused event keeps
  // it from passing on to the dialog, where Enter would press the default button.
  const bool refused = (typed && !IsValidChar(*typed)) ||
                       (!EditorEnabled() && EditsText(*event)) ||
                       ((event->matches(QKeySequence::Cut) || event->matches(QKeySequence::Paste)) && isReadOnly());
  if (refused) {
    QApplication::beep();
    event->accept();
    return;
  }
  TzqTBXEdit::keyPressEvent(event);
}

void TzqTBXCustomSpinEdit::mouseReleaseEvent(QMouseEvent* event) {
  // The middle button pastes the selection on X11: refused like any paste.
  if (event->button() == Qt::MiddleButton && !EditorEnabled()) {
    event->accept();
    return;
  }
  TzqTBXEdit::mouseReleaseEvent(event);
}

void TzqTBXCustomSpinEdit::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = createStandardContextMenu();
  // popup returns at once and the caller owns this menu, so it has to free itself when it closes.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  if (!EditorEnabled()) {
    for (QAction* action : menu->actions()) {
      const QString name = action->objectName();
      if (name == QLatin1String("edit-cut") || name == QLatin1String("edit-paste") ||
          name == QLatin1String("edit-delete") || name == QLatin1String("edit-undo") ||
          name == QLatin1String("edit-redo")) {
        action->setEnabled(false);
      }
    }
  }
  menu->popup(event->globalPos());
}

void TzqTBXCustomSpinEdit::focusOutEvent(QFocusEvent* event) {
  // Corrects before the base class handles the focus loss, so code it triggers sees a number in
  // range. Text whose value is already in range is left alone, as setText would also clear the
  // undo history.
  const int value = Value();
  if (CheckValue(value) != value) SetValue(value);
  TzqTBXEdit::focusOutEvent(event);
}

void TzqTBXCustomSpinEdit::resizeEvent(QResizeEvent* event) {
  TzqTBXEdit::resizeEvent(event);
  PlaceButton();
}

void TzqTBXCustomSpinEdit::changeEvent(QEvent* event) {
  TzqTBXEdit::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    setMinimumHeight(MinimumHeight());
    updateGeometry();
  }
  if (event->type() == QEvent::EnabledChange) m_button->setEnabled(isEnabled());
}

}  // namespace zelvane
