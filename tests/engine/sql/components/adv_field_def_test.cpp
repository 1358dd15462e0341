// The advanced column definitions as programs fill them in: construction
// values, lookup by name, deletion and copies.
#include "engine/sql/components/adv_field_def.h"

#include <gtest/gtest.h>

#include "engine/storage/base/sql_types.h"
#include "tests/support/engine_error_util.h"

namespace vsx {
namespace {

using testutil::RaisedBy;

TEST(AdvFieldDef, ANewDefinitionDescribesANewColumnWithTheEngineDefaults) {
  TVSXAdvFieldDefs defs;
  // AddFieldDef returns a reference to the item inside the list, so callers fill in the new
  // definition in place.
  const TVSXAdvFieldDef& def = defs.AddFieldDef();
  EXPECT_EQ(def.Name, "");
  EXPECT_EQ(def.FieldNo, -1);
  EXPECT_EQ(def.DataType, 0);
  EXPECT_FALSE(def.Required);
  EXPECT_EQ(def.Size, 0);
  EXPECT_TRUE(def.DefaultValue.IsNull());
  EXPECT_TRUE(def.MinValue.IsNull());
  EXPECT_TRUE(def.MaxValue.IsNull());
  EXPECT_EQ(def.AutoincIncrement, 1);
  EXPECT_EQ(def.AutoincInitialValue, 0);
  EXPECT_EQ(def.AutoincMinValue, 0);
  // The largest signed 64-bit value: by default the column's own type is the upper limit.
  EXPECT_EQ(def.AutoincMaxValue, 9223372036854775807);
  EXPECT_FALSE(def.AutoincCycled);
  EXPECT_EQ(def.BLOBCompressionAlgorithm, 0);
  EXPECT_EQ(def.BLOBCompressionMode, 0);
  EXPECT_EQ(def.BLOBBlockSize, 102400);
}

class AdvFieldDefsList : public ::testing::Test {
 protected:
  // LockRequest is in the list twice, and the sizes 1 and 2 tell the two apart. The byte E9 is an
  // accented e in a single-byte Western code page, not UTF-8.
  AdvFieldDefsList() {
    for (const char* name : {"ID", "LockRequest", "Caf\xE9", "LockRequest"}) defs.AddFieldDef().Name = name;
    defs[1].Size = 1;
    defs[3].Size = 2;
  }
  TVSXAdvFieldDefs defs;
};

// The result is compared by address, which proves that the first of two equal names is found. Case
// folding reaches beyond ASCII, as C9 matches E9. A mere prefix or an empty name finds nothing and
// gives a null pointer, not an error.
TEST_F(AdvFieldDefsList, FindsTheFirstDefinitionOfANameIgnoringCase) {
  EXPECT_EQ(defs.FindFieldDef("lockrequest"), &defs[1]);
  EXPECT_EQ(defs.FindFieldDef("LOCKREQUEST"), &defs[1]);
  EXPECT_EQ(defs.FindFieldDef("CAF\xC9"), &defs[2]);
  EXPECT_EQ(defs.FindFieldDef("Cafe"), nullptr) << "case is ignored, accents are not";
  EXPECT_EQ(defs.FindFieldDef("Lock"), nullptr);
  EXPECT_EQ(defs.FindFieldDef(""), nullptr);
}

// Deleting closes the gap, so the third item moves to index 1, and the second LockRequest, the one
// with size 2, becomes the one found by name. Unlike a lookup, deleting an unknown name raises an
// error, and the list keeps its three items.
TEST_F(AdvFieldDefsList, DeletesTheFirstDefinitionOfAName) {
  defs.DeleteFieldDef("LOCKrequest");
  ASSERT_EQ(defs.Count(), 3);
  EXPECT_EQ(defs[1].Name, "Caf\xE9");
  ASSERT_NE(defs.FindFieldDef("LockRequest"), nullptr);
  EXPECT_EQ(defs.FindFieldDef("LockRequest")->Size, 2);

  const auto raised = RaisedBy([&] { defs.DeleteFieldDef("Missing"); });
  EXPECT_EQ(raised.code, 30349);
  EXPECT_EQ(raised.message, "Field 'Missing' not found - Native error: 30349");
  EXPECT_EQ(defs.Count(), 3);
}

TEST_F(AdvFieldDefsList, AssignCopiesEveryItemAndItsValues) {
  // The values set here differ from those of a new definition, so a member that Assign failed to
  // copy would show up as its default.
  TVSXAdvFieldDef& source = defs[0];
  source.FieldNo = 4;
  source.DataType = atAutoincLargeint;
  source.Required = true;
  source.Size = 9;
  source.DefaultValue.SetAsString("abc");
  source.MinValue.SetAsInteger(1);
  source.MaxValue.SetAsInteger(2);
  source.AutoincIncrement = 3;
  source.AutoincInitialValue = 4;
  source.AutoincMinValue = 5;
  source.AutoincMaxValue = 6;
  source.AutoincCycled = true;
  source.BLOBCompressionAlgorithm = 3;
  source.BLOBCompressionMode = 9;
  source.BLOBBlockSize = 77;

  TVSXAdvFieldDefs copy;
  // This item must be gone afterwards: Assign replaces the list and does not append to it.
  copy.AddFieldDef().Name = "Gone";
  copy.Assign(defs);
  ASSERT_EQ(copy.Count(), 4);
  const TVSXAdvFieldDef& got = copy[0];
  EXPECT_EQ(got.Name, "ID");
  EXPECT_EQ(got.FieldNo, 4);
  EXPECT_EQ(got.DataType, atAutoincLargeint);
  EXPECT_TRUE(got.Required);
  EXPECT_EQ(got.Size, 9);
  EXPECT_EQ(got.DefaultValue.GetAsString(), "abc");
  EXPECT_EQ(got.MinValue.GetAsInteger(), 1);
  EXPECT_EQ(got.MaxValue.GetAsInteger(), 2);
  EXPECT_EQ(got.AutoincIncrement, 3);
  EXPECT_EQ(got.AutoincInitialValue, 4);
  EXPECT_EQ(got.AutoincMinValue, 5);
  EXPECT_EQ(got.AutoincMaxValue, 6);
  EXPECT_TRUE(got.AutoincCycled);
  EXPECT_EQ(got.BLOBCompressionAlgorithm, 3);
  EXPECT_EQ(got.BLOBCompressionMode, 9);
  EXPECT_EQ(got.BLOBBlockSize, 77);

  // The copy's values are its own: changing or freeing the source leaves them.
  source.DefaultValue.SetAsString("changed");
  // The reference source points into defs and must not be used after this call.
  defs.Clear();
  EXPECT_EQ(copy[0].DefaultValue.GetAsString(), "abc");
  EXPECT_EQ(copy[0].MaxValue.GetAsInteger(), 2);

  // Since Assign drops the old items, clearing the target first would empty the list before it
  // could be copied from itself.
  copy.Assign(copy);
  EXPECT_EQ(copy.Count(), 4) << "assigning a list to itself keeps it";
}

}  // namespace
}  // namespace vsx
