// The advanced index definitions: copies, with and without the indexes that
// live for one session only.
#include "engine/sql/components/adv_index_def.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vsx {
namespace {

// Gives the names in list order, so that one comparison covers the number, the order and the
// identity of the definitions.
std::vector<std::string> Names(const TVSXAdvIndexDefs& defs) {
  std::vector<std::string> names;
  for (std::int32_t i = 0; i < defs.Count(); ++i) names.push_back(defs[i].Name);
  return names;
}

class AdvIndexDefsList : public ::testing::Test {
 protected:
  // Item 2 is temporary by its flag alone, items 1 and 3 by their names alone, one in upper and
  // one in lower case. Leaving out temporary indexes must therefore keep only items 0 and 4.
  AdvIndexDefsList() {
    for (const char* name : {"ByName", "TEMPORARY_INDEX_{1}", "Marked", "my_temporary_copy", "Last"})
      defs.AddIndexDef().Name = name;
    defs[2].Temporary = true;
    TVSXAdvIndexDef& full = defs[0];
    full.Fields = "A;B";
    full.DescFields = "B";
    full.CaseInsFields = "A";
    full.Options = platform::ixUnique | platform::ixDescending;
    full.MaxIndexedSizes = "10;20";
  }
  TVSXAdvIndexDefs defs;
};

TEST_F(AdvIndexDefsList, ANewDefinitionIsEmpty) {
  TVSXAdvIndexDefs list;
  const TVSXAdvIndexDef& def = list.AddIndexDef();
  EXPECT_EQ(def.Name, "");
  EXPECT_EQ(def.Fields, "");
  EXPECT_EQ(def.DescFields, "");
  EXPECT_EQ(def.CaseInsFields, "");
  EXPECT_EQ(def.Options, 0u);
  EXPECT_EQ(def.MaxIndexedSizes, "");
  EXPECT_FALSE(def.Temporary);
}

// With false as the second argument nothing is filtered: temporary items are copied too and keep
// their flag. The item already in the target is replaced.
TEST_F(AdvIndexDefsList, AssignCopiesEveryDefinitionWhole) {
  TVSXAdvIndexDefs copy;
  copy.AddIndexDef().Name = "Gone";
  copy.Assign(defs, false);
  EXPECT_EQ(Names(copy), Names(defs));
  const TVSXAdvIndexDef& got = copy[0];
  EXPECT_EQ(got.Fields, "A;B");
  EXPECT_EQ(got.DescFields, "B");
  EXPECT_EQ(got.CaseInsFields, "A");
  EXPECT_EQ(got.Options, platform::ixUnique | platform::ixDescending);
  EXPECT_EQ(got.MaxIndexedSizes, "10;20");
  EXPECT_TRUE(copy[2].Temporary);
}

TEST_F(AdvIndexDefsList, AssignCanLeaveOutTemporaryIndexes) {
  TVSXAdvIndexDefs copy;
  copy.Assign(defs, true);
  EXPECT_EQ(Names(copy), (std::vector<std::string>{"ByName", "Last"}))
      << "Temporary ones and those named with TEMPORARY in any case";
  // Assigning a list to itself with the filter on is not a no-op: it has to shrink from five items
  // to two without losing the ones it keeps.
  defs.Assign(defs, true);
  EXPECT_EQ(Names(defs), (std::vector<std::string>{"ByName", "Last"}));
}

}  // namespace
}  // namespace vsx
