// Damaged index pages read from storage: every one gives an engine error,
// never a read past the page, a loop or a crash.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "engine/storage/btree/page_key_ref.h"
#include "engine/storage/table/record_page_index.h"
#include "engine/storage/table/scan_search_condition.h"
#include "tests/engine/storage/btree/btree_fixtures.h"
#include "tests/engine/storage/file/file_format_fixtures.h"
#include "tests/support/engine_error_util.h"

namespace vsx::btreetest {
namespace {

using fixtures::Hex;
using testutil::RaisedBy;

constexpr std::uint16_t kPageSize = 40 + 18 + 4 * 6;  // leaves of 4, nodes of 3

// A committed three-level page-map tree over the keys 1..30.
class DamagedTreeTest : public ::testing::Test {
 protected:
  DamagedTreeTest() : h(keyRef, kPageSize) {
    // Built by shape, not by inserts, so the damage below meets the same pages
    // whatever the split rule: leaves of two keys, the last of four.
    std::vector<std::vector<std::int32_t>> leaves;
    for (std::int32_t key = 1; key < 27; key += 2) leaves.push_back({key, key + 1});
    leaves.push_back({27, 28, 29, 30});
    const auto levels = BuildPageTree(h, leaves, {{2, 2, 2, 2, 2, 2, 2}, {2, 2, 3}, {3}});
    // A leaf split off a fuller one keeps the moved entries' bytes past its
    // last entry: a damage that lengthens entries reads them.
    for (std::size_t i = 0; i + 1 < leaves.size(); ++i) {
      TVSXBTreePagePtr page = h.Page(levels[0][i]);
      page->SetEntryCount(4);
      for (std::int32_t e = 2; e < 4; ++e) {
        page->SetEntryKey(e, PageKey(leaves[i][0] + e).data());
        page->SetEntryRef(e, PageValue(1).data());
      }
      page->SetEntryCount(2);
    }
    h.Commit();
    // Down the second children to the last node and its second leaf.
    node = h.rootPageNo;
    for (;;) {
      TVSXBTreePagePtr page = h.Page(node);
      EXPECT_FALSE(page->IsLeaf());
      const std::int32_t child = page->ChildPageNo(1);
      if (h.Page(child)->IsLeaf()) {
        leaf = child;
        leafKey = codec::LoadI32LE(h.Page(leaf)->EntryKey(0));
        break;
      }
      node = child;
    }
    EXPECT_NE(node, h.rootPageNo);
    h.pm.ReleaseAll();
  }
  // Overwrites stored bytes of a page's data area; the next read sees them.
  void Damage(std::int32_t pageNo, std::size_t offset, const Bytes& bytes) {
    Bytes& image = h.pm.stored.at(pageNo);
    std::copy(bytes.begin(), bytes.end(), image.begin() + TVSXPage::kHeaderSize + static_cast<long>(offset));
  }
  int Find(std::int32_t key) {
    return RaisedBy([&] {
             TVSXKeyPath path;
             (void)h.Find(PageKey(key).data(), PageValue(1).data(), path);
           }).code;
  }
  // Runs every operation over the damaged tree; each may fail, but only with
  // an engine error. Returns the codes seen.
  std::set<int> EveryOperation() {
    std::set<int> codes;
    auto run = [&](const std::function<void()>& body) {
      codes.insert(RaisedBy(body).code);
      h.pm.DiscardChanges(h.session);
      h.pm.ReleaseAll();
    };
    for (std::int32_t key : {0, 1, 13, 22, 30, 31, leafKey}) {
      run([&] { (void)Find(key); });
      for (std::uint8_t kind = sckNone; kind <= sckGreaterOrEqual; ++kind) {
        for (bool forward : {true, false}) {
          run([&] {
            TVSXKeyPath path;
            (void)h.Locate(forward, kind, PageKey(key).data(), path);
          });
        }
      }
      run([&] { h.Insert(PageKey(key).data(), PageValue(2).data()); });
      run([&] { (void)h.Delete(PageKey(key).data(), PageValue(1).data()); });
    }
    run([&] { (void)h.Walk(true); });
    run([&] { (void)h.Walk(false); });
    run([&] { h.CheckIntegrity(); });
    run([&] { h.Root()->FreePages(h.session, false); });
    return codes;
  }

