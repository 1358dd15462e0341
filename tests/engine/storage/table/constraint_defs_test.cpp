/*
 * Checks the stored form of constraint definitions and how they are copied, compared and made from
 * index definitions. One set of four constraints and its hand-written bytes serve as the
 * reference: saving the set must give the bytes, loading them must give back the kinds, and a copy
 * is judged by saving it again. Other tests cut or damage the bytes, or stop the stream while it
 * is being written, and expect a specific error for each. The rest works in memory, changing one
 * member at a time to test the comparison and deriving key constraints from an index.
 */
#include "engine/storage/table/constraint_defs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/storage/base/memory_stream.h"
#include "tests/engine/storage/table/definition_fixtures.h"
#include "engine/storage/table/index_def.h"
#include "tests/support/engine_error_util.h"

namespace vsx {
namespace {

using fixtures::Bytes;
using fixtures::FormBuilder;
using fixtures::Hex;
using testutil::RaisedBy;

// NOT NULL on T.A, CHECK 1 <= T.B <= 10, UNIQUE on index UQ (C, D), PRIMARY
// KEY on index PK (ID).
TVSXConstraintDefs FourConstraints() {
  // The order is part of the contract: the golden bytes list the constraints in this order, and
  // later tests address them by position 0 to 3.
  TVSXConstraintDefs defs;
  TVSXConstraintDefNotNull& notNull = defs.AddNotNull();
  notNull.SetName("NN");
  notNull.SetObjectID(20);
  notNull.TableRef() = {"T", 0};
  notNull.ObjectRef() = {"A", 3};
  TVSXConstraintDefCheck& check = defs.AddCheck();
  check.SetName("CK");
  check.SetObjectID(21);
  check.TableRef() = {"T", 0};
  check.ObjectRef() = {"B", 4};
  check.MinValue().SetAsInteger(1);
  check.MaxValue().SetAsInteger(10);
  TVSXConstraintDefUnique& unique = defs.AddUnique();
  unique.SetName("UQ1");
  unique.SetObjectID(22);
  unique.ObjectRef() = {"UQ", 9};
  unique.Columns() = {{"C", 5}, {"D", 6}};
  TVSXConstraintDefPrimary& primary = defs.AddPrimaryKey();
  primary.SetName("C_PK$ID");
  primary.SetObjectID(23);
  // A negative ID shows that the sign survives: -7 is stored as F9 FF FF FF.
  primary.FirstRef() = {"F", -7};
  primary.ObjectRef() = {"PK", 8};
  primary.Columns() = {{"ID", 1}};
  return defs;
}

// Integers are little-endian, and a type byte opens each constraint after the leading count. NOT
// NULL and CHECK store a reference name with a one-byte count, key constraints with a four-byte
// one. The count includes the length byte that follows it, so "T" is 02 01 54: count 2, length 1,
// one character. An empty name therefore still has count 1.
const Bytes kFourConstraints = Hex(
    "04 00 00 00"
    "03  02 4E 4E  14 00 00 00"               // NOT NULL "NN", id 20
    "00 00 00 00  00 00 00 00  03 00 00 00"   // ids: first, table, object
    "01 00  02 01 54  02 01 41"               // names "", "T", "A" with their counts
    "04  02 43 4B  15 00 00 00"               // CHECK "CK", id 21
    "00 00 00 00  00 00 00 00  04 00 00 00"
    "01 00  02 01 54  02 01 42"
    "07 00 04 00 00 00 01 00 00 00"           // MinValue INTEGER 1
    "07 00 04 00 00 00 0A 00 00 00"           // MaxValue INTEGER 10
    "02  03 55 51 31  16 00 00 00"            // UNIQUE "UQ1", id 22
    "00 00 00 00  00 00 00 00  09 00 00 00"
    "01 00 00 00 00"                          // FirstRef.Name "": N 1, length byte
    "01 00 00 00 00"                          // TableRef.Name ""
    "03 00 00 00 02 55 51"                    // ObjectRef.Name "UQ"
    "02 00 00 00"                             // 2 columns
    "05 00 00 00  02 00 00 00 01 43"          // id 5, "C"
    "06 00 00 00  02 00 00 00 01 44"          // id 6, "D"
    "00  07 43 5F 50 4B 24 49 44  17 00 00 00"  // PRIMARY KEY "C_PK$ID", id 23
    "F9 FF FF FF  00 00 00 00  08 00 00 00"
    "02 00 00 00 01 46"                       // "F"
    "01 00 00 00 00"
    "03 00 00 00 02 50 4B"                    // "PK"
    "01 00 00 00"
    "01 00 00 00  03 00 00 00 02 49 44");     // id 1, "ID"

TEST(ConstraintDefsStreamTest, FourKindsGiveTheGoldenBytes) {
  // Compares whole forms, so a change to any item's order or width fails here, before it could
  // make stored definitions unreadable.
  EXPECT_EQ(fixtures::SavedBytes(FourConstraints()), kFourConstraints);
}

TEST(ConstraintDefsStreamTest, GoldenBytesLoadBackAsTheirKinds) {
  TVSXConstraintDefs defs;
  fixtures::LoadBytes(defs, kFourConstraints);
  ASSERT_EQ(defs.GetCount(), 4);
  auto* notNull = dynamic_cast<TVSXConstraintDefNotNull*>(&defs.GetConstraintDef(0));
  ASSERT_NE(notNull, nullptr);
  EXPECT_EQ(notNull->ObjectRef(), (TVSXObjectRef{"A", 3}));
  EXPECT_EQ(notNull->TableRef(), (TVSXObjectRef{"T", 0}));
  auto* check = dynamic_cast<TVSXConstraintDefCheck*>(&defs.GetConstraintDef(1));
  ASSERT_NE(check, nullptr);
  EXPECT_EQ(check->MinValue().GetAsInteger(), 1);
  EXPECT_EQ(check->MaxValue().GetAsInteger(), 10);
  // A primary key definition is also a TVSXConstraintDefUnique, so this cast alone would accept
  // either kind. The ConstraintType check below tells them apart.
  auto* unique = dynamic_cast<TVSXConstraintDefUnique*>(&defs.GetConstraintDef(2));
  ASSERT_NE(unique, nullptr);
  EXPECT_EQ(unique->ConstraintType(), ctUnique);
  EXPECT_EQ(unique->Columns(), (std::vector<TVSXObjectRef>{{"C", 5}, {"D", 6}}));
  auto* primary = dynamic_cast<TVSXConstraintDefPrimary*>(&defs.GetConstraintDef(3));
  ASSERT_NE(primary, nullptr);
  EXPECT_EQ(primary->ConstraintType(), ctPrimaryKey);
  EXPECT_EQ(primary->FirstRef(), (TVSXObjectRef{"F", -7}));
  // Saving the loaded set again covers the members not compared one by one above, such as names
  // and object IDs.
  EXPECT_EQ(fixtures::SavedBytes(defs), kFourConstraints);
}

TEST(ConstraintDefsStreamTest, AFormCutAtEveryByteFailsWithAReadError) {
  // Runs from an empty stream to one byte short of the full form. Each cut must raise, so no
  // shortened form can load as a smaller but valid set.
  for (std::size_t cut = 0; cut < kFourConstraints.size(); ++cut) {
    TVSXConstraintDefs defs;
    const auto raised = RaisedBy(
        [&] { fixtures::LoadBytes(defs, Bytes(kFourConstraints.begin(), kFourConstraints.begin() + cut)); });
    ASSERT_NE(raised.code, 0) << "cut at " << cut;
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix
    // and leaves the rest of the message open.
    EXPECT_EQ(raised.message.rfind("Cannot read from stream", 0), 0u) << raised.message;
  }
}

// A stream that takes the first Capacity bytes and then writes nothing.
class FullStream : public TVSXMemoryStream {
 public:
  explicit FullStream(std::int64_t capacity) : m_capacity(capacity) {}
  // Passes on only what still fits and returns the shorter count, which is how the writer notices
  // the failure. With capacity 10 and position 8, a write of 4 bytes stores 2. The lower limit of
  // 0 keeps the count from going negative once the position is past the capacity.
  std::int32_t Write(const void* buffer, std::int32_t count) override {
    const std::int64_t room = std::max<std::int64_t>(0, m_capacity - Position());
    return TVSXMemoryStream::Write(buffer, static_cast<std::int32_t>(std::min<std::int64_t>(count, room)));
  }

