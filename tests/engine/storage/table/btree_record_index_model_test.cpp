// The record index against a simple model: rows inserted, updated and
// deleted through a table that keeps its index in step, on tiny index pages,
// from a printed seed; after every batch the index's order (walks both ways
// through the table's navigation), its record numbers, its count and its
// range scans (every condition kind, alone and in pairs, both directions)
// are compared with a sorted copy of the model's rows, and its range
// estimates stay within the row count.
// Set ZELVANE_RECORD_INDEX_SEED to replay a seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "engine/storage/base/sql_types.h"
#include "engine/storage/btree/btree_page.h"
#include "engine/storage/table/btree_record_index.h"
#include "engine/storage/table/scan_search_condition.h"
#include "tests/engine/storage/btree/btree_fixtures.h"
#include "tests/engine/storage/table/indexed_table_fixture.h"
#include "tests/support/engine_error_util.h"

namespace vsx::indexedtest {
namespace {

using btreetest::CompareNullable;
using btreetest::ModelRow;

struct Config {
  const char* name;
  std::uint16_t pageSize;
  bool withText;             // index (TEXT prefix 3, NUMBER desc) instead of (NUMBER)
  std::int32_t numberRange;  // numbers drawn from [0, numberRange)
  friend void PrintTo(const Config& config, std::ostream* os) { *os << config.name; }
};

// Index order over the first `columns` columns; texts of lower-case letters
// order as the collation orders them.
int CompareRows(bool withText, const ModelRow& a, const ModelRow& b, int columns) {
  // The columns argument counts key columns from the front, and 0 makes all rows equal. Without
  // text the key has one column, so 2 gives the same result as 1. Texts are compared whole
  // although the index keeps a prefix of 3: "aaaa" and "aaab" share the prefix "aaa" but must
  // still come out in this order.
  if (!withText) return columns == 0 ? 0 : CompareNullable(a.number, b.number);
  if (columns == 0) return 0;
  if (int c = CompareNullable(a.text, b.text)) return c;
  // The sign is turned for the descending column: under equal texts, number 5 comes before number
  // 2.
  return columns == 1 ? 0 : -CompareNullable(a.number, b.number);  // descending
}

// The variable is read as a decimal number, and text that does not start with one gives seed 0.
// Without it each run draws a new seed, which the tests print so that a failure can be repeated.
std::uint32_t TestSeed() {
  if (const char* text = std::getenv("ZELVANE_RECORD_INDEX_SEED"))
    return static_cast<std::uint32_t>(std::strtoul(text, nullptr, 10));
  return std::random_device{}();
}

// Holds the table under test and, in rows, the model of what it should contain. A test changes
// both together, then sorts the model with Expected and passes the result to the Check helpers,
// which compare it with what the index reports.
class RecordIndexModelTest : public ::testing::TestWithParam<Config> {
 protected:
  void SetUp() override {
    const Config& config = GetParam();
    kind = std::make_unique<IndexedKind>(config.pageSize);
    table = kind->Create("T", {{"NUMBER", atInteger}, {"TEXT", atString, 12}});
    const std::unique_ptr<TVSXIndexDef> def = config.withText ? MakeIndex("BY_TEXT", {{"TEXT", false, false, 3}, {"NUMBER", true}})
                                             : MakeIndex("BY_NUMBER", {{"NUMBER"}});
    // The index is added while the table is empty, so its whole content comes from the inserts,
    // updates and deletes that follow.
    table->Table().AddIndex(*def, table->Cursor());
    indexID = table->Indexes().IndexDefs().FindByName(def->Name())->ObjectID();
    // Makes the cursor's navigation follow the index; Walk relies on this.
    table->Cursor().IndexObjectID = indexID;
  }

  TVSXBTreeRecordIndex& Index() { return static_cast<TVSXBTreeRecordIndex&>(table->Indexes().GetIndex(indexID)); }
  int Compare(const ModelRow& a, const ModelRow& b, int columns = 2) const {
    return CompareRows(GetParam().withText, a, b, columns);
  }
  int KeyColumns() const { return GetParam().withText ? 2 : 1; }

