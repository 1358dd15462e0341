// data/shared/int_array.h
// TArrayOfInteger: the category and assignee ID lists of an item and the
// results of the pick dialogs, with their small operations.
// Threads: none; values.
#pragma once

#include <vector>

namespace zelvane {

using TArrayOfInteger = std::vector<int>;

bool IntArrayContains(int value, const TArrayOfInteger& array);
// Removes the first occurrence; the rest moves down.
void IntArrayRemove(int value, TArrayOfInteger& array);
// Appends when absent.
void IntArrayAddUnique(int value, TArrayOfInteger& array);
void IntArrayAppend(TArrayOfInteger& array, int value);

}  // namespace zelvane
