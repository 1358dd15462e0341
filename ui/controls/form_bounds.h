// ui/controls/form_bounds.h
// A dialog's place and size kept in four settings named after it: name +
// "Left", "Top", "Width", "Height" (for example "TaskDialogLeft"), all 0 until
// first saved (data/settings/settings_table.cpp).
//
// RestoreFormBounds: with a saved Left (not 0) the window goes to the saved
// Left and Top, otherwise it is centred on the program's screen; with a saved
// Width and Height (both not 0) it takes that size. The size is then raised
// to the window's minimum size, and the window is kept on the screen's
// available area: never left of or above it, and moved back left or up when
// it reaches past its right or bottom edge.
// SaveFormBounds writes the window's place (its frame's top-left corner) and
// its size (the client area) into the four settings.
// Threads: user-interface thread only.
#pragma once

#include <QString>

class QWidget;

namespace zelvane {

void RestoreFormBounds(QWidget& form, const QString& name);
void SaveFormBounds(const QWidget& form, const QString& name);

}  // namespace zelvane
