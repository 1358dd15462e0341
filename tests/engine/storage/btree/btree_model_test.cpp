// The B-tree against a simple model: random inserts and deletes from a
// printed seed on tiny pages (so that every split, merge, root split and root
// collapse happens), an integrity and shape check of the whole tree after
// every step, both walk directions, exact finds and every search condition
// compared with a std::multimap, commits that write every page and read it
// back, and rollbacks that must restore the last commit.
// Set ZELVANE_BTREE_SEED to replay a seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <cstdlib>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/storage/base/sql_types.h"
#include "engine/storage/table/scan_search_condition.h"
#include "tests/engine/storage/btree/btree_fixtures.h"

namespace vsx::btreetest {
namespace {


struct Config {
  const char* name;
  std::uint16_t pageSize;
  bool withText;           // index (TEXT prefix 3, NUMBER desc) instead of (NUMBER)
  std::int32_t numberRange;  // numbers drawn from [0, numberRange)
};

class ModelLess {
 public:
  explicit ModelLess(bool withText) : m_withText(withText) {}
  int Compare(const ModelRow& a, const ModelRow& b) const {
    if (!m_withText) return CompareNullable(a.number, b.number);
    // Texts of the letters a and b order as the collation orders them.
    if (int c = CompareNullable(a.text, b.text)) return c;
    return -CompareNullable(a.number, b.number);  // descending
  }
  bool operator()(const ModelRow& a, const ModelRow& b) const { return Compare(a, b) < 0; }

 private:
  bool m_withText;
};

bool RefLess(const TVSXRecordID& a, const TVSXRecordID& b) {
  return std::tie(a.PageNo, a.SlotNo) < std::tie(b.PageNo, b.SlotNo);
}

class BTreeModelTest : public ::testing::TestWithParam<Config> {
 protected:
  void SetUp() override {
    const Config& config = GetParam();
    table.AddField("NUMBER", atInteger);
    if (config.withText) {
      table.AddField("TEXT", atString, 12);
      keyRef.Setup(*MakeIndexDef({{"TEXT", false, false, 3}, {"NUMBER", true}}), &table);
    } else {
      keyRef.Setup(*MakeIndexDef({{"NUMBER"}}), &table);
    }
    keyRef.SetRefSize(TVSXRecordID::kSize);
    tree = std::make_unique<TreeHarness>(keyRef, config.pageSize);
    model = std::make_unique<Model>(ModelLess(config.withText));
  }

  using Model = std::multimap<ModelRow, TVSXRecordID, ModelLess>;

  ModelRow RandomRow(std::mt19937& rng) {
    const Config& config = GetParam();
    ModelRow row;
    if (rng() % 10 != 0) row.number = static_cast<std::int32_t>(rng() % static_cast<std::uint32_t>(config.numberRange));
    if (config.withText && rng() % 12 != 0) {
      // An empty text is stored as NULL, so texts here have a letter at least.
      std::string text(1 + rng() % 8, 'a');
      for (char& c : text) c = static_cast<char>('a' + rng() % 2);
      row.text = text;
    }
    return row;
  }

  Bytes Record(const ModelRow& row) const {
    Bytes record = table.NewRecord();
    if (row.number) table.SetInt(record, 0, *row.number);
    if (row.text) table.SetText(record, 1, *row.text);
    return record;
  }

  Bytes Key(const Bytes& record) {
    EngineBuffer key = keyRef.AllocKey();
    keyRef.MakeKey(record.data(), key.data());
    return Bytes(key.data(), key.data() + keyRef.KeySize());
  }

  // The model's entries in tree order: by key, equal keys by reference.
  std::vector<TVSXRecordID> Expected() const {
    std::vector<TVSXRecordID> out;
    for (auto it = model->begin(); it != model->end();) {
      auto end = model->upper_bound(it->first);
      std::vector<TVSXRecordID> run;
      for (; it != end; ++it) run.push_back(it->second);
      std::sort(run.begin(), run.end(), RefLess);
      out.insert(out.end(), run.begin(), run.end());
    }
    return out;
  }

  void CheckTree(const std::vector<TVSXRecordID>& expected) {
    tree->CheckIntegrity();
    EXPECT_EQ(tree->CheckShape().entries, static_cast<std::int64_t>(model->size()));
    std::vector<WalkEntry> forward = tree->Walk(true);
    std::vector<WalkEntry> backward = tree->Walk(false);
    ASSERT_EQ(forward.size(), expected.size());
    ASSERT_EQ(backward.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      ASSERT_EQ(RefID(forward[i].ref), expected[i]) << "forward entry " << i;
      ASSERT_EQ(RefID(backward[expected.size() - 1 - i].ref), expected[i]) << "backward entry " << i;
      ASSERT_EQ(forward[i].key, Key(table.rows.at(FakeIndexedTable::Order(expected[i])))) << "key of entry " << i;
    }
  }

