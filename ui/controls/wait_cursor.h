// ui/controls/wait_cursor.h
// TWaitCursor: the hourglass (an override cursor) for as long as it lives,
// restored however the scope ends, an exception included. Nested guards
// stack as Qt's override cursors do.
// Threads: user-interface thread only.
#pragma once

#include <QApplication>

namespace zelvane {

class TWaitCursor {
 public:
  TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;
};

}  // namespace zelvane
