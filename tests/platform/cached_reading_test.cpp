#include "platform/cached_reading.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/memory_status.h"

namespace platform {
namespace {

using namespace std::chrono_literals;
using Clock = TCachedReading<int>::Clock;

// A reader that counts its calls and a clock the test moves by hand.
class CachedReadingTest : public ::testing::Test {
 protected:
  int m_reads = 0;
  Clock::time_point m_now = Clock::time_point{} + 100s;
  TCachedReading<int> m_reading{[this] { return ++m_reads; }, 1s, [this] { return m_now; }};
};

TEST_F(CachedReadingTest, ReadsOncePerIntervalAndAgainWhenItEnds) {
  struct Step {
    Clock::duration advance;
    int expected;
  };
  const Step steps[] = {
      {0ms, 1},    // first call reads
      {0ms, 1},    // same instant: kept
      {999ms, 1},  // still younger than the interval
      {1ms, 2},    // exactly the interval old: read again
      {500ms, 2},  // kept from the new reading on
      {10s, 3},    // long after: one read, not one per missed interval
  };
  for (const Step& step : steps) {
    m_now += step.advance;
    EXPECT_EQ(m_reading.Get(), step.expected);
  }
  EXPECT_EQ(m_reads, 3);
}

TEST_F(CachedReadingTest, InvalidateAndAClockGoingBackReadAgain) {
  EXPECT_EQ(m_reading.Get(), 1);
  m_reading.Invalidate();
  EXPECT_EQ(m_reading.Get(), 2);
  m_now -= 10ms;
  EXPECT_EQ(m_reading.Get(), 3);
  EXPECT_EQ(m_reading.Get(), 3);
}

TEST_F(CachedReadingTest, ThreadsShareOneReading) {
  std::vector<std::thread> threads;
  std::vector<int> answers(8);
  for (std::size_t i = 0; i < answers.size(); ++i)
    threads.emplace_back([this, &answers, i] {
      for (int n = 0; n < 1000; ++n) answers[i] = m_reading.Get();
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(m_reads, 1);
  for (const int answer : answers) EXPECT_EQ(answer, 1);
}

TEST(AvailablePhysicalMemoryTest, OverrideWinsOverTheKeptReadingAndLiftingItReadsAfresh) {
  EXPECT_GT(AvailablePhysicalMemory(), 0u);
  SetAvailablePhysicalMemoryOverride(12345);
  EXPECT_EQ(AvailablePhysicalMemory(), 12345u);
  SetAvailablePhysicalMemoryOverride(std::nullopt);
  EXPECT_NE(AvailablePhysicalMemory(), 12345u);
}

}  // namespace
}  // namespace platform
