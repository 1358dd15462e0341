/*
 * Checks index definitions and the list that holds them: columns built from parallel lists of
 * names, directions and options, copying and comparing definitions, choosing an index for given
 * fields, and the stored byte form. AddIndex fills the lists for the search and stream tests.
 * ThreeIndexes and kTwoStoredIndexes belong together, one being the list in memory and the other
 * its expected bytes, and the loading, truncation and damage tests work on those same bytes. A
 * change to the stored layout therefore also moves the offsets written into these tests.
 */
#include "engine/storage/table/index_defs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/storage/base/sql_types.h"
#include "tests/engine/storage/table/definition_fixtures.h"
#include "engine/storage/table/field_defs.h"
#include "tests/support/engine_error_util.h"

namespace vsx {
namespace {

using fixtures::Bytes;
using fixtures::Hex;
using testutil::RaisedBy;
using Names = std::vector<std::string>;

// Returns a reference to the definition inside the list, so a caller sets further attributes
// through it after the call. The three name lists must have equal lengths, because
// SetColumnsFromLists raises an error otherwise.
TVSXIndexDef& AddIndex(TVSXIndexDefs& defs, std::string_view name, std::int32_t id, const Names& fields,
                       const Names& directions, const Names& options) {
  TVSXIndexDef& index = defs.AddCreated();
  index.SetName(name);
  index.SetObjectID(id);
  index.SetColumnsFromLists(fields, directions, options);
  return index;
}

TEST(IndexDefTest, ColumnsFromListsTakeOnlyTheExactKeywords) {
  TVSXIndexDef index;
  // Column B passes the near misses: lower-case "desc" leaves it ascending, and "CASE" leaves it
  // case-sensitive just as the empty option does for C. The 20 in the expected columns is the
  // indexed size a column gets when the lists say nothing about it.
  index.SetColumnsFromLists(Names{"A", "B", "C"}, Names{"DESC", "desc", "ASC"}, Names{"NO_CASE", "CASE", ""});
  ASSERT_EQ(index.GetColumnCount(), 3);
  EXPECT_EQ(index.GetColumn(0), (TVSXIndexColumn{"A", true, true, 20}));
  EXPECT_EQ(index.GetColumn(1), (TVSXIndexColumn{"B", false, false, 20}));
  EXPECT_EQ(index.GetColumn(2), (TVSXIndexColumn{"C", false, false, 20}));
  // Lowering the count drops columns from the end, so A stays and index 1 is out of range
  // afterwards.
  index.SetColumnCount(1);
  EXPECT_EQ(index.GetColumnCount(), 1);
  EXPECT_THROW(index.GetColumn(1), std::out_of_range);
}

TEST(IndexDefTest, ListsOfDifferentLengthsAreRefused) {
  TVSXIndexDef index;
  // The error text gives the number of fields as L1 and of directions as L2. The options list has
  // its own code, 10279, which the last check reaches by making the directions match and leaving
  // the options empty.
  const auto directions = RaisedBy([&] { index.SetColumnsFromLists(Names{"A", "B"}, Names{"ASC"}, Names{"", ""}); });
  EXPECT_EQ(directions.code, 10278);
  EXPECT_EQ(directions.message, "Error - different list lengths. L1 = 2, L2 = 1 - Native error: 10278");
  EXPECT_EQ(RaisedBy([&] { index.SetColumnsFromLists(Names{"A"}, Names{"ASC"}, Names{}); }).code, 10279);
}

TEST(IndexDefTest, AssignCopiesEveryItemAndTheColumns) {
  TVSXIndexDef source;
  source.SetName("IX");
  source.SetObjectID(3);
  source.SetUnique(true);
  source.SetRootPage(44);
  source.SetTemporary(true);
  source.SetOwnerSessionID(2);
  source.SetChangeCount(17);
  source.SetColumnsFromLists(Names{"A", "B"}, Names{"DESC", ""}, Names{"", "NO_CASE"});
  TVSXIndexDef copy;
  // The target starts with five columns, so Assign has to shrink it to the source's two instead of
  // merely overwriting the leading ones.
  copy.SetColumnCount(5);
  copy.Assign(source);
  EXPECT_EQ(copy.Name(), "IX");
  EXPECT_TRUE(copy.Unique());
  EXPECT_EQ(copy.RootPage(), 44);
  EXPECT_TRUE(copy.Temporary());
  EXPECT_EQ(copy.OwnerSessionID(), 2);
  EXPECT_EQ(copy.ChangeCount(), 17);
  ASSERT_EQ(copy.GetColumnCount(), 2);
  EXPECT_EQ(copy.GetColumn(1), source.GetColumn(1));
}

// A reopened cursor keeps its copy of an index when HoldsSameAs says the
// table's index holds the same: a member it misses would show a stale
// definition. Each case changes one thing Assign copies.
TEST(IndexDefTest, HoldsSameAsSeesEveryMemberAssignCopies) {
  struct Case {
    const char* what;
    void (*change)(TVSXIndexDef&);
  };
  // Each change must pick a value that differs from the one set up in the loop below, or the
  // definitions stay equal and the case fails. Unique, for example, goes from true to false, while
  // primary, which the loop leaves unset, goes to true.
  const Case cases[] = {
      {"name", [](TVSXIndexDef& i) { i.SetName("IY"); }},
      {"name's letter case", [](TVSXIndexDef& i) { i.SetName("ix"); }},
      {"object id", [](TVSXIndexDef& i) { i.SetObjectID(4); }},
      {"index type", [](TVSXIndexDef& i) { i.SetIndexType(1); }},
      {"unique", [](TVSXIndexDef& i) { i.SetUnique(false); }},
      {"primary", [](TVSXIndexDef& i) { i.SetPrimary(true); }},
      {"root page", [](TVSXIndexDef& i) { i.SetRootPage(45); }},
      {"temporary", [](TVSXIndexDef& i) { i.SetTemporary(false); }},
      {"owner session", [](TVSXIndexDef& i) { i.SetOwnerSessionID(3); }},
      {"change count", [](TVSXIndexDef& i) { i.SetChangeCount(18); }},
      {"a column more", [](TVSXIndexDef& i) { i.SetColumnCount(3); }},
      {"a column's field", [](TVSXIndexDef& i) { i.GetColumn(1).FieldName = "C"; }},
      {"a column's direction", [](TVSXIndexDef& i) { i.GetColumn(1).Descending = true; }},
      {"a column's case", [](TVSXIndexDef& i) { i.GetColumn(0).CaseInsensitive = true; }},
      {"a column's indexed size", [](TVSXIndexDef& i) { i.GetColumn(0).MaxIndexedSize = 8; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Built afresh for each case, so that one change cannot hide behind an earlier one.
    TVSXIndexDef table;
    table.SetName("IX");
    table.SetObjectID(3);
    table.SetUnique(true);
    table.SetRootPage(44);
    table.SetTemporary(true);
    table.SetOwnerSessionID(2);
    table.SetChangeCount(17);
    table.SetColumnsFromLists(Names{"A", "B"}, Names{"DESC", ""}, Names{"", "NO_CASE"});
    TVSXIndexDef copy;
    copy.Assign(table);
    EXPECT_TRUE(copy.HoldsSameAs(table));
    c.change(table);
    // Asked from both sides, since a comparison that walks only its own columns could miss the
    // extra one on the other side.
    EXPECT_FALSE(copy.HoldsSameAs(table));
    EXPECT_FALSE(table.HoldsSameAs(copy));
    // Copying again must make the two equal once more, which proves that Assign carries over the
    // member just changed.
    copy.Assign(table);
    EXPECT_TRUE(copy.HoldsSameAs(table));
  }
  // A member added to the definition needs a case here and a comparison
  // in HoldsSameAs.
  EXPECT_EQ(sizeof(TVSXIndexDef), 96u) << "TVSXIndexDef gained or lost a member: update HoldsSameAs and this test";
  // The expected sizes include padding and the size of the build's string type, so they hold for
  // one binary layout.
  EXPECT_EQ(sizeof(TVSXIndexColumn), 40u)
      << "TVSXIndexColumn gained or lost a member: its comparison and this test must follow";
}

// One search and its answer. The three lists run in parallel, an empty direction or option accepts
// either kind, and expected is the object id of the index found, or -1 for none.
struct FindCase {
  const char* what;
  Names fields, directions, options;
  std::int32_t session;
  std::int32_t expected;
};

TEST(IndexDefsTest, FindIndexOnFieldsTakesTheFirstServingIndex) {
  TVSXFieldDefs fields;
  // The types matter to the search as well as the names: the field definitions are handed to
  // FindIndexOnFields, and the CASE option is judged against a string column below.
  for (auto [name, type] : {std::pair{"ID", atInteger}, std::pair{"Name", atString}}) {
    TVSXFieldDef& field = fields.AddCreated();
    field.SetName(name);
    field.SetDataType(type, 20);
  }
  TVSXIndexDefs indexes;
  // The order of these calls is part of the test, because the first index in the list that serves
  // the fields wins. Three of the four lead with ID and differ in direction or case.
  AddIndex(indexes, "ByIdDesc", 10, Names{"ID"}, Names{"DESC"}, Names{""});
  AddIndex(indexes, "ByIdName", 11, Names{"ID", "Name"}, Names{"", ""}, Names{"", "NO_CASE"});
  // The one index that leads with Name belongs to session 3, so a search on Name gives 12 for
  // session 3 and -1 for session 1.
  TVSXIndexDef& temp = AddIndex(indexes, "TEMPORARY_INDEX_1", 12, Names{"Name"}, Names{""}, Names{""});
  temp.SetTemporary(true);
  temp.SetOwnerSessionID(3);
  AddIndex(indexes, "ByIdCaseless", 13, Names{"ID"}, Names{""}, Names{"NO_CASE"});

  // Searching ID with ASC passes over 10, which is descending, and stops at 11, whose first column
  // is enough although it has two. With NO_CASE both 10 and 11 fall out on their case-sensitive
  // ID, leaving 13. ID and Name with CASE gives -1, as 11 is the only index with both columns and
  // its Name ignores case.
  const std::vector<FindCase> cases{
      {"ascending skips the descending index", {"ID"}, {"ASC"}, {"CASE"}, 0, 11},
      {"any direction takes the first", {"id"}, {""}, {""}, 0, 10},
      {"two leading columns", {"ID", "NAME"}, {"ASC", "ASC"}, {"", "NO_CASE"}, 0, 11},
      {"CASE on a case-insensitive string column fails", {"ID", "Name"}, {"", ""}, {"", "CASE"}, 0, -1},
      {"CASE on a case-insensitive integer column passes", {"ID"}, {"ASC"}, {"CASE"}, 0, 11},
      {"NO_CASE needs a case-insensitive column", {"ID"}, {""}, {"NO_CASE"}, 0, 13},
      {"temporary index of another session", {"Name"}, {""}, {""}, 1, -1},
      {"temporary index of this session", {"Name"}, {""}, {""}, 3, 12},
      {"more fields than any index", {"ID", "Name", "X"}, {"", "", ""}, {"", "", ""}, 0, -1},
      {"no index on the field", {"Other"}, {""}, {""}, 0, -1},
  };
  for (const FindCase& c : cases) {
    EXPECT_EQ(indexes.FindIndexOnFields(c.fields, c.directions, c.options, c.session, fields), c.expected) << c.what;
    // Both methods must agree: HasIndexOnFields is true exactly when the search gives something
    // other than -1.
    EXPECT_EQ(indexes.HasIndexOnFields(c.fields, c.directions, c.options, c.session, fields), c.expected != -1);
  }
  // Unequal lists raise an error instead of giving -1, with separate codes for the directions and
  // the options. These differ from the codes SetColumnsFromLists raises for the same kind of
  // mismatch.
  EXPECT_EQ(RaisedBy([&] { indexes.FindIndexOnFields(Names{"A"}, Names{}, Names{""}, 0, fields); }).code, 10276);
  EXPECT_EQ(RaisedBy([&] { indexes.FindIndexOnFields(Names{"A"}, Names{""}, Names{}, 0, fields); }).code, 10277);
}

// Two stored indexes and a temporary one between them, which is not written.
TVSXIndexDefs ThreeIndexes() {
  // The temporary index sits in the middle so that skipping it shows up both in the stored count
  // and in the position of what follows.
  TVSXIndexDefs defs;
  TVSXIndexDef& pk = AddIndex(defs, "PK", 5, Names{"ID"}, Names{""}, Names{""});
  pk.SetPrimary(true);
  pk.SetUnique(true);
  pk.SetRootPage(3);
  AddIndex(defs, "TEMPORARY_INDEX_X", 6, Names{"B"}, Names{""}, Names{""}).SetTemporary(true);
  TVSXIndexDef& byName = AddIndex(defs, "ByName", 7, Names{"Last", "First"}, Names{"DESC", ""}, Names{"", "NO_CASE"});
  // Gives the stored form one size that needs more than a single byte: 300 is 2C 01 00 00, low
  // byte first. The root page of this index stays unset and is written as -1.
  byName.GetColumn(1).MaxIndexedSize = 300;
  return defs;
}

// Names carry a one-byte length, numbers are four bytes with the low byte first, and a true flag
// is FF. The first index fills offsets 4 to 30 and the second starts at 31 in a form of 76 bytes;
// the tests below depend on these positions.
const Bytes kTwoStoredIndexes = Hex(
    "02 00 00 00"                    // stored indexes
    "02 50 4B  05 00 00 00"          // "PK", id 5
    "00 FF FF"                       // type 0, unique, primary
    "01 00 00 00  03 00 00 00"       // 1 column, root page 3
    "02 49 44  00 00  14 00 00 00"   // "ID", ascending, case-sensitive, 20
    "06 42 79 4E 61 6D 65  07 00 00 00"  // "ByName", id 7
    "00 00 00"
    "02 00 00 00  FF FF FF FF"       // 2 columns, no root page
    "04 4C 61 73 74  FF 00  14 00 00 00"         // "Last" descending
    "05 46 69 72 73 74  00 FF  2C 01 00 00");    // "First" case-insensitive, 300

TEST(IndexDefsStreamTest, OnlyStoredIndexesAreWritten) {
  EXPECT_EQ(fixtures::SavedBytes(ThreeIndexes()), kTwoStoredIndexes);
}

TEST(IndexDefsStreamTest, LoadingGivesStoredIndexesWithCreationSessionState) {
  TVSXIndexDefs defs;
  // An index already in the list must be gone after loading, so the count of 2 shows that loading
  // replaces the list and does not append.
  AddIndex(defs, "Old", 1, Names{"X"}, Names{""}, Names{""});
  fixtures::LoadBytes(defs, kTwoStoredIndexes);
  ASSERT_EQ(defs.GetCount(), 2);
  const TVSXIndexDef& pk = defs.GetIndexDef(0);
  EXPECT_TRUE(pk.Primary());
  EXPECT_TRUE(pk.Unique());
  EXPECT_EQ(pk.RootPage(), 3);
  // The temporary flag, owner session and change count are not in the stored bytes, so a loaded
  // definition has to show the values of a newly created one.
  EXPECT_FALSE(pk.Temporary());
  EXPECT_EQ(pk.OwnerSessionID(), -1);
  EXPECT_EQ(pk.ChangeCount(), 0);
  const TVSXIndexDef& byName = defs.GetIndexDef(1);
  EXPECT_EQ(byName.RootPage(), -1);
  EXPECT_EQ(byName.GetColumn(0), (TVSXIndexColumn{"Last", true, false, 20}));
  EXPECT_EQ(byName.GetColumn(1), (TVSXIndexColumn{"First", false, true, 300}));
  EXPECT_EQ(defs.FindByName("byname"), &byName);
}

TEST(IndexDefsStreamTest, AFormCutAtEveryByteFailsWithAReadError) {
  // Stops one short of the full length, because the complete form loads without an error.
  for (std::size_t cut = 0; cut < kTwoStoredIndexes.size(); ++cut) {
    TVSXIndexDefs defs;
    const auto raised = RaisedBy(
        [&] { fixtures::LoadBytes(defs, Bytes(kTwoStoredIndexes.begin(), kTwoStoredIndexes.begin() + cut)); });
    ASSERT_NE(raised.code, 0) << "cut at " << cut;
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(raised.message.rfind("Cannot read from stream", 0), 0u) << raised.message;
    // From 31 bytes on, the first index is complete and may remain in the list. A second entry
    // would mean that a half-read definition was kept.
    EXPECT_LE(defs.GetCount(), cut >= 31 ? 1 : 0);
  }
}

TEST(IndexDefsStreamTest, DamagedCountsRaiseTheirReadCodes) {
  // Each entry overwrites bytes at an offset of the form: 0 is the index count, 14 the first
  // index's column count, 22 the length of its column name and 27 that column's indexed size. The
  // values 256 for the columns and 240 for the name are well formed but more than 76 bytes can
  // hold, so they must be refused by comparison with the stream.
  fixtures::ExpectDamageCodes<TVSXIndexDefs>(kTwoStoredIndexes, {
      {"index count", 0, Hex("FF FF FF 7F"), 10159},
      {"negative column count", 14, Hex("FF FF FF FF"), 10352},
      {"column count beyond the stream", 14, Hex("00 01 00 00"), 10352},
      {"name longer than the stream", 22, Hex("F0"), 10359},
      {"negative indexed size", 27, Hex("FF FF FF FF"), 20168},
  });
}

}  // namespace
}  // namespace vsx
