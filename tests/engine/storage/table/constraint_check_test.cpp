// A row against a table's constraints: every violation with its exact
// message, the cases a NULL or an update must let through, and duplicates
// told apart by a prefix index's rows.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>

#include "engine/storage/base/sql_types.h"
#include "tests/engine/storage/btree/btree_fixtures.h"
#include "tests/engine/storage/table/indexed_table_fixture.h"
#include "tests/support/engine_error_util.h"

namespace vsx::indexedtest {
namespace {

// T(ID, NAME, AGE, CODE): NAME NOT NULL, AGE between 0 and 150, a primary
// key on ID and a unique index on CODE; one row (1, "Ann", 30, "A").
class ConstraintCheckTest : public ::testing::Test {
 protected:
  // The order matters: the table is created first, both indexes are added while it is still empty,
  // and the first row goes in last, so that row already passes through every constraint and fills
  // both indexes.
  void SetUp() override {
    TVSXFieldDefs fields;
    for (auto [name, type, size] : {std::tuple{"ID", atInteger, 0}, std::tuple{"NAME", atString, 20},
                                    std::tuple{"AGE", atInteger, 0}, std::tuple{"CODE", atString, 10}}) {
      TVSXFieldDef& field = fields.AddCreated();
      field.SetName(name);
      field.SetDataType(type, size);
    }
    TVSXConstraintDefs constraints;
    // Only the field name is given. The constraint's own name, which the messages later show as
    // '$C_NotNull$T$NAME', is made when the table is created.
    constraints.AddNotNull().ObjectRef().Name = "NAME";
    TVSXConstraintDefCheck& check = constraints.AddCheck();
    check.ObjectRef().Name = "AGE";
    // Both bounds belong to the allowed range: the tests below let 0 and 150 pass and refuse -1
    // and 151.
    check.MinValue().SetAsInteger(0);
    check.MaxValue().SetAsInteger(150);
    TVSXIndexDefs indexes;
    table = kind.Create("T", fields, indexes, constraints);
    // The key constraints are not in the definitions above. Adding an index brings its constraint
    // along, named after its kind and columns, here C_PK$ID and then C_Unique$CODE. PK_T leaves
    // off the flag that makes UQ_CODE unique, yet a second ID of 1 is still refused with 30319.
    table->Table().AddIndex(*MakeIndex("PK_T", {{"ID"}}, false, true), table->Cursor());
    table->Table().AddIndex(*MakeIndex("UQ_CODE", {{"CODE"}}, true), table->Cursor());
    ann = table->Insert(Row(1, "Ann", 30, "A"));
  }

  // Builds a row without storing it. An argument of std::nullopt skips the setter, so the field
  // stays as NewRow left it, which the constraints read as NULL.
  Bytes Row(std::optional<std::int64_t> id, std::optional<std::string> name, std::optional<std::int64_t> age,
            std::optional<std::string> code) const {
    Bytes row = table->NewRow();
    if (id) table->SetInt(row, "ID", *id);
    if (name) table->SetText(row, "NAME", *name);
    if (age) table->SetInt(row, "AGE", *age);
    if (code) table->SetText(row, "CODE", *code);
    return row;
  }
  // Checks a row as an insert would, but gets a bool where Insert raises: no old row, the insert
  // flag true, an empty record ID, and false for raising errors. Nothing is written, so it can be
  // asked repeatedly about the same row.
  bool Passes(const Bytes& row) {
    return table->Constraints().CheckConstraints(table->SessionID(), row.data(), nullptr, true, {}, false);
  }

