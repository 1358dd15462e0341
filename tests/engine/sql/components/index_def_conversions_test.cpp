// Indexes converted between the dataset's, the advanced and the engine's
// definitions: columns, directions, case options and indexed lengths, the
// errors of a bad definition, and round trips through the stored form.
#include "engine/sql/components/index_def_conversions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/storage/base/memory_stream.h"
#include "platform/exception.h"
#include "tests/support/engine_error_util.h"

namespace vsx {
namespace {

using testutil::RaisedBy;

// GoogleTest builds a new fixture object for each test, so adv, engine and the four string fields
// start afresh every time. Within one test they are shared: Convert writes adv and converts it
// into engine, and the vector helpers read one property of every column, in column order, so that
// a single comparison covers the whole index.
class IndexDefConversions : public ::testing::Test {
 protected:
  IndexDefConversions() {
    for (const char* name : {"ID", "A", "B", "C"}) fieldDefs.Add(name, platform::ftString, 30);
  }

  // Returns the member engine itself, so a reference kept from an earlier call shows the result of
  // the latest one. Every argument left out is reset to its default in adv, but adv.Temporary is
  // not touched and has to be set by the test beforehand.
  TVSXIndexDef& Convert(const std::string& fields, const std::string& descFields = "",
                        platform::TIndexOptions options = 0, const std::string& caseInsFields = "",
                        const std::string& sizes = "") {
    adv.Name = "I";
    adv.Fields = fields;
    adv.DescFields = descFields;
    adv.CaseInsFields = caseInsFields;
    adv.Options = options;
    adv.MaxIndexedSizes = sizes;
    AdvIndexDefToEngineIndexDef(adv, engine, fieldDefs);
    return engine;
  }

  static std::vector<bool> Descending(const TVSXIndexDef& def) {
    std::vector<bool> result;
    for (std::int32_t i = 0; i < def.GetColumnCount(); ++i) result.push_back(def.GetColumn(i).Descending);
    return result;
  }
  static std::vector<bool> CaseInsensitive(const TVSXIndexDef& def) {
    std::vector<bool> result;
    for (std::int32_t i = 0; i < def.GetColumnCount(); ++i)
      result.push_back(def.GetColumn(i).CaseInsensitive);
    return result;
  }
  static std::vector<std::int32_t> Lengths(const TVSXIndexDef& def) {
    std::vector<std::int32_t> result;
    for (std::int32_t i = 0; i < def.GetColumnCount(); ++i) result.push_back(def.GetColumn(i).MaxIndexedSize);
    return result;
  }