 private:
  std::int64_t m_capacity;
};

// Each item of a key constraint's form has its own write code, so a failed
// write tells which item it was.
TEST(ConstraintDefsStreamTest, EveryItemOfAKeyConstraintFailsToWriteWithItsOwnCode) {
  TVSXConstraintDefs defs;
  TVSXConstraintDefUnique& unique = defs.AddUnique();
  unique.SetName("U");
  unique.ObjectRef() = {"I", 9};
  unique.Columns() = {{"C", 5}};
  // A complete save gives the form's length, so the loop below stops the stream at every possible
  // byte.
  const std::int64_t size = static_cast<std::int64_t>(fixtures::SavedBytes(defs).size());
  std::vector<int> codes;  // one per item, in form order
  for (std::int64_t capacity = 0; capacity < size; ++capacity) {
    FullStream stream(capacity);
    const int code = testutil::NativeErrorOf([&] { defs.SaveToStream(stream); });
    ASSERT_NE(code, 0) << "capacity " << capacity;
    // An item of several bytes fails at several capacities with the same code, so repeats in a row
    // are kept once, which leaves one code per item.
    if (codes.empty() || codes.back() != code) codes.push_back(code);
  }
  // A code that came back later for another item would be in the list twice but in the set once,
  // and the sizes would differ.
  EXPECT_EQ(std::set<int>(codes.begin(), codes.end()).size(), codes.size());
  const auto start = std::find(codes.begin(), codes.end(), 30313);  // after the count, type and header
  // Thirteen codes for thirteen items: three reference IDs, a count and a text for each of the
  // three names, the column count, then the column's ID, name count and name. They follow the
  // form, not numeric order. If 30313 never occurred, the left side would be empty and the
  // comparison would fail.
  EXPECT_EQ(std::vector<int>(start, codes.end()), (std::vector<int>{30313, 30314, 30328, 30315, 30316, 30317, 30318, 30323, 30324, 30319,
                                       30320, 30321, 30322}));
}

TEST(ConstraintDefsStreamTest, ReferenceNamesKeepTheirLengthLimits) {
  // The one-byte count is the length plus one, so 254 characters give 255, the largest that fits,
  // and 255 would need 256. Key constraints have a four-byte count, and there the length byte sets
  // the limit at 255.
  const std::string name254(254, 'n');
  const std::string name255(255, 'm');
  TVSXConstraintDefs defs;
  defs.AddNotNull().ObjectRef().Name = name254;
  defs.AddCheck().TableRef().Name = name254;
  defs.AddUnique().FirstRef().Name = name255;
  TVSXConstraintDefs loaded;
  fixtures::LoadBytes(loaded, fixtures::SavedBytes(defs));
  EXPECT_EQ(loaded.GetConstraintDef(0).ObjectRef().Name, name254);
  EXPECT_EQ(loaded.GetConstraintDef(1).TableRef().Name, name254);
  EXPECT_EQ(loaded.GetConstraintDef(2).FirstRef().Name, name255);

  // 255 characters have no one-byte count: refused before anything is written.
  for (bool check : {false, true}) {
    TVSXConstraintDefs tooLong;
    // The two branches have different types, so one is cast to the base class to give the
    // conditional a common type.
    TVSXConstraintDef& def = check ? static_cast<TVSXConstraintDef&>(tooLong.AddCheck()) : tooLong.AddNotNull();
    def.ObjectRef().Name = name255;
    TVSXMemoryStream stream;
    def.SetName("X");
    const auto raised = RaisedBy([&] { def.SaveToStream(stream); });
    EXPECT_EQ(raised.code, check ? 10225 : 10247);
    EXPECT_EQ(raised.message.rfind("Constraint reference name too long: 255 characters", 0), 0u);
    // An empty stream proves that the length is checked before the first write, so a refusal
    // leaves no half-written constraint behind.
    EXPECT_EQ(stream.Size(), 0);
  }
}

TEST(ConstraintDefsStreamTest, DamagedFormsRaiseTheirReadCodes) {
  struct Case {
    const char* what;
    Bytes bytes;
    int code;
  };
  // A valid start up to the three reference IDs, for type 3 and then type 2. The cases add their
  // damage after it, so the error comes from the names or columns.
  const Bytes notNullHead = FormBuilder().I32(1).U8(3).Header("N", 1).I32(0).I32(0).I32(0).bytes();
  const Bytes uniqueHead = FormBuilder().I32(1).U8(2).Header("U", 1).I32(0).I32(0).I32(0).bytes();
  // Each form is wrong in one place. A count of 2 leaves room for one character, so a length byte
  // of 5 contradicts it. The name count of 257 is followed by 300 bytes, so the limit refuses it
  // and not the end of the stream. The 1000 columns have no bytes behind them.
  const std::vector<Case> cases{
      {"unknown type 1", FormBuilder().I32(1).U8(1).Header("X", 1).I32(0).I32(0).I32(0).U8(0).U8(0).U8(0).bytes(),
       30316},
      {"length byte beyond the count", FormBuilder().Raw(notNullHead).U8(2).U8(5).Text("a").U8(0).U8(0).bytes(),
       10253},
      {"unique name count above 256", FormBuilder().Raw(uniqueHead).I32(257).Raw(Bytes(300)).bytes(), 30305},
      {"unique negative name count", FormBuilder().Raw(uniqueHead).I32(-1).Raw(Bytes(8)).bytes(), 30305},
      {"unique column count beyond the stream",
       FormBuilder().Raw(uniqueHead).I32(1).U8(0).I32(1).U8(0).I32(1).U8(0).I32(1000).bytes(), 30309},
  };
  for (const Case& c : cases) {
    TVSXConstraintDefs defs;
    const auto raised = RaisedBy([&] { fixtures::LoadBytes(defs, c.bytes); });
    EXPECT_EQ(raised.code, c.code) << c.what << ": " << raised.message;
  }
  TVSXConstraintDefs defs;
  // The message must name the type byte that was read, here 5.
  EXPECT_EQ(RaisedBy([&] { fixtures::LoadBytes(defs, FormBuilder().I32(1).U8(5).Raw(Bytes(30)).bytes()); }).message,
            "Unknown Constraint Type: '5' - Native error: 30316");
}

TEST(ConstraintDefsTest, AssignCopiesKindsRefsAndBounds) {
  const TVSXConstraintDefs source = FourConstraints();
  TVSXConstraintDefs copy;
  // Gives the target a constraint of its own first: Assign must replace it, so the count is 4 and
  // not 5.
  copy.AddNotNull();
  copy.Assign(source);
  ASSERT_EQ(copy.GetCount(), 4);
  EXPECT_EQ(fixtures::SavedBytes(copy), kFourConstraints);
  auto& check = dynamic_cast<TVSXConstraintDefCheck&>(copy.GetConstraintDef(1));
  // Different addresses show that the copy has its own bound. With shared storage, changing one
  // definition would change the other.
  EXPECT_NE(check.MinValue().Data(), dynamic_cast<const TVSXConstraintDefCheck&>(source.GetConstraintDef(1)).MinValue().Data());
}

// A reopened cursor keeps its copy of a constraint when HoldsSameAs says
// the table's holds the same: a member it misses would show a stale
// definition. Each case changes one thing Assign copies, in each kind.
TEST(ConstraintDefsTest, HoldsSameAsSeesEveryMemberAssignCopies) {
  struct Case {
    const char* what;
    std::int32_t position;  // in FourConstraints
    // A plain function pointer is enough because the lambdas capture nothing. Each one downcasts
    // without a check, so its position must point to a constraint of the kind it casts to.
    void (*change)(TVSXConstraintDef&);
  };
  const Case cases[] = {
      {"name", 0, [](TVSXConstraintDef& c) { c.SetName("NX"); }},
      {"name's letter case", 0, [](TVSXConstraintDef& c) { c.SetName("nn"); }},
      {"object id", 0, [](TVSXConstraintDef& c) { c.SetObjectID(30); }},
      {"first reference", 0, [](TVSXConstraintDef& c) { c.FirstRef() = {"G", 1}; }},
      {"table reference", 0, [](TVSXConstraintDef& c) { c.TableRef() = {"U", 0}; }},
      {"object reference's id", 0, [](TVSXConstraintDef& c) { c.ObjectRef().ID = 5; }},
      {"object reference's name", 0, [](TVSXConstraintDef& c) { c.ObjectRef().Name = "Z"; }},
      {"a check's bound", 1,
       [](TVSXConstraintDef& c) { static_cast<TVSXConstraintDefCheck&>(c).MinValue().SetAsInteger(2); }},
      {"a unique key's column", 2,
       [](TVSXConstraintDef& c) { static_cast<TVSXConstraintDefUnique&>(c).Columns()[1].ID = 7; }},
      {"a unique key's columns", 2,
       [](TVSXConstraintDef& c) { static_cast<TVSXConstraintDefUnique&>(c).Columns().pop_back(); }},
      {"a primary key's column", 3,
       [](TVSXConstraintDef& c) { static_cast<TVSXConstraintDefUnique&>(c).Columns()[0].Name = "K"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Built anew for each case, so one change never carries over into the next.
    TVSXConstraintDefs table = FourConstraints();
    TVSXConstraintDefs copy;
    copy.Assign(table);
    TVSXConstraintDef& theirs = table.GetConstraintDef(c.position);
    TVSXConstraintDef& mine = copy.GetConstraintDef(c.position);
    // A check's bounds are not compared: only NULL ones count as the same.
    const bool comparable = theirs.ConstraintType() != ctCheck;
    EXPECT_EQ(mine.HoldsSameAs(theirs), comparable);
    c.change(theirs);
    EXPECT_FALSE(mine.HoldsSameAs(theirs));
    // Asked from both sides, because a comparison that looks only at its own members could give
    // different answers in each direction.
    EXPECT_FALSE(theirs.HoldsSameAs(mine));
    // Assigning the single definition must remove the difference again, which shows that Assign
    // copies the member that was changed.
    mine.Assign(theirs);
    EXPECT_EQ(mine.HoldsSameAs(theirs), comparable);
  }
  // Another kind never holds the same, whatever its members.
  TVSXConstraintDefs defs;
  // The references are used after further constraints are added, so the collection must not move
  // its definitions when it grows.
  TVSXConstraintDefUnique& unique = defs.AddUnique();
  TVSXConstraintDefPrimary& primary = defs.AddPrimaryKey();
  TVSXConstraintDefNotNull& notNull = defs.AddNotNull();
  TVSXConstraintDefCheck& check = defs.AddCheck();
  // Neither check has had its bounds set, so they are NULL on both sides and the two count as the
  // same.
  EXPECT_TRUE(check.HoldsSameAs(defs.AddCheck()));
  // Both are empty and a primary key is a kind of unique definition, so only the constraint type
  // separates them. That is why both directions are asked.
  EXPECT_FALSE(unique.HoldsSameAs(primary));
  EXPECT_FALSE(primary.HoldsSameAs(unique));
  EXPECT_FALSE(notNull.HoldsSameAs(check));
  // A member added to a kind needs a case here and a comparison in its
  // HoldsSameAs.
  EXPECT_EQ(sizeof(TVSXConstraintDef), 168u) << "update HoldsSameAs and this test";
  // These sizes belong to one compiler and standard library layout, so building with another can
  // trip them without a new member.
  EXPECT_EQ(sizeof(TVSXConstraintDefCheck), 296u) << "update HoldsSameAs and this test";
  EXPECT_EQ(sizeof(TVSXConstraintDefUnique), 192u) << "update HoldsSameAs and this test";
}

TEST(ConstraintDefsTest, IndexesGiveTheirKeyConstraints) {
  TVSXConstraintDefs defs;
  TVSXIndexDef index;
  index.SetName("PK");
  index.SetObjectID(31);
  index.SetColumnCount(1);
  index.GetColumn(0).FieldName = "ID";
  index.SetPrimary(true);
  // Both flags are set, and primary wins: the index gives one primary key constraint and no unique
  // one.
  index.SetUnique(true);
  TVSXConstraintDef* pk = CreateConstraintFromIndexDef(index, defs);
  ASSERT_NE(pk, nullptr);
  EXPECT_EQ(pk->ConstraintType(), ctPrimaryKey);
  EXPECT_EQ(pk->Name(), "C_PK$ID");
  EXPECT_EQ(pk->ObjectRef(), (TVSXObjectRef{"PK", 31}));
  // Only the field's name was set on the index column, so the column reference carries the ID 0.
  EXPECT_EQ(dynamic_cast<TVSXConstraintDefUnique*>(pk)->Columns(), (std::vector<TVSXObjectRef>{{"ID", 0}}));

  index.SetPrimary(false);
  index.SetColumnCount(2);
  index.GetColumn(0).FieldName = "A";
  // Long enough to force a cut: "C_Unique$A$" has 11 characters, which with 300 more makes 311,
  // and the name keeps the first 255, so 244 of the B's remain.
  index.GetColumn(1).FieldName = std::string(300, 'B');
  TVSXConstraintDef* unique = CreateConstraintFromIndexDef(index, defs);
  ASSERT_NE(unique, nullptr);
  EXPECT_EQ(unique->ConstraintType(), ctUnique);
  EXPECT_EQ(unique->Name(), ("C_Unique$A$" + std::string(300, 'B')).substr(0, 255));

  // An index that is neither primary nor unique gives a null pointer and adds nothing. The count
  // of 2 comes from the two earlier calls, which placed their results in defs.
  index.SetUnique(false);
  EXPECT_EQ(CreateConstraintFromIndexDef(index, defs), nullptr);
  EXPECT_EQ(defs.GetCount(), 2);
}

}  // namespace
}  // namespace vsx
