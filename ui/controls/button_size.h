// ui/controls/button_size.h
// The class library's standard push-button size, 75 × 25 pixels, which the
// program's dialogs keep for their buttons. A caption or style that needs
// more (a long translation, a large font) widens or heightens the button
// rather than cutting its text: the standard size is the least size.
#pragma once

#include <QSize>
#include <initializer_list>

class QAbstractButton;

namespace zelvane {

inline constexpr QSize kStandardButtonSize{75, 25};

// The one size for a row of buttons: the standard size, grown to fit the
// largest size hint among the given buttons.
QSize UniformButtonSize(std::initializer_list<const QAbstractButton*> buttons);
// Gives each of the buttons that size as its least size (after their
// captions are set).
void SetUniformButtonSize(std::initializer_list<QAbstractButton*> buttons);

}  // namespace zelvane