  // About one number in ten and one text in twelve are left NULL. Texts have 1 to 6 letters, each
  // a or b, so there are only 8 full prefixes of three letters and many rows can be told apart
  // only by what follows the prefix.
  ModelRow RandomRow(std::mt19937& rng) const {
    ModelRow row;
    if (rng() % 10 != 0) row.number = static_cast<std::int32_t>(rng() % static_cast<std::uint32_t>(GetParam().numberRange));
    if (GetParam().withText && rng() % 12 != 0) {
      std::string text(1 + rng() % 6, 'a');  // an empty text is stored as NULL
      for (char& c : text) c = static_cast<char>('a' + rng() % 2);
      row.text = text;
    }
    return row;
  }
  // A missing value is not set at all, so the column stays as NewRow left it.
  Bytes Record(const ModelRow& row) const {
    Bytes record = table->NewRow();
    if (row.number) table->SetInt(record, "NUMBER", *row.number);
    if (row.text) table->SetText(record, "TEXT", *row.text);
    return record;
  }

  // The live rows in index order: by key, equal keys by TVSXRecordID.
  std::vector<TVSXRecordID> Expected() const {
    std::vector<TVSXRecordID> out;
    for (const auto& [key, row] : rows) out.push_back(MapRecordManager::IDOf(key));
    // Equal keys fall back to the record's key, so the order is total and a walk has exactly one
    // right answer, however many duplicates there are.
    std::stable_sort(out.begin(), out.end(), [&](const TVSXRecordID& a, const TVSXRecordID& b) {
      const int c = Compare(rows.at(MapRecordManager::KeyOf(a)), rows.at(MapRecordManager::KeyOf(b)));
      return c != 0 ? c < 0 : MapRecordManager::KeyOf(a) < MapRecordManager::KeyOf(b);
    });
    return out;
  }

  std::vector<TVSXRecordID> Walk(bool forward) {
    TVSXCursor& cursor = table->Cursor();
    // Starts the cursor outside the rows, before the first one going forward and after the last
    // one going back, so the first GetRecord delivers the row at that end.
    cursor.Bof = forward;
    cursor.Eof = !forward;
    std::vector<TVSXRecordID> out;
    std::uint8_t result;
    while ((result = cursor.GetRecord(forward ? grmNext : grmPrior)) == grrRecordRead) {
      out.push_back(cursor.CurrentPosition);
      // Stops an index whose entries run in a circle. The last result is then still a row read, so
      // the check below fails instead of the test hanging.
      if (out.size() > rows.size() + 1) break;
    }
    EXPECT_EQ(result, forward ? grrEndReached : grrBeginningReached);
    EXPECT_EQ(forward ? cursor.Eof : cursor.Bof, true);
    return out;
  }

  void CheckOrder(const std::vector<TVSXRecordID>& expected) {
    EXPECT_EQ(table->Records().RecordCount(), static_cast<std::int64_t>(expected.size()));
    // The assertions return only from this helper, so callers have to ask HasFatalFailure before
    // they go on.
    ASSERT_EQ(Walk(true), expected);
    std::vector<TVSXRecordID> backward = Walk(false);
    std::reverse(backward.begin(), backward.end());
    ASSERT_EQ(backward, expected);
    TVSXKeyPath path;
    TVSXBTreePage::Load(*kind->Database().PageManager(), Index().KeyRef(), table->SessionID(), Index().RootPageNo())
        ->CheckIntegrity(table->SessionID(), path);
    // The path was used by the integrity check and is emptied before it serves the descent to the
    // first entry, whose level count is taken as the tree's depth.
    path.Clear();
    TVSXBTreePage::Load(*kind->Database().PageManager(), Index().KeyRef(), table->SessionID(), Index().RootPageNo())
        ->FirstEntry(table->SessionID(), path);
    // Keeps the greatest depth seen at any check, because the tree may be lower again when the
    // test ends.
    maxDepth = std::max(maxDepth, path.LevelCount());
  }

