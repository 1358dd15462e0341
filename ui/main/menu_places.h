// ui/main/menu_places.h
// Where commands go in the main window's menus: commands that belong above
// a menu's closing group (Exit) are inserted before its last separator.
#pragma once

class QAction;
class QMenu;

namespace zelvane {

// The menu's last separator, or null when it has none.
QAction* LastSeparator(const QMenu& menu);

}  // namespace zelvane
