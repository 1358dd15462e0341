// ui/dialogs/frame_texts.h
// The text table "siLangFrame" (data/texts/localized_texts.h): the texts of
// the main window's frame: the pane layout, the view, help and web
// commands, the toolbars, the status bar, and the small windows they open
// (about, tip of the day, language choice, help, error report, customiser).
// Made on first use and kept for the whole run.
#pragma once

#include "data/texts/localized_texts.h"

namespace zelvane {

TLocalizedTexts& FrameTexts();

}  // namespace zelvane
