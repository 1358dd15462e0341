/*
 * Checks the in-memory bookkeeping of page numbers set aside for later use, with no page manager
 * or storage involved. A number moves from reserved to outstanding when taken, then either returns
 * to the reserve or leaves it for good once stored. The remaining cases pin down the sizing
 * arithmetic: the cap, the growth of runs and the top-up at a commit.
 */
#include "engine/storage/file/page_reserve.h"

#include <gtest/gtest.h>

#include <vector>

namespace vsx {
namespace {

TEST(PageReserveTest, PagesGoOutLowestFirstAndComeBackUntilStored) {
  TVSXPageReserve reserve;
  // Unsorted on purpose, so that taking 4 and then 5 shows the order comes from the reserve, not
  // from the call to Add.
  const std::vector<std::int32_t> run{9, 4, 7, 5};
  reserve.Add(run);
  EXPECT_EQ(reserve.Take(), 4);
  EXPECT_EQ(reserve.Take(), 5);
  EXPECT_TRUE(reserve.IsOutstanding(4));
  EXPECT_FALSE(reserve.IsReserved(4));
  reserve.GiveBack(4);  // a discarded page
  EXPECT_TRUE(reserve.IsReserved(4));
  EXPECT_EQ(reserve.Take(), 4);
  const std::vector<std::int32_t> stored{4, 5};
  reserve.Stored(stored);
  EXPECT_EQ(reserve.OutstandingCount(), 0);
  EXPECT_FALSE(reserve.IsReserved(4) || reserve.IsOutstanding(4));
  EXPECT_EQ(reserve.Size(), 2);
  EXPECT_EQ(reserve.TakeAll(), (std::vector<std::int32_t>{7, 9}));
  EXPECT_TRUE(reserve.Empty());
}

TEST(PageReserveTest, CapFollowsTheFileWithinItsBounds) {
  struct Case {
    std::int32_t pageCount, pageSize, pagesPerExtent, cap;
  };
  // The expected caps fit a tenth of the file, held between 256 KiB and 4 MiB of pages and never
  // below an extent: 262144 / 65535 gives 4, which an extent of 8 raises to 8.
  for (const Case c : {Case{0, 4096, 8, 64}, Case{5000, 4096, 8, 500}, Case{100000, 4096, 8, 1024},
                       Case{0, 65535, 8, 8}, Case{0, 65535, 1, 4}, Case{0, 50, 8, 5242},
                       Case{10'000'000, 50, 8, 83886}}) {
    EXPECT_EQ(TVSXPageReserve::Cap(c.pageCount, c.pageSize, c.pagesPerExtent), c.cap)
        << c.pageCount << " pages of " << c.pageSize;
  }
}

// Runs outside a commit start at an extent and double up to the cap; a
// commit starts them over.
TEST(PageReserveTest, RunsDoubleUpToTheCap) {
  TVSXPageReserve reserve;
  std::vector<std::int32_t> runs;
  for (int i = 0; i < 6; ++i) runs.push_back(reserve.NextRun(100, 8));
  // After 64 the doubled run would be 128, so the cap cuts it to 100.
  EXPECT_EQ(runs, (std::vector<std::int32_t>{8, 16, 32, 64, 100, 100}));
  reserve.StartRuns();
  EXPECT_EQ(reserve.NextRun(100, 8), 8);
  EXPECT_EQ(reserve.NextRun(4, 8), 4);  // a cap below the extent wins
}

TEST(PageReserveTest, ACommitTopsUpOnlyWhenTheNextLikeTransactionWouldRunShort) {
  TVSXPageReserve reserve;
  EXPECT_EQ(reserve.TopUpFor(0, 100, 8), 0);
  EXPECT_EQ(reserve.TopUpFor(1, 100, 8), 8);    // at least an extent
  EXPECT_EQ(reserve.TopUpFor(30, 100, 8), 60);  // two such transactions
  EXPECT_EQ(reserve.TopUpFor(80, 100, 8), 100);
  const std::vector<std::int32_t> held{1, 2, 3, 4, 5};
  reserve.Add(held);
  EXPECT_EQ(reserve.TopUpFor(5, 100, 8), 0);
  // Twice 6 is 12, less the 5 held leaves 7; the extent minimum applies before the held pages are
  // subtracted.
  EXPECT_EQ(reserve.TopUpFor(6, 100, 8), 7);
  // The excess leaves from the high end, so the lowest numbers stay for Take.
  EXPECT_EQ(reserve.TakeExcess(3), (std::vector<std::int32_t>{5, 4}));
  EXPECT_EQ(reserve.Size(), 3);
}

}  // namespace
}  // namespace vsx
