// The bottom-up build of a tree from sorted entries: the tree it leaves is
// the one appending the same entries in order leaves (every level, page by
// page, byte by byte but for page numbers), it stays a working tree for the
// inserts and deletes that follow, and a build given the wrong number of
// entries or a tree that is not empty is refused.
#include "engine/storage/btree/btree_bulk_build.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/storage/btree/page_key_ref.h"
#include "tests/engine/storage/btree/btree_fixtures.h"

namespace vsx::btreetest {
namespace {

// Every page's entries level by level from the root, children in order;
// a node entry's child page number is left out (page numbers differ between
// two builds), the order of the pages stands for it.
std::vector<std::vector<Bytes>> Levels(TreeHarness& h) {
  std::vector<std::vector<Bytes>> levels;
  std::vector<std::int32_t> level{h.rootPageNo};
  while (!level.empty()) {
    std::vector<Bytes>& pages = levels.emplace_back();
    std::vector<std::int32_t> below;
    for (std::int32_t pageNo : level) {
      TVSXBTreePagePtr page = h.Page(pageNo);
      Bytes bytes;
      bytes.push_back(static_cast<std::byte>(page->IsLeaf()));
      for (std::int32_t e = 0; e < page->EntryCount(); ++e) {
        bytes.insert(bytes.end(), page->EntryKey(e), page->EntryKey(e) + page->KeySize());
        if (page->IsLeaf()) {
          bytes.insert(bytes.end(), page->EntryRef(e), page->EntryRef(e) + page->RefSize());
        } else {
          below.push_back(page->ChildPageNo(e));
        }
      }
      pages.push_back(std::move(bytes));
    }
    level = std::move(below);
  }
  return levels;
}

struct BuildCase {
  int leafEntries;  // leaf capacity of the page size
  int count;
};

class BTreeBulkBuildTest : public ::testing::TestWithParam<BuildCase> {
 protected:
  std::uint16_t PageSize() const {
    return static_cast<std::uint16_t>(TVSXPage::kHeaderSize + 18 + 6 * GetParam().leafEntries);
  }
  static Bytes Value(int i) { return PageValue(static_cast<std::uint16_t>(i % 7 + 1)); }

  TVSXPageKeyRef keyRef;
};

TEST_P(BTreeBulkBuildTest, LeavesTheTreeThatAppendingTheEntriesLeaves) {
  const int count = GetParam().count;
  TreeHarness appended(keyRef, PageSize());
  TreeHarness built(keyRef, PageSize());
  std::vector<WalkEntry> expected;
  {
    TVSXBTreePagePtr root = built.Root();
    TVSXBTreeBulkBuild build(*root, built.session, count);
    for (int i = 0; i < count; ++i) {
      const Bytes key = PageKey(3 * i);
      appended.Insert(key.data(), Value(i).data());
      build.Add(key.data(), Value(i).data());
      expected.push_back({key, Value(i)});
    }
    build.Finish();
  }
  built.Commit();
  built.CheckIntegrity();
  EXPECT_EQ(built.CheckShape().entries, count);
  EXPECT_EQ(Levels(built), Levels(appended));
  EXPECT_EQ(built.Walk(true), expected);

  // Inserts between the built entries and deletes keep it a sound tree.
  for (int i = 0; i < count; i += 2) {
    const Bytes key = PageKey(3 * i + 1);
    built.Insert(key.data(), Value(i).data());
    expected.push_back({key, Value(i)});
  }
  for (int i = 0; i < count; i += 3) ASSERT_TRUE(built.Delete(PageKey(3 * i).data(), Value(i).data()));
  std::erase_if(expected, [](const WalkEntry& e) {
    const std::int32_t key = codec::LoadI32LE(e.key.data());
    return key % 3 == 0 && (key / 3) % 3 == 0;
  });
  std::sort(expected.begin(), expected.end(), [](const WalkEntry& a, const WalkEntry& b) {
    return codec::LoadI32LE(a.key.data()) < codec::LoadI32LE(b.key.data());
  });
  built.Commit();
  built.CheckIntegrity();
  built.CheckShape();
  EXPECT_EQ(built.Walk(true), expected);
}

// Empty, one entry, a full root leaf, one past it (the first split), the
// last page of a level fuller than a split leaves it, a full root node and
// one entry past it (three levels), deep trees on the smallest pages the
// build serves (three node entries), and wider pages.
INSTANTIATE_TEST_SUITE_P(Sizes, BTreeBulkBuildTest,
                         ::testing::Values(BuildCase{4, 0}, BuildCase{4, 1}, BuildCase{4, 4}, BuildCase{4, 5},
                                           BuildCase{4, 7}, BuildCase{4, 9}, BuildCase{4, 10}, BuildCase{4, 300},
                                           BuildCase{8, 64}, BuildCase{8, 65}, BuildCase{20, 3000}),
                         [](const auto& info) {
                           return "leaf" + std::to_string(info.param.leafEntries) + "_count" +
                                  std::to_string(info.param.count);
                         });

TEST(BTreeBulkBuildMisuseTest, PagesOfTwoNodeEntriesAreNotServed) {
  TVSXPageKeyRef keyRef;
  TreeHarness narrow(keyRef, static_cast<std::uint16_t>(TVSXPage::kHeaderSize + 18 + 6 * 3));
  TreeHarness wide(keyRef, static_cast<std::uint16_t>(TVSXPage::kHeaderSize + 18 + 6 * 4));
  EXPECT_FALSE(TVSXBTreeBulkBuild::Serves(*narrow.Root()));
  EXPECT_TRUE(TVSXBTreeBulkBuild::Serves(*wide.Root()));
  TVSXBTreePagePtr root = narrow.Root();
  EXPECT_THROW(TVSXBTreeBulkBuild(*root, narrow.session, 5), std::logic_error);
}

TEST(BTreeBulkBuildMisuseTest, AWrongCountOrATreeWithEntriesIsRefused) {
  TVSXPageKeyRef keyRef;
  TreeHarness h(keyRef, static_cast<std::uint16_t>(TVSXPage::kHeaderSize + 18 + 6 * 4));
  {
    TVSXBTreePagePtr root = h.Root();
    TVSXBTreeBulkBuild build(*root, h.session, 2);
    build.Add(PageKey(1).data(), PageValue(1).data());
    EXPECT_THROW(build.Finish(), std::logic_error);
    build.Add(PageKey(2).data(), PageValue(1).data());
    EXPECT_THROW(build.Add(PageKey(3).data(), PageValue(1).data()), std::logic_error);
    build.Finish();
  }
  TVSXBTreePagePtr root = h.Root();
  EXPECT_THROW(TVSXBTreeBulkBuild(*root, h.session, 1), std::logic_error);
}

}  // namespace
}  // namespace vsx::btreetest
