/*
 * Checks that generated names are the prefix plus a random-form (version 4) GUID, and differ
 * between calls.
 */
#include "engine/storage/btree/unique_name.h"

#include <gtest/gtest.h>

#include <regex>

namespace vsx {
namespace {

TEST(UniqueNameTest, PrefixFollowedByABracedUpperCaseGuid) {
  const std::string name = MakeUniqueName("TEMPORARY_INDEX_");
  // 32 digits, four hyphens and two braces make 38.
  EXPECT_EQ(name.size(), 16u + 38u);
  EXPECT_TRUE(std::regex_match(
      name, std::regex("TEMPORARY_INDEX_\\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\}")))
      << name;
  EXPECT_NE(MakeUniqueName(""), MakeUniqueName(""));
}

}  // namespace
}  // namespace vsx