  TVSXPageKeyRef keyRef;
  TreeHarness h;
  std::int32_t node = -1;
  std::int32_t leaf = -1;
  std::int32_t leafKey = 0;
};

// What a damaged tree may answer: nothing, an integrity error, a damaged
// page, a tree too deep, or the page manager's refusal of a page.
bool AnEngineAnswer(int code) {
  return code == 0 || (code >= 20028 && code <= 20034) || code == 20194 || code == 20299 || code == 20300 ||
         code == 20153 || code == 20154;
}

TEST_F(DamagedTreeTest, TheUndamagedTreeAnswersEveryOperation) {
  EXPECT_EQ(Find(13), 0);
  EXPECT_EQ(EveryOperation(), (std::set<int>{0}));
}

struct DamageCase {
  const char* what;
  bool onLeaf;  // else on the node
  std::size_t offset;
  const char* bytes;
  int code;  // what a find through the page raises
};

class DamageCaseTest : public DamagedTreeTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamageCaseTest, GivesAnEngineError) {
  const DamageCase& c = GetParam();
  Damage(c.onLeaf ? leaf : node, c.offset, Hex(c.bytes));
  // The leaf holds keys 13..16 or so; every find passing the node reads it.
  std::set<int> codes = EveryOperation();
  EXPECT_TRUE(codes.count(c.code)) << "codes seen: " << ::testing::PrintToString(codes);
  for (int code : codes) EXPECT_TRUE(AnEngineAnswer(code)) << code;
}

const DamageCase kDamageCases[] = {
    {"leaf key size", true, 12, "0500", 20299},
    {"leaf entries beyond the page", true, 14, "ff00", 20299},
    {"extra header pushes entries out", true, 16, "3000", 20299},
    {"entry extension lengthens entries", true, 11, "01", 20194},
    {"node without entries", false, 14, "0000", 20299},
    {"node entries beyond the page", false, 14, "0500", 20299},
    {"child below zero", false, 18 + 8 + 4, "ffffff80", 20299},
    {"child is the root", false, 18 + 8 + 4, "00000000", 20299},
    {"child is the node itself", false, 18 + 4, "ffffffff", 20299},
    {"leaf claims to be a node", true, 1, "00", 20154},
};

INSTANTIATE_TEST_SUITE_P(Cases, DamageCaseTest, ::testing::ValuesIn(kDamageCases),
                         [](const ::testing::TestParamInfo<DamageCase>& info) { return CaseName(info.param.what); });

TEST_F(DamagedTreeTest, ANodeEntryPointingAtItselfIsCaught) {
  Bytes self(4);
  codec::StoreI32LE(self.data(), node);
  Damage(node, 18 + 4, self);
  const std::set<int> codes = EveryOperation();
  EXPECT_TRUE(codes.count(20299));
  for (int code : codes) EXPECT_TRUE(AnEngineAnswer(code)) << code;
}

TEST_F(DamagedTreeTest, ASharedChildIsFreedOnce) {
  TVSXBTreePagePtr nodePage = h.Page(node);
  const Bytes shared(nodePage->EntryRef(0), nodePage->EntryRef(0) + 4);
  nodePage.reset();
  h.pm.ReleaseAll();
  Damage(node, 18 + 8 + 4, shared);  // entry 1 points where entry 0 does
  h.Root()->FreePages(h.session, false);
  const TVSXPageSessionEntry* session = h.pm.Session(h.session);
  ASSERT_NE(session, nullptr);
  std::set<std::int32_t> removed;
  for (std::int32_t i = 0; i < session->RemovedPages.Count(); ++i)
    EXPECT_TRUE(removed.insert(session->RemovedPages[i]).second) << "freed twice: " << session->RemovedPages[i];
  h.pm.DiscardChanges(h.session);
  EXPECT_EQ(RaisedBy([&] { h.CheckIntegrity(); }).code, 20034);  // child 0's next is not child 1
}

TEST_F(DamagedTreeTest, APageOfAnotherTypeIsRefusedByThePageManager) {
  h.pm.stored.at(leaf)[8] = std::byte{10};
  EXPECT_TRUE(EveryOperation().count(20153));
}

TEST_F(DamagedTreeTest, AChainThatStepsOntoAnEmptyPageIsDamaged) {
  TVSXBTreePagePtr leafPage = h.Page(leaf);
  const std::int32_t next = leafPage->NextPageNo();
  leafPage.reset();
  h.pm.ReleaseAll();
  Damage(next, 14, Hex("0000"));
  EXPECT_EQ(RaisedBy([&] { (void)h.Walk(true); }).code, 20299);
}

TEST_F(DamagedTreeTest, ARootThatClaimsToBeAChildCannotSplitIntoAParent) {
  Damage(h.rootPageNo, 0, Hex("00"));
  // Enough new keys at the end to split the leaves, the nodes and the root.
  const int code = RaisedBy([&] {
                     for (std::int32_t key = 31; key <= 200; ++key)
                       h.Insert(PageKey(key).data(), PageValue(1).data());
                   }).code;
  EXPECT_EQ(code, 20299);
}

TEST(DamagedPageIndexTest, ALeafChainThatLoopsIsCaught) {
  testing::FakePageManager pm(kPageSize);
  TVSXBTreeRecordPageIndex index(pm);
  index.SetMaxRecordsPerPage(10);
  index.CreateTree(1);
  for (std::int32_t p = 1; p <= 20; ++p) index.AddRecords(1, p * 10, 1);
  TVSXKeyPath first;
  TVSXKeyPath last;
  ASSERT_TRUE(index.PathFirst(1, first));
  ASSERT_TRUE(index.PathLast(1, last));
  index.LoadIndexPage(1, last.Deepest().PageNo)->SetNextPageNo(first.Deepest().PageNo);
  EXPECT_EQ(RaisedBy([&] { (void)index.VerifyRecordCount(1, 20); }).code, 20299);
  std::int32_t page = 0;
  std::int32_t slot = 0;
  EXPECT_EQ(RaisedBy([&] { index.LocatePosition(1, page, slot, 100); }).code, 20299);
  // A path resting past its page's entries is not a position.
  last.Deepest().EntryNo = 7;
  EXPECT_EQ(RaisedBy([&] { (void)index.GetPageValue(1, last); }).code, 20107);
}

}  // namespace
}  // namespace vsx::btreetest
