/*
 * Finds the link under a point of a text editor and reports clicks on it. LinkAt does the search,
 * first for an anchor and then for an address in the paragraph's text. TTextLinkClicks filters the
 * viewport's mouse events, remembers the link at the press and compares it with the one at the
 * release.
 */
#include "ui/controls/text_links.h"

#include <QMouseEvent>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

namespace zelvane {

namespace {

// Addresses typed as plain text, as a rich edit control detects them.
const QRegularExpression& AddressPattern() {
  // Static, so the pattern is built once and not on every mouse move.
  static const QRegularExpression pattern(
      QStringLiteral(R"((?:[A-Za-z][A-Za-z0-9+.\-]*://|mailto:|www\.)[^\s<>"]+)"),
      QRegularExpression::CaseInsensitiveOption);
  return pattern;
}

}  // namespace

QUrl LinkAt(const QTextEdit& editor, const QPoint& viewportPos) {
  const QString anchor = editor.anchorAt(viewportPos);
  if (!anchor.isEmpty()) return QUrl(anchor, QUrl::TolerantMode);
  const QTextCursor cursor = editor.cursorForPosition(viewportPos);
  // Only when the point lies on the text, not beside a short line.
  const QRect caret = editor.cursorRect(cursor);
  // cursorForPosition gives the nearest text position even for a point far from the text, so the
  // distance to the caret has to be checked.
  if (std::abs(caret.center().x() - viewportPos.x()) > editor.fontMetrics().averageCharWidth() * 2) return {};
  const QTextBlock block = cursor.block();
  // Relative to the paragraph, as the match positions below are.
  const int column = cursor.position() - block.position();
  auto matches = AddressPattern().globalMatch(block.text());
  while (matches.hasNext()) {
    const QRegularExpressionMatch match = matches.next();
    // The end counts as inside, since the caret lies behind the last character when its right half
    // is pointed at.
    if (column < match.capturedStart() || column > match.capturedEnd()) continue;
    QString text = match.captured();
    while (!text.isEmpty() && QStringLiteral(".,;:!?)]}'").contains(text.back())) text.chop(1);
    if (text.startsWith(QStringLiteral("www."), Qt::CaseInsensitive)) text.prepend(QStringLiteral("http://"));
    return QUrl(text, QUrl::TolerantMode);
  }
  return {};
}

// The editor is the QObject parent and deletes this object, so callers need not keep or delete it.
TTextLinkClicks::TTextLinkClicks(QTextEdit& editor, std::function<void(const QUrl&)> onClick)
    : QObject(&editor), m_editor(editor), m_viewport(editor.viewport()), m_onClick(std::move(onClick)) {
  editor.viewport()->installEventFilter(this);
  // Without tracking, Qt sends no moves while no button is held, and the hand cursor would not
  // appear.
  editor.viewport()->setMouseTracking(true);
}

bool TTextLinkClicks::eventFilter(QObject* watched, QEvent* event) {
  // The stored viewport, not the editor's: events still arrive while the
  // editor is being destroyed, when it is no scroll area any more.
  if (watched != m_viewport) return false;
  switch (event->type()) {
    case QEvent::MouseMove: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      const bool overLink = mouse->buttons() == Qt::NoButton && !LinkAt(m_editor, mouse->position().toPoint()).isEmpty();
      // The cursor is set only on a change, leaving the editor's own cursor alone between links.
      if (overLink != m_handCursor) {
        m_handCursor = overLink;
        m_editor.viewport()->setCursor(overLink ? Qt::PointingHandCursor : Qt::IBeamCursor);
      }
      break;
    }
    case QEvent::MouseButtonPress: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      m_pressed = mouse->button() == Qt::LeftButton ? LinkAt(m_editor, mouse->position().toPoint()) : QUrl();
      break;
    }
    case QEvent::MouseButtonRelease: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      const QUrl released = mouse->button() == Qt::LeftButton ? LinkAt(m_editor, mouse->position().toPoint()) : QUrl();
      // Taken and cleared in one step, so a press serves for one release at most.
      const QUrl pressed = std::exchange(m_pressed, QUrl());
      if (!released.isEmpty() && released == pressed && !m_editor.textCursor().hasSelection() && m_onClick) {
        // After the editor has placed its caret.
        QMetaObject::invokeMethod(this, [this, released] { m_onClick(released); }, Qt::QueuedConnection);
      }
      break;
    }
    default:
      break;
  }
  // False lets the editor handle the event too, links included.
  return false;
}

}  // namespace zelvane
