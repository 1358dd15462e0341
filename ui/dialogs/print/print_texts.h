// ui/dialogs/print/print_texts.h
// siLangLinked_frmPrint: the text table of the print dialog and its report
// writers (data/texts/localized_texts.h): control captions and hints keyed
// "<Control>.Caption" / "<Control>.Hint", list items "<Control>.Items.<n>",
// and the report texts keyed "IDS_<n>" (trailing blanks are part of them:
// labels are followed by their values). Named texts ("str...") hold the
// messages of print jobs and the footer's built-in notice.
// siLangLinked_frmPrintPreview: the preview window's table.
// Both are made on first use and kept for the whole run.
// Threads: as localized_texts.h.
#pragma once

#include "data/texts/localized_texts.h"

namespace zelvane {

TLocalizedTexts& PrintTexts();
TLocalizedTexts& PrintPreviewTexts();

// The text of "IDS_<ids>" of the print dialog's table.
inline QString PrintText(int ids) {
  return PrintTexts().Text(ids);
}

}  // namespace zelvane
