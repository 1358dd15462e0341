// ui/controls/item_images.h
// Small images of item properties, drawn at the screen's pixel ratio (no
// image files): the priority marks of the nine priorities (0 Highest: red
// arrows up, 4 Medium: a grey bar, 8 Lowest: blue arrows down) and the
// recurrence mark of the "Recurring..." button (image 1 when the item has a
// rule, in colour; image 0 without one, grey).
// Threads: user-interface thread only.
#pragma once

#include <QIcon>

namespace zelvane {

QIcon PriorityImage(int priority);
QIcon RecurringImage(int index);

}  // namespace zelvane
