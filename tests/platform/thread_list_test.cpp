#include "platform/thread_list.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace platform {
namespace {

TEST(ThreadListTest, TheOwningThreadMayLockAgain) {
  TThreadList<int> list;
  list.Add(1);
  list.Add(1);  // ignored
  auto outer = list.LockList();
  {
    auto inner = list.LockList();  // re-entrant
    inner->push_back(2);
  }
  EXPECT_EQ(*outer, (std::vector<int>{1, 2}));
}

TEST(ThreadListTest, DuplicatesAndRemove) {
  TThreadList<int> list;
  list.Duplicates = dupError;
  list.Add(5);
  EXPECT_THROW(list.Add(5), EStringListError);
  list.Duplicates = dupAccept;
  list.Add(5);
  list.Remove(5);
  EXPECT_EQ(*list.LockList(), (std::vector<int>{5}));
  list.Remove(9);
  list.Clear();
  EXPECT_TRUE(list.LockList()->empty());
}

TEST(ThreadListTest, ThreadsAddWithoutLosingItems) {
  TThreadList<int> list;
  list.Duplicates = dupAccept;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&list, t] {
      for (int i = 0; i < 1000; ++i) list.Add(t * 1000 + i);
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(list.LockList()->size(), 4000u);
}

}  // namespace
}  // namespace platform
