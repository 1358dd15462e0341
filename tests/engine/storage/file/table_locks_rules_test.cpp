#include "engine/storage/file/table_locks_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace vsx {
namespace {

// Row = held (compatibility) or covering type; column = requested or covered
// type 0..6.
struct TRow {
  TVSXTableLockType type;
  const char* compatible;
  const char* covers;
};

constexpr TRow kRows[] = {
    {0, "1111110", "1000010"},  //
    {1, "1111010", "1100010"},  //
    {2, "1110110", "1010010"},  //
    {3, "1100010", "1111010"},  //
    {4, "1010010", "1110110"},  //
    {5, "1111110", "1000010"},  //
    {6, "0000000", "1111111"},  //
};

std::string CompatibleRow(TVSXTableLockType held) {
  std::string row;
  for (TVSXTableLockType r = 0; r < kTableLockTypeCount; ++r)
    row += TableLocksCompatible(held, r) ? '1' : '0';
  return row;
}

std::string CoversRow(TVSXTableLockType covering) {
  std::string row;
  for (TVSXTableLockType c = 0; c < kTableLockTypeCount; ++c) row += TableLockCovers(covering, c) ? '1' : '0';
  return row;
}

class TableLockRulesTest : public ::testing::TestWithParam<TRow> {};

TEST_P(TableLockRulesTest, RowMatches) {
  const TRow& row = GetParam();
  EXPECT_EQ(CompatibleRow(row.type), row.compatible);
  EXPECT_EQ(CoversRow(row.type), row.covers);
}

INSTANTIATE_TEST_SUITE_P(AllTypes, TableLockRulesTest, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return "Type" + std::to_string(info.param.type); });

TEST(TableLockRules, CompatibilityIsSymmetricAndCoveringKeepsIt) {
  for (TVSXTableLockType a = 0; a < kTableLockTypeCount; ++a) {
    for (TVSXTableLockType b = 0; b < kTableLockTypeCount; ++b) {
      EXPECT_EQ(TableLocksCompatible(a, b), TableLocksCompatible(b, a)) << int(a) << "," << int(b);
      // Whatever another session may hold next to the covering lock it may
      // hold next to the covered one: a logical lock is never less safe.
      if (!TableLockCovers(a, b)) continue;
      for (TVSXTableLockType d = 0; d < kTableLockExclusive; ++d) {
        if (TableLocksCompatible(a, d)) EXPECT_TRUE(TableLocksCompatible(b, d));
      }
    }
  }
}

TEST(TableLockRules, TypesOutsideTheSevenAreRefused) {
  EXPECT_FALSE(TableLocksCompatible(7, 0));
  EXPECT_FALSE(TableLocksCompatible(0, 7));
  EXPECT_FALSE(TableLockCovers(6, 7));
  EXPECT_FALSE(TableLockCovers(255, 0));
}

}  // namespace
}  // namespace vsx
