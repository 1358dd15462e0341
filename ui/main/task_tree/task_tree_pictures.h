// ui/main/task_tree/task_tree_pictures.h
// The task tree's pictures, painted as vector shapes into a 16 x 16 logical
// square so they stay sharp at any device-pixel ratio (no image files):
// the empty and ticked check box, the link to the schedule, the paper clip
// of attachments and the page of notes. The priority marks are the item
// dialog's (ui/controls/item_images.h).
// Threads: user-interface thread only.
#pragma once

#include <QRect>

class QPainter;

namespace zelvane {

enum class TTreePicture { CheckBox, CheckBoxTicked, Scheduled, Attachments, Notes };

void PaintTreePicture(QPainter& painter, const QRect& square, TTreePicture picture);

}  // namespace zelvane
