/*
 * Runs 2000 random steps of unique add, remove and append on a TArrayOfInteger and on a plain
 * vector, and compares the two after every step. The fixed seed makes a failing step repeatable.
 */
#include "data/shared/int_array.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace zelvane {
namespace {

TEST(IntArrayTest, AgainstAModel) {
  std::mt19937 random(8);
  TArrayOfInteger array;
  std::vector<int> model;
  for (int step = 0; step < 2000; ++step) {
    // Ten possible values make duplicates and successful removals frequent.
    const int value = static_cast<int>(random() % 10);
    switch (random() % 3) {
      case 0:
        IntArrayAddUnique(value, array);
        if (std::find(model.begin(), model.end(), value) == model.end()) model.push_back(value);
        break;
      case 1: {
        IntArrayRemove(value, array);
        const auto it = std::find(model.begin(), model.end(), value);
        // Removes the first match alone; duplicates left by appends stay.
        if (it != model.end()) model.erase(it);
        break;
      }
      default:
        IntArrayAppend(array, value);
        model.push_back(value);
    }
    ASSERT_EQ(array, model) << "step " << step;
    ASSERT_EQ(IntArrayContains(value, array), std::find(model.begin(), model.end(), value) != model.end());
  }
}

}  // namespace
}  // namespace zelvane
