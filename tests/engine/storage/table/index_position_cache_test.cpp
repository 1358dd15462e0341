#include "engine/storage/table/index_position_cache.h"

#include <gtest/gtest.h>

namespace vsx {
namespace {

TEST(IndexPositionCacheTest, MatchesOnlyItsIndexRowAndStamp) {
  TVSXIndexPositionCache cache;
  EXPECT_EQ(cache.IndexID, -1);
  EXPECT_EQ(cache.Stamp, -1);
  EXPECT_FALSE(cache.Matches(-1, {}, -1));  // an empty cache never matches

  TVSXKeyPath path;
  path.Push(4, 2, 9);
  path.Push(11, 5, 30);
  cache.Store(7, {11, 3}, 42, path);
  path.Clear();  // the cache keeps its own copy
  EXPECT_TRUE(cache.Matches(7, {11, 3}, 42));
  EXPECT_EQ(cache.Path.LevelCount(), 2);
  EXPECT_EQ(cache.Path.Deepest(), (TVSXKeyPathLevel{11, 5, 30}));
  EXPECT_FALSE(cache.Matches(8, {11, 3}, 42));  // another index
  EXPECT_FALSE(cache.Matches(7, {11, 4}, 42));  // another row
  EXPECT_FALSE(cache.Matches(7, {11, 3}, 43));  // the table changed since
  // Stamps are compared whole: one that differs above its low 32 bits is
  // another table's or another epoch's.
  cache.Store(7, {11, 3}, (std::int64_t{5} << 32) + 42, path);
  EXPECT_FALSE(cache.Matches(7, {11, 3}, 42));
  EXPECT_TRUE(cache.Matches(7, {11, 3}, (std::int64_t{5} << 32) + 42));
}

}  // namespace
}  // namespace vsx
