// ui/main/task_tree/task_tree_pictures.h
// The task tree's pictures, painted as vector shapes into a 16 x 16 logical
// square so they stay sharp at any device-pixel ratio (no image files):
// the empty and ticked check box, the nine priority marks (red arrows up
// for the high ones, a grey bar for Medium, blue arrows down for the low
// ones), the link to the schedule, the paper clip of attachments and the
// page of notes.
// Threads: user-interface thread only.
#pragma once

#include <QRect>

class QPainter;

namespace zelvane {

enum class TTreePicture { CheckBox, CheckBoxTicked, Scheduled, Attachments, Notes };

void PaintTreePicture(QPainter& painter, const QRect& square, TTreePicture picture);
// priority 0 (Highest) .. 8 (Lowest).
void PaintPriorityPicture(QPainter& painter, const QRect& square, int priority);

}  // namespace zelvane
