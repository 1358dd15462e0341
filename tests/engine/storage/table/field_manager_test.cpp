// Autoincrement counters as rows are posted (a table of cases, each a
// sequence of inserts without or with a value), the sessions' last values,
// the counters' stored form, and default values, constant or computed.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/storage/base/sql_types.h"
#include "tests/engine/storage/btree/btree_fixtures.h"
#include "tests/engine/storage/table/fake_sql_seam.h"
#include "tests/engine/storage/table/indexed_table_fixture.h"
#include "tests/support/engine_error_util.h"

namespace vsx::indexedtest {
namespace {

// One insert: a given value (or none: the counter's), and what the row
// then holds (or the error that refuses it).
struct Post {
  std::optional<std::int64_t> given;
  // Compared only when the insert succeeds, so cases that expect an error leave it at 0.
  std::int64_t stored = 0;
  int error = 0;
};

// One counter definition and the posts run against it in order. The posts share a single table, so
// each expected value depends on the ones before it.
struct AutoincCase {
  const char* what;
  std::uint8_t type;
  std::int64_t increment;
  // The counter's value before the first draw, not the first value drawn: with initial 100 and
  // increment 10, the first row gets 110.
  std::int64_t initial;
  // Where a cycled counter restarts. With byte-sized values and minimum 7, the draw after 255
  // gives 7.
  std::int64_t minimum;
  std::int64_t maximum;
  bool cycled;
  std::vector<Post> posts;
};

class AutoincTest : public ::testing::TestWithParam<AutoincCase> {};

// Builds a one-field table from the case and replays its posts. Accepted rows are checked by the
// value they hold, refused ones by the row count and counters staying as they were.
TEST_P(AutoincTest, PostsDrawAndMoveTheCounter) {
  const AutoincCase& c = GetParam();
  IndexedKind kind;
  TVSXFieldDefs fields;
  TVSXFieldDef& id = fields.AddCreated();
  id.SetName("ID");
  id.SetDataType(c.type, 0);
  id.SetAutoincIncrement(c.increment);
  id.SetAutoincInitialValue(c.initial);
  id.SetAutoincMinValue(c.minimum);
  id.SetAutoincMaxValue(c.maximum);
  id.SetAutoincCycled(c.cycled);
  TVSXIndexDefs indexes;
  TVSXConstraintDefs constraints;
  auto table = kind.Create("T", fields, indexes, constraints);
  std::int64_t rows = 0;
  for (std::size_t i = 0; i < c.posts.size(); ++i) {
    const Post& post = c.posts[i];
    SCOPED_TRACE("post " + std::to_string(i));
    Bytes row = table->NewRow();
    // Without a given value ID is left unset in the new row, which is what makes the insert draw
    // from the counter.
    if (post.given) table->SetInt(row, "ID", *post.given);
    // A copy is needed here: AutoincValues() gives access to the live counters, so a reference
    // would follow any change and the comparison after a refusal would prove nothing.
    const std::vector<std::int64_t> countersBefore = table->Fields().AutoincValues();
    Bytes posted;
    const int error = testutil::NativeErrorOf([&] { table->Insert(row, &posted); });
    EXPECT_EQ(error, post.error);
    if (error != 0) {
      EXPECT_EQ(table->Records().RecordCount(), rows) << "a refused row is not written";
      EXPECT_EQ(table->Fields().AutoincValues(), countersBefore) << "nor does it move the counter";
      // The sequence goes on after a refusal, so a case can show that an exhausted counter refuses
      // again and that a given value below it is still accepted.
      continue;
    }
    ++rows;
    EXPECT_EQ(table->GetInt(posted, "ID"), post.stored);
  }
}

// A maximum of 0 sets no bound of its own, but the field type's range still applies: a shortint
// counter starting from 125 gives 126 and 127, then fails with 20160.
constexpr std::int64_t kNoMax = 0;

// A given value moves the counter only when it is larger: after 100 the next draw is 101, and the
// 3 posted next is stored but leaves the counter alone, so 102 follows. In the last case
// 4000000000 read as a signed 32-bit number would be negative and would not move the counter, so
// the following 4000000001 shows that it was taken as unsigned.
INSTANTIATE_TEST_SUITE_P(
    Cases, AutoincTest,
    ::testing::Values(
        AutoincCase{"defaults count from 1", atAutoinc, 1, 0, 0, kNoMax, false, {{{}, 1}, {{}, 2}, {{}, 3}}},
        AutoincCase{"increment 0 counts by 1", atAutoinc, 0, 0, 0, kNoMax, false, {{{}, 1}, {{}, 2}, {{}, 3}}},
        AutoincCase{"increment and initial value", atAutoincLargeint, 10, 100, 0, kNoMax, false,
                    {{{}, 110}, {{}, 120}}},
        AutoincCase{"a larger given value moves the counter on, a smaller one does not",
                    atAutoinc,
                    1,
                    0,
                    0,
                    kNoMax,
                    false,
                    {{{}, 1}, {{}, 2}, {{}, 3}, {{}, 4}, {{}, 5}, {100, 100}, {{}, 101}, {3, 3}, {{}, 102}}},
        AutoincCase{"MAXVALUE without CYCLED refuses, again and again",
                    atAutoinc,
                    1,
                    0,
                    0,
                    3,
                    false,
                    {{{}, 1}, {{}, 2}, {{}, 3}, {{}, 0, 20160}, {{}, 0, 20160}, {2, 2}}},
        AutoincCase{"CYCLED wraps to MINVALUE", atAutoinc, 1, 0, 1, 3, true,
                    {{{}, 1}, {{}, 2}, {{}, 3}, {{}, 1}, {{}, 2}}},
        AutoincCase{"the field's type is a maximum too", atAutoincShortint, 1, 125, 0, kNoMax, false,
                    {{{}, 126}, {{}, 127}, {{}, 0, 20160}}},
        AutoincCase{"an unsigned type wraps with CYCLED", atAutoincByte, 1, 253, 7, kNoMax, true,
                    {{{}, 254}, {{}, 255}, {{}, 7}}},
        AutoincCase{"a counter at the largest 64-bit value stops there", atAutoincLargeint, 1,
                    std::numeric_limits<std::int64_t>::max() - 1, 0, kNoMax, false,
                    {{{}, std::numeric_limits<std::int64_t>::max()}, {{}, 0, 20160}}},
        AutoincCase{"a negative given value is below the counter", atAutoinc, 1, 0, 0, kNoMax, false,
                    {{{}, 1}, {-5, -5}, {{}, 2}}},
        AutoincCase{"an unsigned given value beyond 2^31 is taken whole", atAutoincCardinal, 1, 0, 0, kNoMax, false,
                    {{4000000000, 4000000000}, {{}, 4000000001}}}),
    [](const auto& info) { return btreetest::CaseName(info.param.what); });

class FieldManagerTest : public ::testing::Test {
 protected:
  // Makes a table with two autoincrement fields, A as field 0 and B as field 1. Only B takes the
  // given maximum, so a test can exhaust B while A could still go on.
  std::unique_ptr<TableHandle> CreateTwoCounters(std::int64_t secondMaximum) {
    TVSXFieldDefs fields;
    for (const char* name : {"A", "B"}) {
      TVSXFieldDef& field = fields.AddCreated();
      field.SetName(name);
      field.SetDataType(atAutoinc, 0);
    }
    fields.GetFieldDef(1).SetAutoincMaxValue(secondMaximum);
    TVSXIndexDefs indexes;
    TVSXConstraintDefs constraints;
    return kind.Create("T", fields, indexes, constraints);
  }