  // Record numbers start at 1, so expected[0] is record 1. Each probe goes both ways, from row to
  // number and from number to row. One past the last number must raise 20075, while an empty index
  // raises 20074 even for number 1.
  void CheckRecordNumbers(const std::vector<TVSXRecordID>& expected, std::mt19937& rng) {
    if (expected.empty()) {
      EXPECT_EQ(testutil::NativeErrorOf([&] {
                  TVSXRecordID id;
                  Index().GetRecordIDByRecNo(table->SessionID(), id, 1);
                }),
                20074);
      return;
    }
    for (int probe = 0; probe < 6; ++probe) {
      const std::size_t at = rng() % expected.size();
      const Bytes row = table->Read(expected[at]);
      ASSERT_EQ(Index().GetRecNo(table->SessionID(), expected[at], row.data()), static_cast<std::int64_t>(at) + 1);
      TVSXRecordID id;
      Index().GetRecordIDByRecNo(table->SessionID(), id, static_cast<std::int64_t>(at) + 1);
      ASSERT_EQ(id, expected[at]) << "record number " << at + 1;
    }
    EXPECT_EQ(testutil::NativeErrorOf([&] {
                TVSXRecordID id;
                Index().GetRecordIDByRecNo(table->SessionID(), id, static_cast<std::int64_t>(expected.size()) + 1);
              }),
              20075);
  }

  // A scan condition on the index over the first `columns` columns of probe.
  std::unique_ptr<TVSXScanSearchCondition> Condition(std::uint8_t kind, const ModelRow& probe, int columns) {
    auto condition = std::make_unique<TVSXScanSearchCondition>();
    condition->IndexID = indexID;
    condition->Kind = kind;
    // The key is a complete record, but only this many leading key columns take part in the
    // comparison.
    condition->KeyFieldCount = columns;
    const Bytes record = Record(probe);
    std::byte* key = condition->NewKey(static_cast<std::int32_t>(record.size()));
    // The bytes are copied into the condition's own key because the local record is gone when the
    // function returns.
    std::copy(record.begin(), record.end(), key);
    return condition;
  }

  std::vector<TVSXRecordID> Scan(const TVSXScanSearchCondition* start, const TVSXScanSearchCondition* stop,
                                 bool forward) {
    std::unique_ptr<TVSXIndexScanState> state = Index().CreateScanState();
    std::vector<TVSXRecordID> out;
    TVSXRecordID id;
    // ScanNext takes the stop condition before the start condition, the reverse of this helper's
    // parameters. The first flag is true for the opening call only; after that the state object
    // carries the position from call to call.
    for (bool first = true; Index().ScanNext(table->SessionID(), first, state.get(), id, nullptr, stop, start, forward);
         first = false) {
      out.push_back(id);
      if (out.size() > rows.size() + 1) break;
    }
    return out;
  }

