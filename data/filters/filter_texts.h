// data/filters/filter_texts.h
// The localised texts of the filter pane and its rule rows: the rule row's
// text table (relations, "Empty", priority names, field captions) and the
// pane's own (questions and prompts of Save and Delete filter). The lists a
// rule row shows are built from them here, so that the row and the filter's
// verdict read the same words.
// Threads: user-interface thread (texts follow the language switch).
#pragma once

#include <QString>
#include <QStringList>

#include "data/filters/filter_fields.h"

namespace zelvane {

class TLocalizedTexts;

// "siLangLinked_frmFiltersubframe": IDS_0-IDS_29 relations, IDS_36 "Empty",
// IDS_38-IDS_46 priorities, "FieldCombo.Items[n]" the field captions, the
// controls' hints ("<Control>.Hint") and the colour list's "No color".
TLocalizedTexts& FilterRowTexts();
// "siLangLinked_frmFilterFrame": IDS_0 delete question, IDS_1 "Filter name",
// IDS_2 "Enter filter name", IDS_3 "Untitled", IDS_4 overwrite question;
// the pane's and tabs' captions and hints ("ASave.Caption"), and the main
// window's filter commands and texts (AFilter, AApplyFiltersToSchedule,
// ANextFilter, APrevFilter; IDS_272 / IDS_273 the schedule's caption,
// IDS_571 / IDS_572 the rename box).
TLocalizedTexts& FilterFrameTexts();

// The 18 field captions in field order.
QStringList FilterFieldCaptions();
// The relation captions of a kind in relation order (the two empty entries
// of dates are empty texts); empty for no kind.
QStringList FilterRelationTexts(TFilterKind kind);
// "Highest" .. "Lowest", index = priority 0 to 8.
QStringList FilterPriorityNames();
// The first entry of the categories and assignees lists (value 0).
QString FilterEmptyEntryText();

}  // namespace zelvane
