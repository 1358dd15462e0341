// ui/controls/timestamp.h
// The time stamp the "Insert Date and Time" command puts into a notes editor
// (the notes pane, the item and contact dialogs): today's date in the user's
// short format when the setting "TimestampDateOnly" is on, else the date and
// time, followed by " -- ". It goes in front of the line the caret is on; the
// caret moves right past it and the editor takes the focus. Nothing happens
// when the editor cannot take the focus (hidden, disabled or read-only).
//
// InsertTimestampShortcut: the command's key (Ctrl+Alt+D unless the main
// window sets the one its action has), so every editor reacts to the same key.
// Threads: user-interface thread only.
#pragma once

#include <QKeySequence>
#include <QString>

class QTextEdit;

namespace zelvane {

// The stamp at the organiser's clock (data/shared/clock.h).
QString TimestampText();
void InsertTimestamp(QTextEdit& editor);

QKeySequence InsertTimestampShortcut();
void SetInsertTimestampShortcut(const QKeySequence& keys);

}  // namespace zelvane
