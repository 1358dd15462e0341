// data/texts/data_module_texts.h
// siLang_DM: the data module's text table (localized_texts.h), with the
// built-in English texts of the data layer's messages, status names and unit
// names. The duration routines read their unit names here ("IDS_2" to
// "IDS_6", "IDS_51"), the status list its names ("strWideString", "IDS_41",
// "IDS_42", "IDS_44", "IDS_7"), the message boxes their button captions and
// the "Don't ask me again" text ("IDS_0", "IDS_1", "IDS_13", "IDS_16" to
// "IDS_21"). Texts keep their trailing blanks: messages are
// joined from them without separators.
//
// Made on first use and kept for the whole run (after the language manager,
// which therefore outlives it). Threads: as localized_texts.h.
#pragma once

#include "data/texts/localized_texts.h"

namespace zelvane {

inline const QString kDataModuleTextsName = QStringLiteral("siLang_DM");

TLocalizedTexts& siLang_DM();

}  // namespace zelvane
