/*
 * Linear searches over a plain vector that keep the order of the remaining values.
 */
#include "data/shared/int_array.h"

#include <algorithm>

namespace zelvane {

bool IntArrayContains(int value, const TArrayOfInteger& array) {
  return std::find(array.begin(), array.end(), value) != array.end();
}

void IntArrayRemove(int value, TArrayOfInteger& array) {
  const auto it = std::find(array.begin(), array.end(), value);
  // Erasing end() is undefined, so an absent value leaves the array untouched.
  if (it != array.end()) array.erase(it);
}

void IntArrayAddUnique(int value, TArrayOfInteger& array) {
  if (!IntArrayContains(value, array)) array.push_back(value);
}

// No search here, so duplicates can enter.
void IntArrayAppend(TArrayOfInteger& array, int value) {
  array.push_back(value);
}

}  // namespace zelvane