  // Declared before the table it creates: members are destroyed in reverse order, so the table
  // goes first.
  IndexedKind kind;
  std::unique_ptr<TableHandle> table;
  TVSXRecordID ann;
};

// One row and the message it must cause. An empty optional stands for NULL, and the first member
// becomes the test's name through CaseName.
struct ViolationCase {
  const char* what;
  std::optional<std::int64_t> id;
  std::optional<std::string> name;
  std::optional<std::int64_t> age;
  std::optional<std::string> code;
  const char* message;
};

// Joins the fixture with the parameter, so SetUp builds a fresh table for each case and no refused
// row can affect the next one.
class ConstraintViolationTest : public ConstraintCheckTest, public ::testing::WithParamInterface<ViolationCase> {};

TEST_P(ConstraintViolationTest, IsRaisedWithItsMessageOrAnsweredFalse) {
  const ViolationCase& c = GetParam();
  const Bytes row = Row(c.id, c.name, c.age, c.code);
  // The same row takes both paths: Insert must raise the exact message, and the check that does
  // not raise must then answer false. The count stays 1 because only Ann's row was stored.
  EXPECT_EQ(testutil::MessageOf([&] { table->Insert(row); }), c.message);
  EXPECT_FALSE(Passes(row));
  EXPECT_EQ(table->Records().RecordCount(), 1) << "a refused row is not written";
}

// Each row breaks one constraint and satisfies the others, so the message does not depend on the
// order in which they are checked. The unique duplicate, for example, has the free ID 2 and only
// repeats Ann's CODE "A". The CHECK cases sit one step outside the range, at -1 and 151.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConstraintViolationTest,
    ::testing::Values(
        ViolationCase{"primary key NULL", std::nullopt, "Bob", 20, "B",
                      "Constraint 'C_PK$ID' violated. Value in field 'ID' cannot be null - Native error: 30330"},
        ViolationCase{"primary key duplicate", 1, "Bob", 20, "B",
                      "Primary Key constraint 'C_PK$ID' violated. Duplicate found. - Native error: 30319"},
        ViolationCase{"unique duplicate", 2, "Bob", 20, "A",
                      "Constraint unique 'C_Unique$CODE' violated. Duplicate found. - Native error: 30320"},
        ViolationCase{"not null", 2, std::nullopt, 20, "B",
                      "Constraint '$C_NotNull$T$NAME' violated. Value in field 'NAME' cannot be null - Native "
                      "error: 30026"},
        ViolationCase{"check below", 2, "Bob", -1, "B",
                      "Constraint '$C_Check$T$AGE' violated. Value in field 'AGE' cannot be lower than '0' - "
                      "Native error: 30029"},
        ViolationCase{"check above", 2, "Bob", 151, "B",
                      "Constraint '$C_Check$T$AGE' violated. Value in field 'AGE' cannot be greater than '150' - "
                      "Native error: 30030"}),
    [](const auto& info) { return btreetest::CaseName(info.param.what); });

TEST_F(ConstraintCheckTest, RowsWithinEveryConstraintPass) {
  // The two ends of the range, 0 and 150, must pass, which guards against a strict comparison.
  EXPECT_TRUE(Passes(Row(2, "Bob", 0, "B")));
  EXPECT_TRUE(Passes(Row(2, "Bob", 150, "B")));
  EXPECT_TRUE(Passes(Row(2, "Bob", std::nullopt, std::nullopt)));  // CHECK lets NULL through; no other CODE is NULL
  // Passes stores nothing, so a real insert follows, to show that writing accepts a NULL AGE as
  // well.
  table->Insert(Row(2, "Bob", std::nullopt, "B"));
  EXPECT_EQ(table->Records().RecordCount(), 2);
}

TEST_F(ConstraintCheckTest, AnUpdateMayKeepItsOwnKeysButNotTakeAnothersRows) {
  const TVSXRecordID bob = table->Insert(Row(2, "Bob", 40, "B"));
  table->Update(bob, Row(2, "Robert", 41, "B"));  // same keys: its own entries are no duplicates
  EXPECT_EQ(table->GetText(table->Read(bob), "NAME"), "Robert");
  // Each refused update takes one key from Ann's row and keeps the other: first CODE "A", then ID
  // 1. The code tells which key clashed.
  EXPECT_EQ(testutil::NativeErrorOf([&] { table->Update(bob, Row(2, "Robert", 41, "A")); }), 30320);
  EXPECT_EQ(testutil::NativeErrorOf([&] { table->Update(bob, Row(1, "Robert", 41, "B")); }), 30319);
  // The refused updates must leave the stored row as it was, still with CODE "B".
  EXPECT_EQ(table->GetText(table->Read(bob), "CODE"), "B");
  // Both keys change to unused values at once, so an update may move to new keys as well as keep
  // its old ones.
  table->Update(bob, Row(3, "Robert", 41, "C"));
  EXPECT_EQ(table->GetInt(table->Read(bob), "ID"), 3);
  // Without the row before the edit, the stored row stands for it.
  const Bytes same = Row(3, "Rob", 41, "C");
  // The insert flag is false and bob names the row being edited. ID 3 and CODE "C" are found in
  // the indexes, but under bob's own record, so they are no duplicates.
  EXPECT_TRUE(table->Constraints().CheckConstraints(table->SessionID(), same.data(), nullptr, false, bob, false));
  // The same call with Ann's CODE, so the record ID excuses only the row's own entries.
  const Bytes taken = Row(3, "Rob", 41, "A");
  EXPECT_FALSE(table->Constraints().CheckConstraints(table->SessionID(), taken.data(), nullptr, false, bob, false));
}

TEST_F(ConstraintCheckTest, AMissingRowOrFieldIsAnErrorWhateverRaiseErrorsSays) {
  // The last argument asks for a bool instead of errors, but that covers violations only. A null
  // row pointer cannot be judged and raises.
  EXPECT_EQ(testutil::MessageOf([&] {
              table->Constraints().CheckConstraints(table->SessionID(), nullptr, nullptr, true, {}, false);
            }),
            "Nil pointer occured - Native error: 30033");
  // The reference keeps its name and only its ID changes, so the error shows that the field is
  // looked up by ID. The fixture is rebuilt for each test, so the altered definition stays in this
  // one.
  table->Constraints().ConstraintDefs().Get(0).ObjectRef().ID = 999;
  const Bytes row = Row(2, "Bob", 20, "B");
  EXPECT_EQ(testutil::MessageOf([&] {
              table->Constraints().CheckConstraints(table->SessionID(), row.data(), nullptr, true, {}, false);
            }),
            "Field #999 not found - Native error: 30024");
}

// A primary key is refused as NULL only when all its columns are NULL. With one of two filled it
// is compared like any other key, and NULL equals NULL: (NULL, 7) goes in once, fails the second
// time with 30319, and (NULL, 8) is a different key.
TEST(ConstraintKeysTest, APartlyNullPrimaryKeyGoesOnToTheDuplicateTest) {
  IndexedKind kind;
  auto table = kind.Create("TaskCategory", {{"ID_Task", atInteger}, {"ID_Category", atInteger}});
  table->Table().AddIndex(*MakeIndex("PK", {{"ID_Task"}, {"ID_Category"}}, false, true), table->Cursor());
  const auto row = [&](std::optional<std::int64_t> task, std::optional<std::int64_t> category) {
    Bytes r = table->NewRow();
    if (task) table->SetInt(r, "ID_Task", *task);
    if (category) table->SetInt(r, "ID_Category", *category);
    return r;
  };
  table->Insert(row(std::nullopt, 7));
  EXPECT_EQ(testutil::NativeErrorOf([&] { table->Insert(row(std::nullopt, 7)); }), 30319);
  table->Insert(row(std::nullopt, 8));
  EXPECT_EQ(testutil::MessageOf([&] { table->Insert(row(std::nullopt, std::nullopt)); }),
            "Constraint 'C_PK$ID_Task$ID_Category' violated. Value in field 'ID_Task,ID_Category' cannot be null - "
            "Native error: 30330");
}

TEST(ConstraintKeysTest, AUniqueConstraintOnAnEmptyTableFindsNoDuplicate) {
  IndexedKind kind;
  auto table = kind.Create("T", {{"CODE", atString, 10}});
  table->Table().AddIndex(*MakeIndex("UQ", {{"CODE"}}, true), table->Cursor());
  Bytes row = table->NewRow();
  table->SetText(row, "CODE", "A");
  // The same row is asked about before and after it is stored, so only the index's content can
  // turn the answer from true to false.
  EXPECT_TRUE(table->Constraints().CheckConstraints(table->SessionID(), row.data(), nullptr, true, {}, false));
  table->Insert(row);
  EXPECT_FALSE(table->Constraints().CheckConstraints(table->SessionID(), row.data(), nullptr, true, {}, false));
}

// A UNIQUE index that keeps only the first 20 characters of a VARCHAR(100)
// tells values apart by their rows once the prefixes agree.
TEST(ConstraintKeysTest, APrefixUniqueIndexComparesWholeValues) {
  IndexedKind kind;
  auto table = kind.Create("T", {{"ID", atInteger}, {"NAME", atString, 100}});
  table->Table().AddIndex(*MakeIndex("UQ_NAME", {{"NAME", false, false, 20}}, true), table->Cursor());
  // Exactly the indexed length, so every name that starts with it has the same index key, and only
  // the stored rows can tell such names apart.
  const std::string prefix(20, 'x');
  const auto row = [&](std::int64_t id, const std::string& name) {
    Bytes r = table->NewRow();
    table->SetInt(r, "ID", id);
    table->SetText(r, "NAME", name);
    return r;
  };
  table->Insert(row(1, prefix + "A"));
  table->Insert(row(2, prefix + "B"));
  table->Insert(row(3, prefix));  // ends where the prefix ends
  // One character shorter than the prefix, so its key differs from the others even within the
  // index.
  table->Insert(row(4, std::string(19, 'x')));
  EXPECT_EQ(table->Records().RecordCount(), 4);
  // Each stored value must be found again, including those whose key is shared by three entries.
  // Stopping at the first entry with an equal key would miss some of them.
  for (const std::string& taken : {prefix + "A", prefix + "B", prefix, std::string(19, 'x')})
    EXPECT_EQ(testutil::NativeErrorOf([&] { table->Insert(row(9, taken)); }), 30320) << taken;
  TVSXIndex& index = table->Indexes().GetIndex(table->Indexes().IndexDefs().FindByName("UQ_NAME")->ObjectID());
  // Asks the index directly, without the constraint. The 20 x's match three entries, but no row
  // holds the whole value ending in "C", so the key is free. The temporary row lives until the
  // call ends, so its data pointer must not be kept.
  EXPECT_TRUE(index.KeyIsFree(table->SessionID(), row(9, prefix + "C").data()));
  EXPECT_FALSE(index.KeyIsFree(table->SessionID(), row(9, prefix + "B").data()));
  // A key equal to the old one is free for the row that has it.
  EXPECT_TRUE(index.KeyIsFreeForUpdate(table->SessionID(), row(2, prefix + "B").data(), row(2, prefix + "B").data()));
  // Both names are stored, one in row 1 and one in row 2, so changing either into the other is
  // refused.
  EXPECT_FALSE(index.KeyIsFreeForUpdate(table->SessionID(), row(2, prefix + "B").data(), row(2, prefix + "A").data()));
  EXPECT_EQ(table->Records().RecordCount(), 4);
}

}  // namespace
}  // namespace vsx::indexedtest