  void CheckRanges(const std::vector<TVSXRecordID>& expected, std::mt19937& rng) {
    for (int probe = 0; probe < 3; ++probe) {
      const int columns = 1 + static_cast<int>(rng() % static_cast<std::uint32_t>(KeyColumns()));
      const ModelRow lowRow = RandomRow(rng);
      const ModelRow highRow = RandomRow(rng);
      const std::uint8_t lowKind = (rng() % 2) ? sckGreater : sckGreaterOrEqual;
      const std::uint8_t highKind = (rng() % 2) ? sckLess : sckLessOrEqual;
      // Relies on the five condition kinds having consecutive values from sckEqual on.
      const std::uint8_t anyKind = static_cast<std::uint8_t>(sckEqual + rng() % 5);
      auto low = Condition(lowKind, lowRow, columns);
      auto high = Condition(highKind, highRow, columns);
      auto single = Condition(anyKind, lowRow, columns);
      // Works out the right answer by filtering the expected order, with no use of the index. The
      // bounds are drawn independently, so they may exclude each other: above 7 and below 3 must
      // give an empty scan.
      const auto want = [&](std::vector<std::pair<std::uint8_t, const ModelRow*>> bounds, bool forward) {
        std::vector<TVSXRecordID> out;
        for (const TVSXRecordID& id : expected) {
          // Bounds are judged in index order, not by plain value: with both columns of the text
          // index, a greater key under the same text means a smaller number.
          const ModelRow& row = rows.at(MapRecordManager::KeyOf(id));
          if (std::all_of(bounds.begin(), bounds.end(),
                          [&](const auto& b) { return btreetest::MatchesKind(b.first, Compare(row, *b.second, columns)); }))
            out.push_back(id);
        }
        if (!forward) std::reverse(out.begin(), out.end());
        return out;
      };
      SCOPED_TRACE("columns " + std::to_string(columns) + ", kinds " + std::to_string(lowKind) + "/" +
                   std::to_string(highKind) + "/" + std::to_string(anyKind));
      for (bool forward : {true, false}) {
        // The single condition is passed as the start whatever its kind, so a forward scan with
        // only an upper bound has to begin at the first entry and still end at the bound.
        ASSERT_EQ(Scan(single.get(), nullptr, forward), want({{anyKind, &lowRow}}, forward));
        // A backward scan begins at the upper end of the range, so the two conditions change
        // places.
        const TVSXScanSearchCondition* start = forward ? low.get() : high.get();
        const TVSXScanSearchCondition* stop = forward ? high.get() : low.get();
        ASSERT_EQ(Scan(start, stop, forward), want({{lowKind, &lowRow}, {highKind, &highRow}}, forward));
      }
      // The key of a row there is: a lone entry, or a run that may cross leaves.
      if (!rows.empty()) {
        // Random probes often match no row when numbers are widely spread, so this one takes its
        // key from the model and must find at least one row.
        auto it = rows.begin();
        std::advance(it, static_cast<long>(rng() % rows.size()));
        const ModelRow present = it->second;
        auto equal = Condition(sckEqual, present, columns);
        for (bool forward : {true, false})
          ASSERT_EQ(Scan(equal.get(), nullptr, forward), want({{sckEqual, &present}}, forward)) << forward;
      }
      const auto count = static_cast<std::int64_t>(expected.size());
      // The upper bound is passed first. It may lie below the lower one, and even then the
      // estimate has to stay between 0 and the row count.
      const std::int64_t estimate = Index().EstimateRowsInRange(table->SessionID(), *high, *low, count);
      EXPECT_GE(estimate, 0);
      EXPECT_LE(estimate, count);
    }
  }