  IndexedKind kind;
};

// The first insert takes both counters to 1, which is B's maximum. The next row could draw 2 for A
// but nothing for B, so it must fail as a whole, with A's value neither written nor used up.
TEST_F(FieldManagerTest, ARowWhoseSecondCounterFailsChangesNothing) {
  auto table = CreateTwoCounters(1);
  table->Insert(table->NewRow());
  EXPECT_EQ(table->Fields().AutoincValues(), (std::vector<std::int64_t>{1, 1}));
  Bytes row = table->NewRow();
  const Bytes untouched = row;
  // Called directly rather than through an insert, so that the row buffer itself can be compared
  // with its copy afterwards.
  EXPECT_EQ(testutil::MessageOf([&] { table->Fields().ApplyAutoincValues(kind.Session(), row.data()); }),
            "Autoinc max value exceeded for field 'B' - Native error: 20160");
  EXPECT_EQ(row, untouched);
  EXPECT_EQ(table->Fields().AutoincValues(), (std::vector<std::int64_t>{1, 1}));
  EXPECT_EQ(table->Fields().GetLastAutoincValue(kind.Session(), 0), 1);
}

// Two sessions draw from the same table's counters, but each keeps its own last value. The table's
// counter stands in only for a single-user session that has no value yet.
TEST_F(FieldManagerTest, ASessionKnowsTheLastValueItDrewOrGave) {
  auto table = CreateTwoCounters(kNoMax);
  TVSXBaseFieldManager& fields = table->Fields();
  contract::ContractSession other(kind.Database());
  EXPECT_EQ(fields.GetLastAutoincValue(kind.Session(), 0), 0);  // single-user: the table's counter
  table->Insert(table->NewRow());
  table->Insert(table->NewRow());
  EXPECT_EQ(fields.GetLastAutoincValue(kind.Session(), 0), 2);
  EXPECT_EQ(fields.NextAutoincValueForSession(other, 0), 3);
  // The shared counter is now at 3, yet this session still reports the 2 from its own second
  // insert.
  EXPECT_EQ(fields.GetLastAutoincValue(kind.Session(), 0), 2);
  EXPECT_EQ(fields.GetLastAutoincValue(other, 0), 3);
  fields.UpdateAutoincValue(other, 1, 50);
  EXPECT_EQ(fields.GetLastAutoincValue(other, 1), 50);
  fields.UpdateAutoincValue(other, 1, 10);  // below the counter: nothing changes
  EXPECT_EQ(fields.GetLastAutoincValue(other, 1), 50);

  contract::ContractSession multi(kind.Database());
  // A connected multi-user session does not fall back on the table's counter: asking before it has
  // drawn a value is error 30012.
  multi.MultiUser = true;
  multi.SetConnected(true);
  EXPECT_EQ(testutil::MessageOf([&] { fields.GetLastAutoincValue(multi, 0); }),
            "No SequenceLastValue in session for sequence 'A'. Call GetNextVal first - Native error: 30012");
  // Fields are numbered from 0, so 2 is past B. The field number is checked first, as the error is
  // 30402 and not the 30012 for a missing session value.
  EXPECT_EQ(testutil::NativeErrorOf([&] { fields.GetLastAutoincValue(multi, 2); }), 30402);
}

TEST_F(FieldManagerTest, CountersRoundTripThroughTheirStoredForm) {
  auto table = CreateTwoCounters(kNoMax);
  TVSXBaseFieldManager& fields = table->Fields();
  // A negative value and one that needs more than 32 bits, so a lost sign or a cut upper half
  // would show.
  fields.AutoincValues() = {-7, std::int64_t{1} << 40};
  std::vector<std::byte> stored{std::byte{0xAA}};  // the counters need not start the buffer
  fields.SaveAutoincValues(stored);
  // One byte already in the buffer, a 4-byte count and two 8-byte counters: 21 bytes.
  ASSERT_EQ(stored.size(), 1u + 4 + 2 * 8);
  // Clears the live counters, so the values compared below can only come from the load.
  fields.ResetAutoincValues();
  // Skips the leading 0xAA. A successful load moves the position just past the counters; a failed
  // one leaves it where it was.
  std::size_t pos = 1;
  ASSERT_TRUE(fields.LoadAutoincValues(stored, pos));
  EXPECT_EQ(pos, stored.size());
  EXPECT_EQ(fields.AutoincValues(), (std::vector<std::int64_t>{-7, std::int64_t{1} << 40}));

  // A cut form changes nothing; fewer counters than fields are refused when drawn.
  pos = 1;
  EXPECT_FALSE(fields.LoadAutoincValues(std::span(stored).first(stored.size() - 1), pos));
  EXPECT_EQ(pos, 1u);
  // A count of 1 followed by the counter value 5, both with the low byte first, for a table that
  // has two fields.
  const std::vector<std::byte> one{std::byte{1}, std::byte{0}, std::byte{0}, std::byte{0}, std::byte{5},
                                   std::byte{0}, std::byte{0}, std::byte{0}, std::byte{0}, std::byte{0},
                                   std::byte{0}, std::byte{0}};
  pos = 0;
  ASSERT_TRUE(fields.LoadAutoincValues(one, pos));
  EXPECT_EQ(fields.NextAutoincValue(0), 6);
  // Field 1 is defined but the loaded form brought no counter for it, which is 30403; field 2 is
  // not defined at all, which is 30402. The message texts are alike, so only the codes tell them
  // apart.
  EXPECT_EQ(testutil::MessageOf([&] { fields.NextAutoincValue(1); }), "Field #1 not found - Native error: 30403");
  EXPECT_EQ(testutil::MessageOf([&] { fields.NextAutoincValue(2); }), "Field #2 not found - Native error: 30402");
}

// Defaults as a new row gets them.
class DefaultsTest : public ::testing::Test {
 protected:
  // Defaults are handed over as text whatever the field's type. "NOW" is stored as plain text or
  // computed, depending on whether an expression factory is installed.
  std::unique_ptr<TableHandle> Create() {
    TVSXFieldDefs fields;
    const auto add = [&](const char* name, std::uint8_t type, std::int32_t size, const char* text) {
      TVSXFieldDef& field = fields.AddCreated();
      field.SetName(name);
      field.SetDataType(type, size);
      if (text) {
        TVSXVariant value;
        value.SetAsString(text);
        field.SetDefaultValue(value);
      }
    };
    add("COUNT", atInteger, 0, "5");
    add("LABEL", atString, 10, "NOW");
    add("NONE", atInteger, 0, nullptr);
    add("NOTES", atMemo, 0, "text");
    TVSXIndexDefs indexes;
    TVSXConstraintDefs constraints;
    return kind.Create("T", fields, indexes, constraints);
  }

