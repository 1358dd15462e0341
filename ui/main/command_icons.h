// ui/main/command_icons.h
// The pictures of the main window's commands, by the commands' object
// names: the desktop icon theme's standard icon where one fits the meaning,
// else (and whenever no theme is installed) our own drawn picture
// (ui/controls/drawn_icon.h).
//
// "Selective text": on a toolbar showing text beside icons, only the main
// commands of each pane (the "new" ones and Find) keep their text; the
// others are marked low priority, which Qt's toolbars show as icon only.
// Threads: user-interface thread only.
#pragma once

#include <QIcon>
#include <QString>
#include <vector>

class QAction;

namespace zelvane {

// The command's picture; a null icon for a command that has none.
QIcon CommandIcon(const QString& command);
// Whether the command keeps its text beside its icon under selective text.
bool ShowsTextBesideIcon(const QString& command);
// Gives each command without an icon its picture and its text priority.
void ApplyCommandIcons(const std::vector<QAction*>& commands);

}  // namespace zelvane
