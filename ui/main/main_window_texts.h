// ui/main/main_window_texts.h
// The main window's text table "siLang" (data/localized_texts.h): the texts
// that the main window shows by number. Made on first use and kept for the
// whole run. Threads: as data/localized_texts.h.
#pragma once

#include "data/texts/localized_texts.h"

namespace zelvane {

inline const QString kMainWindowTextsName = QStringLiteral("siLang");

TLocalizedTexts& MainWindowTexts();

}  // namespace zelvane
