/*
 * Checks the upper bound that turns a search for texts beginning with a prefix into a range of the
 * collated order. One test compares computed bounds with a fixed table, for byte strings and for
 * UTF-16; the other takes sample texts and checks that those beginning with a prefix sort inside
 * the range.
 */
#include "engine/storage/table/partial_key_range.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/code_page.h"
#include "platform/collation.h"

namespace vsx {
namespace {

// A bound of nullopt means that nothing in the prefix can be raised, so the range is open at the
// top.
struct BoundCase {
  std::string prefix;
  std::optional<std::string> bound;
};

TEST(PrefixUpperBoundTest, RaisesTheLastLetterOrDigitDroppingWhatCannotBeRaised) {
  // In "az" the z cannot be raised and is dropped, and a becomes b; in "a9" the 9 is raised to the
  // letter a, giving "aa".
  const BoundCase cases[] = {
      {"ab", "ac"}, {"AB", "Ac"},  {"az", "b"},     {"a9", "aa"},  {"zz", std::nullopt}, {"", std::nullopt},
      {"a-", "b"},  {"b\xE1", "c"}, {"x\xE6", "y"}, {"-", std::nullopt},
  };
  for (const BoundCase& c : cases) {
    SCOPED_TRACE(c.prefix);
    EXPECT_EQ(PrefixUpperBound(c.prefix, false), c.bound);
    // The wide form runs with the ignore-case flag on and must give the same bound.
    const std::optional<std::u16string> wide = PrefixUpperBound(platform::Cp1252ToUtf16(c.prefix), true);
    EXPECT_EQ(wide.has_value(), c.bound.has_value());
    if (wide && c.bound) EXPECT_EQ(*wide, platform::Cp1252ToUtf16(*c.bound));
  }
}

// The rows beginning with a prefix lie in [prefix, bound) of the collated
// order, though other rows lie among them ("Ab" between "ab" and "abc").
TEST(PrefixUpperBoundTest, EveryTextOfThePrefixLiesInsideTheRange) {
  // "\xE1" "b" is split because b is a hex digit and would be read into the escape.
  const std::vector<std::string> texts = {"a",    "ab",   "Ab",   "aB",     "abc",  "ab\xE6z", "\xE1" "b",
                                          "ab9",  "abz",  "abZZ", "ab-",    "ac",   "b",       "ab\xE1",
                                          "a\xE6", "ae",  "aez",  "\xC6z",  "zz",   "ab ",     "abzzzz"};
  for (const std::string& prefix : {"a", "ab", "Ab", "ab-", "a\xE6", "\xE1"}) {
    for (bool ignoreCase : {false, true}) {
      SCOPED_TRACE(prefix + (ignoreCase ? " ignoring case" : ""));
      const std::optional<std::string> bound = PrefixUpperBound(prefix, ignoreCase);
      for (const std::string& text : texts) {
        const bool begins = text.size() >= prefix.size() &&
                            platform::CompareStringA(ignoreCase ? platform::kNormIgnoreCase : 0, text.substr(0, prefix.size()),
                                                     prefix) == platform::kCstrEqual;
        // Other texts may lie inside the range too, so nothing is checked for them.
        if (!begins) continue;
        EXPECT_GE(platform::CollateA(text, prefix, ignoreCase), 0) << text;
        if (bound) EXPECT_LT(platform::CollateA(text, *bound, ignoreCase), 0) << text << " below " << *bound;
      }
    }
  }
}

}  // namespace
}  // namespace vsx
