/*
 * Holds the English texts of the filter pane and its rule rows in two tables and builds the lists
 * a rule row offers from the first of them. Each table is created on the first call of its
 * accessor and shared by all later callers. The list functions read the row table anew on every
 * call and return lists of their own, so a list fetched before a language switch has to be fetched
 * again. An entry's position in a list carries meaning, as rules refer to relations and priorities
 * by number.
 */
#include "data/filters/filter_texts.h"

#include "data/texts/localized_texts.h"

namespace zelvane {

// The function-local static is built once, on first use, and every call returns a reference to
// that same object, so a change made through the reference is seen by all callers. The IDS numbers
// count within this table only: IDS_0 is "contains" here but the delete question in
// FilterFrameTexts. The functions below address entries by number range and by constructed key, so
// renumbering or renaming an entry means changing them too.
TLocalizedTexts& FilterRowTexts() {
  static TLocalizedTexts texts(QStringLiteral("siLangLinked_frmFiltersubframe"),
                               {
                                   {"IDS_0", "contains"},
                                   {"IDS_1", "does not contain"},
                                   {"IDS_2", "is"},
                                   {"IDS_3", "is not"},
                                   {"IDS_4", "is equal"},
                                   {"IDS_5", "is not equal"},
                                   {"IDS_6", "is greater than"},
                                   {"IDS_7", "is less than"},
                                   {"IDS_8", "is greater or equal"},
                                   {"IDS_9", "is less or equal"},
                                   {"IDS_16", "Past"},
                                   {"IDS_17", "Today"},
                                   {"IDS_18", "Tomorrow"},
                                   {"IDS_19", "Next 3 days"},
                                   {"IDS_20", "Last Week"},
                                   {"IDS_21", "This Week"},
                                   {"IDS_22", "Next Week"},
                                   {"IDS_23", "Last Month"},
                                   {"IDS_24", "This Month"},
                                   {"IDS_25", "Next Month"},
                                   {"IDS_26", "Blank"},
                                   {"IDS_27", "Not blank"},
                                   {"IDS_28", "is True"},
                                   {"IDS_29", "is False"},
                                   {"IDS_36", "Empty"},
                                   {"IDS_38", "Highest"},
                                   {"IDS_39", "Very High"},
                                   {"IDS_40", "High"},
                                   {"IDS_41", "Little High"},
                                   {"IDS_42", "Medium"},
                                   {"IDS_43", "Little Low"},
                                   {"IDS_44", "Low"},
                                   {"IDS_45", "Very Low"},
                                   {"IDS_46", "Lowest"},
                                   {"FieldCombo.Hint", "Select field"},
                                   {"RelationCombo.Hint", "Select relation"},
                                   {"ValueEdit.Hint", "Enter value"},
                                   {"ValueCombo.Hint", "Select value"},
                                   {"ValueDate.Hint", "Select date"},
                                   {"ValueColor.Hint", "Select color"},
                                   {"ValueColor.NoColor", "No color"},
                                   {"SpeedButton1.Caption", "X"},
                                   {"SpeedButton1.Hint", "Remove"},
                                   {"FieldCombo.Items[0]", "Task Description"},
                                   {"FieldCombo.Items[1]", "Finished"},
                                   {"FieldCombo.Items[2]", "Duration"},
                                   {"FieldCombo.Items[3]", "Sch. Duration"},
                                   {"FieldCombo.Items[4]", "Created"},
                                   {"FieldCombo.Items[5]", "Completed Date"},
                                   {"FieldCombo.Items[6]", "By / Begin Date"},
                                   {"FieldCombo.Items[7]", "Reminder"},
                                   {"FieldCombo.Items[8]", "Reminder Date"},
                                   {"FieldCombo.Items[9]", "Whole Day Event"},
                                   {"FieldCombo.Items[10]", "Categories"},
                                   {"FieldCombo.Items[11]", "Assignees"},
                                   {"FieldCombo.Items[12]", "Scheduled"},
                                   {"FieldCombo.Items[13]", "Completed"},
                                   {"FieldCombo.Items[14]", "Priority"},
                                   {"FieldCombo.Items[15]", "Status"},
                                   {"FieldCombo.Items[16]", "Notes"},
                                   {"FieldCombo.Items[17]", "Color"},
                               });
  return texts;
}

// Built once and shared in the same way as the row table. The %s in IDS_0 and IDS_4 stands for a
// filter name and is not a QString::arg marker, so the caller has to put the name in by other
// means. An ampersand marks the letter that serves as the access key; letters should differ among
// controls shown together, which is why "Match an&y" uses y while "Match &all" has a.
TLocalizedTexts& FilterFrameTexts() {
  static TLocalizedTexts texts(QStringLiteral("siLangLinked_frmFilterFrame"),
                               {
                                   {"IDS_0", "Are you sure you want to delete filter \"%s\"?"},
                                   {"IDS_1", "Filter name"},
                                   {"IDS_2", "Enter filter name"},
                                   {"IDS_3", "Untitled"},
                                   {"IDS_4", "Filter named \"%s\" already exists. Do you want to overwrite?"},
                                   // The pane's controls and tabs.
                                   {"AClosePane.Caption", "X"},
                                   {"AClosePane.Hint", "Hide filter pane"},
                                   {"Label1.Caption", "Filter"},
                                   {"ASave.Caption", "&Save"},
                                   {"ASave.Hint", "Save filter rules"},
                                   {"AAdd.Caption", "&Add"},
                                   {"AAdd.Hint", "Add rule"},
                                   {"ADeleteFilter.Caption", "&Delete filter"},
                                   {"ADeleteFilter.Hint", "Delete filter"},
                                   {"SpTBXRadioButton1.Caption", "Match &all"},
                                   {"SpTBXRadioButton2.Caption", "Match an&y"},
                                   {"TabAll.Caption", "All"},
                                   {"TabPopupSave.Caption", "&Save"},
                                   {"TabPopupRename.Caption", "&Rename"},
                                   {"TabPopupDelete.Caption", "&Delete"},
                                   // The main window's filter commands and texts.
                                   {"AFilter.Caption", "&Filter Pane"},
                                   {"AApplyFiltersToSchedule.Caption", "Apply to &Schedule"},
                                   {"AApplyFiltersToSchedule.Hint", "Apply filters to schedule tasks too (non-date only)"},
                                   {"ANextFilter.Caption", "&Next Filter"},
                                   {"APrevFilter.Caption", "&Previous Filter"},
                                   {"IDS_272", "Schedule (Filtered)"},
                                   {"IDS_273", "Schedule"},
                                   {"IDS_571", "Filter name"},
                                   {"IDS_572", "Enter new filter name"},
                               });
  return texts;
}

// Looks up one key per field number, for example "FieldCombo.Items[5]" for field 5, "Completed
// Date". The table has entries 0 to 17, so raising kFilterFieldCount calls for a new entry there,
// and a caption's place must stay equal to its field number.
QStringList FilterFieldCaptions() {
  QStringList captions;
  for (int field = 0; field < kFilterFieldCount; ++field) {
    captions << FilterRowTexts().Text(QStringLiteral("FieldCombo.Items[%1]").arg(field));
  }
  return captions;
}

// The position of a caption in the result is the relation's number within its kind, not its IDS
// number: "is equal" is IDS_4 but stands at index 0 for durations. Inserting or reordering
// captions would therefore shift the meaning of relation numbers already held in rules. A kind
// that no case handles gets an empty list, as None does.
QStringList FilterRelationTexts(TFilterKind kind) {
  const TLocalizedTexts& t = FilterRowTexts();
  QStringList texts;
  // Appends the texts of a run of IDS numbers with both ends included, so add(0, 3) gives four
  // entries.
  auto add = [&](int first, int last) {
    for (int ids = first; ids <= last; ++ids) texts << t.Text(ids);
  };
  switch (kind) {
    case TFilterKind::Text:
    case TFilterKind::Categories:
    case TFilterKind::Assignees:
      add(0, 3);
      break;
    case TFilterKind::Duration:
    case TFilterKind::Percentage:
    case TFilterKind::Priority:
      add(4, 9);
      break;
    // Six comparisons take indexes 0 to 5, ten periods 7 to 16, and the two blank tests 18 and 19.
    // The empty texts hold places 6 and 17; without them "Today" (IDS_17) would move from index 8
    // to 7 and "Blank" from 18 to 16.
    case TFilterKind::Date:
      add(4, 9);
      texts << QString();
      add(16, 25);
      texts << QString();
      add(26, 27);
      break;
    case TFilterKind::YesNo:
      add(28, 29);
      break;
    case TFilterKind::Status:
    case TFilterKind::Colour:
      // Reuses "is" and "is not" from the text relations, but here they stand at indexes 0 and 1
      // instead of 2 and 3.
      add(2, 3);
      break;
    case TFilterKind::None:
      break;
  }
  return texts;
}

// Nine names from nine consecutive entries, so a priority p has the text IDS_(38 + p): priority 4
// is IDS_42, "Medium". A lower number means a higher priority, which reverses comparisons in the
// verdict.
QStringList FilterPriorityNames() {
  QStringList names;
  for (int ids = 38; ids <= 46; ++ids) names << FilterRowTexts().Text(ids);
  return names;
}

// Kept apart from the relation texts because it is a value to choose, the one that stands for an
// item without categories or assignees.
QString FilterEmptyEntryText() {
  return FilterRowTexts().Text(36);
}

}  // namespace zelvane
