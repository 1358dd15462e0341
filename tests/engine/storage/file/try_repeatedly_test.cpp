#include "engine/storage/file/try_repeatedly.h"

#include <gtest/gtest.h>

#include <vector>

namespace vsx {
namespace {

std::vector<int> g_sleeps;
void RecordSleep(int ms) {
  g_sleeps.push_back(ms);
}

TEST(TryRepeatedlyTest, SleepsAfterEveryFailedAttemptTheLastIncluded) {
  const struct {
    int count;
    int succeedOn;  // attempt number that succeeds, 0 = never
    bool result;
    int attempts;
    int sleeps;
  } cases[] = {
      {4, 0, false, 4, 4}, {4, 1, true, 1, 0}, {4, 3, true, 3, 2}, {4, 4, true, 4, 3}, {0, 1, false, 0, 0}};
  for (const auto& c : cases) {
    g_sleeps.clear();
    int attempts = 0;
    const bool result = TryRepeatedly(
        c.count, 20, [&] { return ++attempts == c.succeedOn; }, RecordSleep);
    EXPECT_EQ(result, c.result) << c.count << "/" << c.succeedOn;
    EXPECT_EQ(attempts, c.attempts);
    EXPECT_EQ(g_sleeps, std::vector<int>(static_cast<std::size_t>(c.sleeps), 20));
  }
}

}  // namespace
}  // namespace vsx
