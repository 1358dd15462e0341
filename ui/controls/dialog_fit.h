// ui/controls/dialog_fit.h
// FitDialogToContents: gives a dialog the fixed size its layout asks for, at
// least `least` (its designed size) and never less than it has now, so a
// longer text after a language switch grows the window and nothing is cut
// off. The layout is settled at once (nested layouts otherwise keep their old
// sizes until the next event). A shown window that grew is centred on the
// main window again.
// Threads: user-interface thread only.
#pragma once

#include <QSize>

class QWidget;

namespace zelvane {

void FitDialogToContents(QWidget& window, const QSize& least);

}  // namespace zelvane