  platform::TFieldDefs fieldDefs{nullptr};
  TVSXAdvIndexDef adv;
  TVSXIndexDef engine;
};

// The first conversion also separates the names by a comma, where the later ones use semicolons.
TEST_F(IndexDefConversions, ListedDescendingFieldsWinOverTheOption) {
  const TVSXIndexDef& def = Convert("A,B", "B");
  ASSERT_EQ(def.GetColumnCount(), 2);
  EXPECT_EQ(def.GetColumn(0).FieldName, "A");
  EXPECT_EQ(def.GetColumn(1).FieldName, "B");
  EXPECT_EQ(Descending(def), (std::vector<bool>{false, true}));
  // The checks through def have to stand above this line, because Convert now overwrites the
  // object def refers to.
  EXPECT_EQ(Descending(Convert("A;B", "", platform::ixDescending)), (std::vector<bool>{true, true}));
  // Once a list of descending fields is given, the option no longer reaches the columns outside
  // it: A stays ascending although ixDescending is set.
  EXPECT_EQ(Descending(Convert("A;B", "b", platform::ixDescending)), (std::vector<bool>{false, true}))
      << "names are compared ignoring case";
}

// The list "a,C" marks the first and third of A, B and C, in spite of the lower case and the
// comma. Without a list the option decides for every column, and without either the columns stay
// case-sensitive.
TEST_F(IndexDefConversions, ListedCaseInsensitiveFieldsWinOverTheOption) {
  EXPECT_EQ(CaseInsensitive(Convert("A;B;C", "", 0, "a,C")), (std::vector<bool>{true, false, true}));
  EXPECT_EQ(CaseInsensitive(Convert("A;B", "", platform::ixCaseInsensitive)),
            (std::vector<bool>{true, true}));
  EXPECT_EQ(CaseInsensitive(Convert("A;B")), (std::vector<bool>{false, false}));
}

// Lengths are matched to columns by position. A list that is too short, such as "10" for A and B,
// leaves the remaining columns at 20.
TEST_F(IndexDefConversions, IndexedLengthsDefaultTo20) {
  EXPECT_EQ(Lengths(Convert("A;B", "", 0, "", "10")), (std::vector<std::int32_t>{10, 20}));
  EXPECT_EQ(Lengths(Convert("A;B;C", "", 0, "", "10;;30")), (std::vector<std::int32_t>{10, 20, 30}))
      << "an empty entry keeps the later lengths on their columns";
  // Blanks around a number are ignored, so " 5 , 7 " gives 5 and 7.
  EXPECT_EQ(Lengths(Convert("A;B", "", 0, "", " 5 , 7 ")), (std::vector<std::int32_t>{5, 7}));
  // A written 0 is a value of its own and is not replaced by the default, unlike an empty entry.
  EXPECT_EQ(Lengths(Convert("A", "", 0, "", "0")), (std::vector<std::int32_t>{0}));
}

TEST_F(IndexDefConversions, OptionsGiveTheFlags) {
  // The temporary flag travels in a member of its own and not in Options, so it is set before
  // Convert, which leaves it alone.
  adv.Temporary = true;
  const TVSXIndexDef& def = Convert("ID", "", platform::ixPrimary | platform::ixUnique);
  EXPECT_TRUE(def.Primary());
  EXPECT_TRUE(def.Unique());
  EXPECT_TRUE(def.Temporary());
  adv.Temporary = false;
  // Converting into the same target again must also take back flags set earlier: Primary and
  // Temporary were true a moment ago and have to be false now.
  Convert("ID", "", platform::ixUnique);
  EXPECT_FALSE(engine.Primary());
  EXPECT_TRUE(engine.Unique());
  EXPECT_FALSE(engine.Temporary());
}

// Three different codes are told apart: 20048 for an empty index name, 20049 for an empty field
// list, and 20050 for a list with an unknown or empty name in it.
TEST_F(IndexDefConversions, ABadDefinitionIsRefusedAndLeavesTheTargetAlone) {
  // Leaves a good index "I" with two columns in engine, against which the end of the test measures
  // that the failed calls changed nothing.
  Convert("A;B");
  adv.Name = "";
  auto raised = RaisedBy([&] { AdvIndexDefToEngineIndexDef(adv, engine, fieldDefs); });
  EXPECT_EQ(raised.code, 20048);
  EXPECT_EQ(raised.message, "Invalid index name '' - Native error: 20048");

  // The name has to be valid again, or the empty name would be a second reason for an error
  // besides the empty field list.
  adv.Name = "J";
  adv.Fields = "";
  raised = RaisedBy([&] { AdvIndexDefToEngineIndexDef(adv, engine, fieldDefs); });
  EXPECT_EQ(raised.code, 20049);
  EXPECT_EQ(raised.message, "Cannot find index field '' - Native error: 20049");

  // The entry " ; " holds no name at all but does hold a separator, so it is reported as a bad
  // name (20050) and not as an empty list (20049).
  for (const char* fields : {"A;Missing", "A;;B", " ; "}) {
    adv.Fields = fields;
    raised = RaisedBy([&] { AdvIndexDefToEngineIndexDef(adv, engine, fieldDefs); });
    EXPECT_EQ(raised.code, 20050) << fields;
  }
  adv.Fields = "A;Missing";
  EXPECT_EQ(RaisedBy([&] { AdvIndexDefToEngineIndexDef(adv, engine, fieldDefs); }).message,
            "Cannot find index field 'Missing' - Native error: 20050");

  // The fields are valid again and the first length is a number, so the error comes from the
  // second entry, "x".
  adv.Fields = "A;B";
  adv.MaxIndexedSizes = "10;x";
  EXPECT_THROW(AdvIndexDefToEngineIndexDef(adv, engine, fieldDefs), platform::EConvertError);

  // adv has carried the name "J" since the second failure, so "I" here shows that not even the
  // name was copied before an error.
  EXPECT_EQ(engine.Name(), "I") << "the last good conversion stands";
  EXPECT_EQ(engine.GetColumnCount(), 2);
}

// The fixture declares ID and B in upper case, and "id;b" still finds both.
TEST_F(IndexDefConversions, FieldsAreLookedUpUpperCased) {
  const TVSXIndexDef& def = Convert("id;b");
  ASSERT_EQ(def.GetColumnCount(), 2);
  EXPECT_EQ(def.GetColumn(0).FieldName, "id") << "the column keeps the name as given";
}

// Goes from the engine's list to the advanced one, back to the engine's, through a stream and into
// a fresh list, which is then compared with the one built by hand at the start.
TEST_F(IndexDefConversions, EngineDefinitionsComeBackAsListsAndRoundTrip) {
  TVSXIndexDefs indexes;
  TVSXIndexDef& def = indexes.AddCreated();
  def.SetName("ByAB");
  def.SetUnique(true);
  def.SetColumnCount(3);
  // The values are the field name, descending, case-insensitive and the indexed length. The three
  // columns differ in their flags, so a mix-up of the two lists would show.
  def.GetColumn(0) = TVSXIndexColumn{"A", false, true, 10};
  def.GetColumn(1) = TVSXIndexColumn{"B", true, false, 20};
  def.GetColumn(2) = TVSXIndexColumn{"C", true, true, 0};
  TVSXIndexDef& primary = indexes.AddCreated();
  primary.SetName("PK");
  primary.SetPrimary(true);
  primary.SetColumnCount(1);
  primary.GetColumn(0) = TVSXIndexColumn{"ID", false, false, 20};

  TVSXAdvIndexDefs advs;
  EngineIndexDefsToAdvIndexDefs(indexes, advs);
  ASSERT_EQ(advs.Count(), 2);
  EXPECT_EQ(advs[0].Name, "ByAB");
  EXPECT_EQ(advs[0].Fields, "A;B;C");
  EXPECT_EQ(advs[0].DescFields, "B;C");
  EXPECT_EQ(advs[0].CaseInsFields, "A;C");
  EXPECT_EQ(advs[0].MaxIndexedSizes, "10;20;0");
  // Direction and case travel in the lists alone: two columns descend, yet the options hold
  // nothing but ixUnique.
  EXPECT_EQ(advs[0].Options, platform::ixUnique);
  EXPECT_EQ(advs[1].Options, platform::ixPrimary);
  EXPECT_EQ(advs[1].DescFields, "");

  // Through the stored form of the engine's list and back again.
  TVSXIndexDefs back;
  AdvIndexDefsToEngineIndexDefs(advs, back, fieldDefs);
  TVSXMemoryStream stream;
  back.SaveToStream(stream);
  // Saving leaves the stream positioned behind the written data, so it is rewound before loading.
  stream.Seek(0, platform::TStream::kFromBeginning);
  TVSXIndexDefs loaded;
  loaded.LoadFromStream(stream);
  ASSERT_EQ(loaded.GetCount(), 2);
  for (std::int32_t i = 0; i < 2; ++i) {
    const TVSXIndexDef& want = indexes.GetIndexDef(i);
    const TVSXIndexDef& got = loaded.GetIndexDef(i);
    EXPECT_EQ(got.Name(), want.Name());
    EXPECT_EQ(got.Unique(), want.Unique());
    EXPECT_EQ(got.Primary(), want.Primary());
    ASSERT_EQ(got.GetColumnCount(), want.GetColumnCount());
    for (std::int32_t k = 0; k < want.GetColumnCount(); ++k) EXPECT_EQ(got.GetColumn(k), want.GetColumn(k));
  }
}

// The target starts with an index "Old"; a count of 1 afterwards means it was removed and not
// merely added to.
TEST_F(IndexDefConversions, TheListConversionClearsItsTarget) {
  TVSXAdvIndexDefs advs;
  TVSXAdvIndexDef& a = advs.AddIndexDef();
  a.Name = "IA";
  a.Fields = "A";
  TVSXIndexDefs indexes;
  indexes.AddCreated().SetName("Old");
  AdvIndexDefsToEngineIndexDefs(advs, indexes, fieldDefs);
  ASSERT_EQ(indexes.GetCount(), 1);
  EXPECT_EQ(indexes.GetIndexDef(0).Name(), "IA");
}

TEST_F(IndexDefConversions, TheDataSetFormKeepsNamesFieldsAndOptions) {
  TVSXAdvIndexDefs advs;
  TVSXAdvIndexDef& def = advs.AddIndexDef();
  def.Name = "ByAB";
  def.Fields = "A;B";
  def.DescFields = "B";
  def.CaseInsFields = "A";
  def.Options = platform::ixUnique | platform::ixCaseInsensitive;
  def.MaxIndexedSizes = "5;6";
  def.Temporary = true;

  platform::TIndexDefs indexDefs(nullptr);
  // This entry must be gone after the conversion, which the count of 1 checks.
  indexDefs.Add("Old", "C", 0);
  AdvIndexDefsToIndexDefs(advs, indexDefs);
  ASSERT_EQ(indexDefs.Count(), 1);
  EXPECT_EQ(indexDefs[0]->Name, "ByAB");
  EXPECT_EQ(indexDefs[0]->Fields, "A;B");
  EXPECT_EQ(indexDefs[0]->DescFields, "B");
  EXPECT_EQ(indexDefs[0]->CaseInsFields, "A");
  EXPECT_EQ(indexDefs[0]->Options, platform::ixUnique | platform::ixCaseInsensitive);

  TVSXAdvIndexDefs back;
  IndexDefsToAdvIndexDefs(indexDefs, back);
  ASSERT_EQ(back.Count(), 1);
  EXPECT_EQ(back[0].Name, "ByAB");
  EXPECT_EQ(back[0].Fields, "A;B");
  EXPECT_EQ(back[0].DescFields, "B");
  EXPECT_EQ(back[0].CaseInsFields, "A");
  EXPECT_EQ(back[0].Options, platform::ixUnique | platform::ixCaseInsensitive);
  EXPECT_EQ(back[0].MaxIndexedSizes, "") << "the dataset's form has no lengths";
  EXPECT_FALSE(back[0].Temporary);
}

// The result depends on where an empty entry stands: "A;" gives just A, while ";A" gives an empty
// name and then A. Blanks, tabs and line ends around a name are cut off.
TEST(SplitFieldNames, CommasSeparateLikeSemicolonsAndInnerEmptyEntriesStay) {
  const struct {
    const char* text;
    std::vector<std::string> names;
  } cases[] = {
      {"", {}},
      {"A", {"A"}},
      {"A,B", {"A", "B"}},
      {"A;B,C", {"A", "B", "C"}},
      {" A ; B ", {"A", "B"}},
      {"A;", {"A"}},
      {";A", {"", "A"}},
      {"A;;B", {"A", "", "B"}},
      {"\tA\n", {"A"}},
  };
  for (const auto& c : cases) {
    // The list starts with an entry to show that names are appended and earlier content survives,
    // even for an empty text.
    std::vector<std::string> list{"kept"};
    SplitFieldNames(list, c.text);
    std::vector<std::string> expected{"kept"};
    expected.insert(expected.end(), c.names.begin(), c.names.end());
    EXPECT_EQ(list, expected) << '"' << c.text << '"';
  }
}

TEST(CreateConstraintFromIndexDef, APrimaryIndexOnIDGivesC_PK_ID) {
  TVSXIndexDef primary;
  primary.SetName("PK");
  primary.SetPrimary(true);
  // The column must exist before GetColumn(0) can be written through.
  primary.SetColumnCount(1);
  primary.GetColumn(0).FieldName = "ID";
  TVSXConstraintDefs constraints;
  TVSXConstraintDef* made = CreateConstraintFromIndexDef(primary, constraints);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->ConstraintType(), ctPrimaryKey);
  EXPECT_EQ(made->Name(), "C_PK$ID");
}

}  // namespace
}  // namespace vsx