  // Every condition kind in both directions for one probe row.
  void CheckLocate(const ModelRow& probe, const std::vector<TVSXRecordID>& expected) {
    const ModelLess less(GetParam().withText);
    std::map<std::pair<std::int32_t, std::uint16_t>, const ModelRow*> rows;
    for (const auto& [row, ref] : *model) rows[FakeIndexedTable::Order(ref)] = &row;
    std::vector<int> order;  // comparison of each expected entry with the probe
    for (const TVSXRecordID& id : expected) order.push_back(less.Compare(*rows.at(FakeIndexedTable::Order(id)), probe));
    const Bytes record = Record(probe);
    const Bytes key = Key(record);  // MakeKey also points the layout at record
    for (std::uint8_t kind = sckEqual; kind <= sckGreaterOrEqual; ++kind) {
      for (bool forward : {true, false}) {
        std::optional<TVSXRecordID> want;
        for (std::size_t i = 0; i < expected.size(); ++i) {
          const std::size_t at = forward ? i : expected.size() - 1 - i;
          if (MatchesKind(kind, order[at])) {
            want = expected[at];
            break;
          }
        }
        TVSXKeyPath path;
        const bool found = tree->Locate(forward, kind, key.data(), path);
        ASSERT_EQ(found, want.has_value()) << "kind " << int(kind) << (forward ? " forward" : " backward");
        if (found) {
          ASSERT_EQ(RefID(tree->At(path).ref), *want) << "kind " << int(kind) << (forward ? " fwd" : " bwd");
        }
      }
    }
  }

  // A row into the table, the tree and the model.
  void AddRow(const ModelRow& row, const TVSXRecordID& id) {
    const Bytes record = Record(row);
    table.Store(id, record);
    const Bytes key = Key(record);
    tree->Insert(key.data(), RefBytes(id).data());
    model->emplace(row, id);
  }
  // A random row out of all three.
  void RemoveRandomRow(std::mt19937& rng) {
    auto it = model->begin();
    std::advance(it, static_cast<long>(rng() % model->size()));
    const Bytes record = table.rows.at(FakeIndexedTable::Order(it->second));
    const Bytes key = Key(record);
    // The same key with a reference nobody has is not there.
    ASSERT_FALSE(tree->Delete(key.data(), RefBytes({9999, 1}).data()));
    ASSERT_TRUE(tree->Delete(key.data(), RefBytes(it->second).data()));
    table.Remove(it->second);
    model->erase(it);
  }
  // The tree's commit and rollback, and the model's.
  void Commit() {
    tree->Commit();
    committed = *model;
    committedRows = table.rows;
  }
  void Rollback() {
    tree->Rollback();
    *model = committed;
    table.rows = committedRows;
    CheckTree(Expected());
  }

