// ui/dialogs/item_pickers.h
// The place where the pick dialogs of an item's categories and assignees
// plug in. The list editor (ShowListEditor and the shared pick routines
// PickItemCategories and PickItemAssignees) registers them here when it
// comes; until then no picker is registered, and the item dialog hides its
// pick buttons: its category and assignee fields are edited by typing, with
// completion and the question for new names.
//
// A picker opens its dialog for the item; on OK the item takes the checked
// IDs (SetCategoryIDs / SetAssigneeIDs) and the result is true. listEditable
// says whether the user may add, rename or delete entries of the list in the
// dialog: false while the caller could not undo such edits on its own Cancel
// (an item dialog that joined another editor's transaction).
// Threads: user-interface thread only.
#pragma once

#include <functional>

namespace zelvane {

class TAppointment;

struct TItemPickers {
  std::function<bool(TAppointment& item, bool listEditable)> PickCategories;
  std::function<bool(TAppointment& item, bool listEditable)> PickAssignees;
};

// Empty members remove a picker.
void SetItemPickers(TItemPickers pickers);
const TItemPickers& ItemPickers();

}  // namespace zelvane
