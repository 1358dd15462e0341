// data/dm/name_lists.h
// Names read from the data file for lists and completion: the shared
// routines that need the data module's database ("db", which must be open).
//
//  * FillCategoryNames: clears strings and adds every non-empty category
//    name, in name order.
//  * FillAssigneeNames: clears strings and adds, for each undeleted assignee
//    contact in order of initials and display name, its initials when they
//    are at least two characters long after trimming, else its display name
//    when that is not empty.
// Each runs a private query of its own; the engine's errors pass to the
// caller.
// Threads: user-interface thread only.
#pragma once

#include <QStringList>

namespace zelvane {

void FillCategoryNames(QStringList& strings);
void FillAssigneeNames(QStringList& strings);

}  // namespace zelvane