  IndexedKind kind;
};

TEST_F(DefaultsTest, WithoutAnExpressionFactoryEveryDefaultIsAConstant) {
  // A factory still installed at this point would make LABEL's default computed and the constant
  // checks below meaningless.
  ASSERT_EQ(InstalledExpressionFactory(), nullptr);
  auto table = Create();
  Bytes row = table->NewRow();
  table->Fields().ApplyDefaults(row.data());
  EXPECT_EQ(table->GetInt(row, "COUNT"), 5);
  EXPECT_EQ(table->GetText(row, "LABEL"), "NOW");
  EXPECT_EQ(table->GetInt(row, "NONE"), std::nullopt);
  EXPECT_TRUE(IsFieldNull(table->FieldNo("NOTES"), row.data())) << "BLOB fields take no default";
}

TEST_F(DefaultsTest, AComputedDefaultIsEvaluatedForTheRow) {
  fakes::FakeExpressionFactory factory;
  // Installed before the table is created, so that LABEL's definition carries an expression.
  fakes::InstalledFactory installed(factory);
  auto table = Create();
  // The cast is unchecked and holds only because the installed factory makes the fake expressions;
  // the assertion below catches a missing one, not one of another type.
  auto* now = static_cast<fakes::FakeExpression*>(
      table->Fields().FieldDefs().GetFieldDef(table->FieldNo("LABEL")).DefaultExpression());
  ASSERT_NE(now, nullptr);
  // Set after the table exists, so the value can reach the row only if the expression is evaluated
  // when defaults are applied.
  now->Result.SetAsInteger(1234);  // converted to the field's type
  Bytes row = table->NewRow();
  table->Fields().ApplyDefaults(row.data());
  EXPECT_EQ(table->GetText(row, "LABEL"), "1234");
  // The expression was bound to the very buffer being filled, not to a copy of the row.
  EXPECT_EQ(now->BoundBuffer, row.data());
  EXPECT_EQ(table->GetInt(row, "COUNT"), 5);

  now->Result.Clear(btInteger);  // a NULL result leaves the field NULL
  // A fresh row, since the first one already holds "1234" in LABEL.
  Bytes second = table->NewRow();
  table->Fields().ApplyDefaults(second.data());
  EXPECT_EQ(table->GetText(second, "LABEL"), std::nullopt);
}

// The 28-character text exceeds LABEL's size of 10. Applying it fails with 20056 instead of
// storing the first ten characters.
TEST_F(DefaultsTest, ADefaultThatDoesNotFitIsRefusedAndLeavesTheFieldNull) {
  auto table = Create();
  TVSXVariant tooLong;
  tooLong.SetAsString("far more than ten characters");
  // Changes the definition held by the created table, so the refusal is seen when defaults are
  // applied and not at creation.
  table->Fields().FieldDefs().GetFieldDef(table->FieldNo("LABEL")).SetDefaultValue(tooLong);
  Bytes row = table->NewRow();
  EXPECT_EQ(testutil::NativeErrorOf([&] { table->Fields().ApplyDefaults(row.data()); }), 20056);
  EXPECT_TRUE(IsFieldNull(table->FieldNo("LABEL"), row.data()));
}

}  // namespace
}  // namespace vsx::indexedtest