  FakeIndexedTable table;
  TVSXRecordKeyRef keyRef;
  std::unique_ptr<TreeHarness> tree;
  std::unique_ptr<Model> model;
  Model committed{ModelLess(false)};
  decltype(FakeIndexedTable::rows) committedRows;
};

std::uint32_t TestSeed() {
  if (const char* text = std::getenv("ZELVANE_BTREE_SEED")) return static_cast<std::uint32_t>(std::strtoul(text, nullptr, 10));
  return std::random_device{}();
}

TEST_P(BTreeModelTest, RandomInsertsAndDeletesMatchTheModel) {
  const std::uint32_t seed = TestSeed();
  SCOPED_TRACE("seed " + std::to_string(seed) + " (replay with ZELVANE_BTREE_SEED)");
  std::cout << "[ seed     ] " << GetParam().name << ": " << seed << "\n";
  std::mt19937 rng(seed);

  committed = *model;
  std::int32_t maxDepth = 0;
  std::int32_t nextSlot = 0;
  constexpr int kSteps = 1600;
  for (int step = 0; step < kSteps; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    // Grow, shrink to nothing, grow again.
    const int insertPercent = step < 500 ? 70 : (step < 1100 ? 25 : 60);
    if (model->empty() || static_cast<int>(rng() % 100) < insertPercent) {
      const ModelRow row = RandomRow(rng);
      // Page numbers on both sides of zero: references compare signed.
      AddRow(row, {static_cast<std::int32_t>(rng() % 40) - 8, static_cast<std::uint16_t>(nextSlot++)});
    } else {
      RemoveRandomRow(rng);
      if (HasFatalFailure()) return;
    }

    const std::vector<TVSXRecordID> expected = Expected();
    CheckTree(expected);
    if (HasFatalFailure()) return;
    maxDepth = std::max(maxDepth, tree->CheckShape().depth);

    if (!model->empty()) {
      auto it = model->begin();
      std::advance(it, static_cast<long>(rng() % model->size()));
      const Bytes key = Key(table.rows.at(FakeIndexedTable::Order(it->second)));
      TVSXKeyPath path;
      ASSERT_TRUE(tree->Find(key.data(), RefBytes(it->second).data(), path));
      ASSERT_EQ(RefID(tree->At(path).ref), it->second);
      ASSERT_FALSE(tree->Find(key.data(), RefBytes({9999, 1}).data(), path));
    }
    if (step % 7 == 0) {
      CheckLocate(RandomRow(rng), expected);
      if (HasFatalFailure()) return;
    }

    if (step % 53 == 52) {
      Commit();
    } else if (step % 211 == 210) {
      Rollback();
      if (HasFatalFailure()) return;
    }
  }
  EXPECT_GE(maxDepth, 4) << "the pages were meant to be tiny";

  // Emptying the tree leaves the root alone, a leaf again.
  while (!model->empty()) {
    auto it = model->begin();
    const Bytes key = Key(table.rows.at(FakeIndexedTable::Order(it->second)));
    ASSERT_TRUE(tree->Delete(key.data(), RefBytes(it->second).data()));
    model->erase(it);
  }
  const TreeHarness::Shape empty = tree->CheckShape();
  EXPECT_EQ(empty.pages, 1);
  EXPECT_TRUE(tree->Root()->IsLeaf());
}

// Keys that arrive in order (an autoincrement) go in at the end of the last
// page, where splits leave the new page only a few entries: the same model,
// with deletes anywhere in between, commits and rollbacks.
TEST_P(BTreeModelTest, KeysInOrderWithDeletesAndRollbacksMatchTheModel) {
  const std::uint32_t seed = TestSeed();
  SCOPED_TRACE("seed " + std::to_string(seed) + " (replay with ZELVANE_BTREE_SEED)");
  std::mt19937 rng(seed);
  const Config& config = GetParam();
  // Runs of equal keys where the configuration has few values; the text
  // index orders its number descending, so the numbers fall there.
  const std::int32_t run = config.numberRange < 100 ? 8 : 1;
  auto ordered = [&](std::int32_t i) {
    ModelRow row;
    row.number = config.withText ? -(i / run) : i / run;
    if (config.withText) row.text = "ab";
    return row;
  };

  committed = *model;
  std::int32_t next = 0;
  for (int step = 0; step < 500; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    if (model->empty() || rng() % 100 < 80) {
      const ModelRow row = ordered(next);
      // References rise with the keys, as a table's new rows' do.
      AddRow(row, {next / 4, static_cast<std::uint16_t>(next % 4)});
      ++next;
    } else {
      RemoveRandomRow(rng);
    }
    CheckTree(Expected());
    if (HasFatalFailure()) return;
    if (step % 61 == 60) {
      Commit();
    } else if (step % 149 == 148) {
      Rollback();
      if (HasFatalFailure()) return;
    }
  }
  EXPECT_GE(tree->CheckShape().depth, 3) << "the pages were meant to be tiny";
}

// A unique index's insert: a row whose key the model already holds (in any
// leaf, before or after the new pair's place: the references are drawn at
// random) is refused and leaves the tree as it was; any other goes in.
TEST_P(BTreeModelTest, UniqueInsertsRefuseExactlyTheKeysTheModelHolds) {
  const std::uint32_t seed = TestSeed();
  SCOPED_TRACE("seed " + std::to_string(seed) + " (replay with ZELVANE_BTREE_SEED)");
  std::mt19937 rng(seed);
  const ModelLess less(GetParam().withText);
  std::set<std::pair<std::int32_t, std::uint16_t>> usedRefs;
  int refused = 0;
  for (int step = 0; step < 400; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    if (!model->empty() && rng() % 100 < 15) {
      RemoveRandomRow(rng);
      if (HasFatalFailure()) return;
      continue;
    }
    const ModelRow row = RandomRow(rng);
    TVSXRecordID id;
    do {
      id = {static_cast<std::int32_t>(rng() % 3000), static_cast<std::uint16_t>(rng() % 4)};
    } while (!usedRefs.insert(FakeIndexedTable::Order(id)).second);
    const bool taken =
        std::any_of(model->begin(), model->end(), [&](const auto& entry) { return less.Compare(entry.first, row) == 0; });
    const Bytes record = Record(row);
    table.Store(id, record);
    const Bytes key = Key(record);
    TVSXKeyPath path;
    const bool inserted = tree->Root()->InsertUniqueKey(tree->session, key.data(), path, RefBytes(id).data());
    ASSERT_EQ(inserted, !taken);
    if (inserted) {
      model->emplace(row, id);
    } else {
      table.Remove(id);
      ++refused;
    }
    CheckTree(Expected());
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(refused, 20);
  EXPECT_GE(tree->CheckShape().depth, 2) << "the pages were meant to be tiny";
}

INSTANTIATE_TEST_SUITE_P(Trees, BTreeModelTest,
                         ::testing::Values(Config{"IntegersMostlyUnique", 102, false, 1000000},
                                           Config{"IntegersManyEqual", 102, false, 12},
                                           Config{"PrefixTextsResolvedByRows", 126, true, 3}),
                         [](const ::testing::TestParamInfo<Config>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vsx::btreetest