  // Declared before the table it creates, so it is destroyed after it.
  std::unique_ptr<IndexedKind> kind;
  std::unique_ptr<TableHandle> table;
  std::int32_t indexID = -1;
  std::map<MapRecordManager::Key, ModelRow> rows;
  std::int32_t maxDepth = 0;
};

TEST_P(RecordIndexModelTest, InsertsUpdatesAndDeletesKeepTheIndexInTheModelsOrder) {
  const std::uint32_t seed = TestSeed();
  SCOPED_TRACE("seed " + std::to_string(seed) + " (replay with ZELVANE_RECORD_INDEX_SEED)");
  std::cout << "[ seed     ] " << GetParam().name << ": " << seed << "\n";
  std::mt19937 rng(seed);

  constexpr int kSteps = 900;
  for (int step = 0; step < kSteps; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    // Grow, shrink to nothing, grow again.
    const int insertPercent = step < 400 ? 75 : (step < 700 ? 20 : 65);
    // One roll picks the action. At 75 percent, rolls 0 to 74 insert; of the other 25, the 9
    // divisible by three update and 16 delete. At 20 percent it is 20 inserts, 27 updates and 53
    // deletes, so the table shrinks. An empty table forces an insert, as there is no row to pick.
    const int roll = static_cast<int>(rng() % 100);
    if (rows.empty() || roll < insertPercent) {
      const ModelRow row = RandomRow(rng);
      const TVSXRecordID id = table->Insert(Record(row));
      rows[MapRecordManager::KeyOf(id)] = row;
    } else {
      auto it = rows.begin();
      std::advance(it, static_cast<long>(rng() % rows.size()));
      // Copied out of the map entry, which the delete branch erases.
      const TVSXRecordID id = MapRecordManager::IDOf(it->first);
      if (roll % 3 == 0) {
        const ModelRow row = RandomRow(rng);
        table->Update(id, Record(row));
        // The model keeps the row under its old key, so an update has to leave the record's ID
        // unchanged.
        it->second = row;
      } else {
        table->Delete(id);
        rows.erase(it);
      }
    }
    // The full comparison is costly, so it runs after steps 24, 49 and so on up to 899, the last
    // one.
    if (step % 25 != 24 && step != kSteps - 1) continue;
    const std::vector<TVSXRecordID> expected = Expected();
    CheckOrder(expected);
    if (HasFatalFailure()) return;
    CheckRecordNumbers(expected, rng);
    if (HasFatalFailure()) return;
    CheckRanges(expected, rng);
    if (HasFatalFailure()) return;
  }
  // Three levels mean that pages above the leaves were split too; a shallower tree would leave
  // that untested.
  EXPECT_GE(maxDepth, 3) << "the pages were meant to be tiny";
}

// A DELETE removes its rows in runs (the cursor's PlacedRun): each removal
// tries the leaf the run's last one left before descending from the root.
// Runs of neighbours in index order (forward and backward, so leaves empty
// and merge under the run), scattered rows and single rows, with inserts
// between runs that split the leaves a finished run knew.
TEST_P(RecordIndexModelTest, RemovalRunsKeepTheIndexInTheModelsOrder) {
  const std::uint32_t seed = TestSeed();
  SCOPED_TRACE("seed " + std::to_string(seed) + " (replay with ZELVANE_RECORD_INDEX_SEED)");
  std::cout << "[ seed     ] " << GetParam().name << ": " << seed << "\n";
  std::mt19937 rng(seed);
  const auto insert = [&](int count) {
    for (int i = 0; i < count; ++i) {
      const ModelRow row = RandomRow(rng);
      rows[MapRecordManager::KeyOf(table->Insert(Record(row)))] = row;
    }
  };
  insert(400);
  for (int batch = 0; batch < 60 && !rows.empty(); ++batch) {
    SCOPED_TRACE("batch " + std::to_string(batch));
    const std::vector<TVSXRecordID> order = Expected();
    std::vector<TVSXRecordID> doomed;
    // 0 removes neighbours in index order, 1 the same backwards, 2 about a fifth of all rows in
    // shuffled order, 3 a single row. The name hides the fixture's member within the loop.
    const int kind = batch % 4;
    if (kind == 3) {
      doomed.push_back(order[rng() % order.size()]);
    } else if (kind == 2) {
      for (const TVSXRecordID& id : order)
        if (rng() % 5 == 0) doomed.push_back(id);
      std::shuffle(doomed.begin(), doomed.end(), rng);
    } else {
      const std::size_t from = rng() % order.size();
      // Takes 1 to 80 rows but never past the end: with 50 rows and a start at 45, at most 5.
      const std::size_t count = std::min<std::size_t>(order.size() - from, 1 + rng() % 80);
      doomed.assign(order.begin() + static_cast<long>(from), order.begin() + static_cast<long>(from + count));
      if (kind == 1) std::reverse(doomed.begin(), doomed.end());
    }
    // Each batch gets a run number of its own before its first delete, so a leaf remembered by an
    // earlier run is not taken for this one's. Setting it back to 0 afterwards keeps the inserts
    // outside any run.
    table->Cursor().PlacedRun = TVSXCursor::NextPlacedRun();
    for (const TVSXRecordID& id : doomed) {
      table->Delete(id);
      rows.erase(MapRecordManager::KeyOf(id));
    }
    table->Cursor().PlacedRun = 0;
    const std::vector<TVSXRecordID> expected = Expected();
    CheckOrder(expected);
    if (HasFatalFailure()) return;
    CheckRanges(expected, rng);
    if (HasFatalFailure()) return;
    // Adds 0 to 39 rows. If the batch emptied the table and none are added, the loop ends early.
    insert(static_cast<int>(rng() % 40));
  }
}

// A range of 1000 gives mostly distinct keys. A range of 6 leaves seven keys including NULL, so
// long runs of equal entries are ordered by record ID alone. The text configuration needs the rows
// themselves to settle equal prefixes.
INSTANTIATE_TEST_SUITE_P(Configs, RecordIndexModelTest,
                         ::testing::Values(Config{"IntegersTinyPages", 128, false, 1000},
                                           Config{"IntegersManyEqual", 128, false, 6},
                                           Config{"PrefixTextsResolvedByRows", 160, true, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vsx::indexedtest
