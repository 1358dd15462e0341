// ui/main/task_tree/task_tree_texts.h
// The task tree's texts in the main window's text table "siLang": the
// column headers ("Column.<index>"), the header menu's captions, the
// commands' captions ("<action>.Caption") and the questions the commands
// ask (IDS_113 delete, IDS_190 apply to all, IDS_390 manual sorting). A
// second table of the same name: a translation's "siLang" section reaches
// both. Threads: as data/texts/localized_texts.h.
#pragma once

#include "data/texts/localized_texts.h"

namespace zelvane {

TLocalizedTexts& TaskTreeTexts();

}  // namespace zelvane
