/*
 * Builds the stamp from the date-only setting and the clock, and inserts it at the start of the
 * caret's paragraph. The shortcut lives in one function-local static that its getter and setter
 * share.
 */
#include "ui/controls/timestamp.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include "data/settings/program_settings.h"
#include "data/shared/clock.h"
#include "platform/date_time_text.h"

namespace zelvane {

namespace {

QKeySequence& Shortcut() {
  static QKeySequence keys(Qt::CTRL | Qt::ALT | Qt::Key_D);
  return keys;
}

}  // namespace

QString TimestampText() {
  const bool dateOnly = Settings().Values().GetValue(QStringLiteral("TimestampDateOnly")).toBool();
  const std::string stamp = dateOnly ? platform::DateToStr(ClockToday()) : platform::DateTimeToStr(ClockNow());
  return QString::fromStdString(stamp) + QStringLiteral(" -- ");
}

void InsertTimestamp(QTextEdit& editor) {
  if (!editor.isVisible() || !editor.isEnabled() || editor.isReadOnly()) return;
  const QString stamp = TimestampText();
  QTextCursor cursor = editor.textCursor();
  // Measured before the insertion: a block starting at 40 with the caret at 45 gives 5, and behind
  // a 14-character stamp the caret lands at 40 + 14 + 5 = 59.
  const int caretInLine = cursor.position() - cursor.block().position();
  cursor.clearSelection();
  cursor.movePosition(QTextCursor::StartOfBlock);
  cursor.insertText(stamp);
  // The caret keeps its place in the line's text, now behind the stamp.
  cursor.setPosition(cursor.block().position() + stamp.size() + caretInLine);
  editor.setTextCursor(cursor);
  editor.setFocus();
}

QKeySequence InsertTimestampShortcut() {
  return Shortcut();
}

void SetInsertTimestampShortcut(const QKeySequence& keys) {
  Shortcut() = keys;
}

}  // namespace zelvane
