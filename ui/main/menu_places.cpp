// ui/main/menu_places.cpp
#include "ui/main/menu_places.h"

#include <QAction>
#include <QMenu>

namespace zelvane {

QAction* LastSeparator(const QMenu& menu) {
  const QList<QAction*> actions = menu.actions();
  // Walks from the end: with separators at positions 2 and 6, the one at 6 is returned.
  for (auto it = actions.rbegin(); it != actions.rend(); ++it) {
    if ((*it)->isSeparator()) return *it;
  }
  return nullptr;
}

}  // namespace zelvane
