// ui/controls/dialog_buttons.h
// The OK and Cancel pair at the bottom right of a dialog: Button1 (the
// default button; a click calls the dialog's accept(), which a dialog may
// override to refuse) and Button2 (a click rejects). The caller sets their
// captions from its text table and then SetUniformButtonSize (button_size.h).
// Threads: user-interface thread only.
#pragma once

class QDialog;
class QHBoxLayout;
class QPushButton;

namespace zelvane {

struct TOkCancelButtons {
  QPushButton* Ok = nullptr;
  QPushButton* Cancel = nullptr;
  QHBoxLayout* Row = nullptr;  // a stretch, then both buttons; for the caller's layout
};

TOkCancelButtons MakeOkCancelButtons(QDialog& dialog);

}  // namespace zelvane
