// ui/main/pane_texts.h
// The texts of the contact cards and the notes pane: their commands'
// captions (keyed by action name, "ANewNote.Caption"), their questions and
// captions by number ("IDS_617"), and the cards' field labels. A table of
// its own ("siLangLinked_ContactNotesPanes"), so the panes follow a language
// switch like any form. Threads: as data/texts/localized_texts.h.
#pragma once

#include "data/texts/localized_texts.h"

namespace zelvane {

TLocalizedTexts& PaneTexts();

}  // namespace zelvane
