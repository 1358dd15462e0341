// ui/controls/named_controls.h
// Commands and small buttons named as the program names them, with their
// texts from a form's table:
//  * MakeNamedAction: an action of `owner` with the object name `name` and,
//    when given, its shortcut;
//  * MakeSpeedButton: a tool button of `parent` named `name`, showing
//    `glyph`, its hint the table's "<name>.Hint";
//  * SetActionTexts: every action directly owned by `owner` that has a name
//    takes the table's "<name>.Caption" (and "<name>.Hint" as its tool tip,
//    when the table has one); the forms call it from UpdateStrings.
// Threads: user-interface thread only.
#pragma once

#include <QKeySequence>
#include <QString>

class QAction;
class QObject;
class QToolButton;
class QWidget;

namespace zelvane {

class TLocalizedTexts;

QAction* MakeNamedAction(QObject& owner, const char* name, const QKeySequence& keys = {});
QToolButton* MakeSpeedButton(QWidget& parent, const char* name, const QString& glyph, const TLocalizedTexts& texts);
void SetActionTexts(QObject& owner, const TLocalizedTexts& texts);

}  // namespace zelvane
