#include "engine/storage/btree/entry_sorter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace vsx {
namespace {

using Entry = std::vector<std::byte>;

// Entries of entrySize bytes ordered by their first 4 bytes (a key with
// many duplicates); the rest tells entries apart.
int KeyOrder(const std::byte* a, const std::byte* b) {
  std::uint32_t x, y;
  std::memcpy(&x, a, 4);
  std::memcpy(&y, b, 4);
  return x < y ? -1 : (x > y ? 1 : 0);
}

struct SortCase {
  const char* name;
  std::size_t entrySize;
  int count;
  std::size_t memoryBound;  // 0: the default
  bool runsOnFile;
};

class EntrySorterTest : public ::testing::TestWithParam<SortCase> {
 protected:
  void TearDown() override { TVSXEntrySorter::SetMemoryBound(0); }
};

// Against std::sort: every entry comes out once, in key order, whether the
// entries fit one block, several, or go to runs on a file.
TEST_P(EntrySorterTest, HandsOutEveryEntryOnceInOrder) {
  const SortCase& c = GetParam();
  TVSXEntrySorter::SetMemoryBound(c.memoryBound);
  std::mt19937 random(static_cast<unsigned>(c.count) * 31u + static_cast<unsigned>(c.entrySize));
  TVSXEntrySorter sorter(c.entrySize, KeyOrder);
  std::vector<Entry> model;
  for (int i = 0; i < c.count; ++i) {
    Entry entry(c.entrySize);
    for (std::byte& b : entry) b = static_cast<std::byte>(random());
    const std::uint32_t key = random() % std::max(1, c.count / 3);
    std::memcpy(entry.data(), &key, 4);
    sorter.Add(entry.data());
    model.push_back(entry);
  }
  EXPECT_EQ(sorter.Count(), c.count);
  EXPECT_EQ(sorter.RunCount() > 0, c.runsOnFile);
  std::vector<Entry> out;
  sorter.Visit([&](const std::byte* entry) { out.emplace_back(entry, entry + c.entrySize); });
  ASSERT_EQ(out.size(), model.size());
  EXPECT_TRUE(std::is_sorted(out.begin(), out.end(),
                             [](const Entry& a, const Entry& b) { return KeyOrder(a.data(), b.data()) < 0; }));
  std::sort(out.begin(), out.end());
  std::sort(model.begin(), model.end());
  EXPECT_EQ(out, model);
}

INSTANTIATE_TEST_SUITE_P(Cases, EntrySorterTest,
                         ::testing::Values(SortCase{"None", 12, 0, 0, false}, SortCase{"One", 12, 1, 0, false},
                                           SortCase{"OneBlock", 12, 5000, 0, false},
                                           SortCase{"SeveralBlocks", 12, 70000, 0, false},
                                           SortCase{"WideEntriesSmallBlocks", 5000, 300, 0, false},
                                           SortCase{"RunsOnFile", 20, 30000, 100000, true},
                                           SortCase{"RunsOfTheLeastSize", 300, 1000, 1, true}),
                         [](const ::testing::TestParamInfo<SortCase>& info) { return std::string(info.param.name); });

// Key words ahead of each entry: two words that agree with the order where
// they differ (the first one coarse, with its top bit set for half the
// entries, so a signed comparison would misplace them), equal for many
// entries, whose ties the order settles. The entries come out in the
// order's order, in memory and through runs on a file.
TEST(EntrySorterKeyWordsTest, KeyWordsDecideWhereTheyDifferAndTheOrderWhereTheyTie) {
  constexpr std::size_t kEntrySize = 2 * 8 + 8;
  // The value an entry stands for: in its last 8 bytes.
  const auto value = [](const std::byte* e) {
    std::uint64_t v;
    std::memcpy(&v, e + 16, 8);
    return v;
  };
  const auto order = [&](const std::byte* a, const std::byte* b) {
    const std::uint64_t x = value(a);
    const std::uint64_t y = value(b);
    return x < y ? -1 : (x > y ? 1 : 0);
  };
  for (const std::size_t bound : {std::size_t{0}, std::size_t{1}}) {
    TVSXEntrySorter::SetMemoryBound(bound);
    std::mt19937_64 random(77);
    TVSXEntrySorter sorter(kEntrySize, order, 2);
    std::vector<std::uint64_t> model;
    for (int i = 0; i < 3000; ++i) {
      const std::uint64_t v = random() % 100000;
      std::byte entry[kEntrySize];
      // Word 0: the value's top part, shifted to the top bit; word 1: its
      // middle part; the low part is left to the order.
      const std::uint64_t w0 = (v / 10000) << 60;
      const std::uint64_t w1 = (v / 100) % 100;
      std::memcpy(entry, &w0, 8);
      std::memcpy(entry + 8, &w1, 8);
      std::memcpy(entry + 16, &v, 8);
      sorter.Add(entry);
      model.push_back(v);
    }
    std::vector<std::uint64_t> out;
    sorter.Visit([&](const std::byte* entry) { out.push_back(value(entry)); });
    std::sort(model.begin(), model.end());
    EXPECT_EQ(out, model) << "memory bound " << bound;
  }
  TVSXEntrySorter::SetMemoryBound(0);
}

}  // namespace
}  // namespace vsx
