// data/lists/item_links.h
// The links of tasks to categories (TTaskCategory) and to contacts
// (TTaskContact), as the list editor and the contact editor remove them, in
// the data file and in the items the program holds.
//
// LinkKindOf: a list whose SQL, upper-cased, holds "FROM TCATEGORY" is a
// category list; any other a contact list.
// RemoveFromAllTasks: one statement deletes every link of the category or
// contact (its ID an integer from the row, never typed text) and returns
// how many rows it removed; then every item in `items` drops that ID too,
// so that saving an item later does not write the links back.
// DropLinkFromItems: the same for memory only; with taskID not 0, only the
// item of that ID.
// Errors: the engine's exceptions pass on (memory is left as it was).
// Threads: user-interface thread only.
#pragma once

#include <cstdint>
#include <string>

namespace vsx {
class TVSXQuery;
}

namespace zelvane {

class TAppointmentList;

enum class TLinkKind { Category, Contact };

TLinkKind LinkKindOf(vsx::TVSXQuery& list);
int RemoveFromAllTasks(const std::string& databaseName, TLinkKind kind, std::int32_t id, TAppointmentList* items);
void DropLinkFromItems(TLinkKind kind, std::int32_t id, TAppointmentList* items, std::int32_t taskID = 0);

}  // namespace zelvane
