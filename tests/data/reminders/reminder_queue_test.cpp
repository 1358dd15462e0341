// The reminder queue: which items wait and in what order, against a simple
// model (a stable sort of (time, list position)).
#include "data/reminders/reminder_queue.h"

#include <algorithm>
#include <random>

#include "tests/data/reminders/reminder_fixture.h"

namespace zelvane::remindertest {
namespace {

TEST_F(ReminderTest, QueueTakesDueItemsInTimeThenListOrder) {
  struct Row {
    int id;
    bool task;
    double alarm;
    int completed;
  };
  const double t = At(2025, 3, 10, 12);
  const Row rows[] = {
      {1, true, t + kMinute, 0},        // later
      {2, true, t, 100},                // finished task: never
      {3, false, t, 100},               // finished scheduled item: still reminds
      {4, true, 0.0005, 0},             // no reminder within the tolerance
      {5, true, t, 40},                 // same time as 3: after it, by list order
      {6, false, 0, 0},                 // no reminder
      {7, false, t - 2, 0},             // overdue: first
      {8, true, t + 0.0004 * kSecond, 0},  // the same millisecond as 3 and 5
      {9, true, t + 24 * 3600 * kSecond * 30, 0},  // a month ahead: queued all the same
  };
  for (const Row& row : rows) Add(row.id, row.task, row.alarm, row.completed);
  RebuildAlarmQueue(items, *queue);
  EXPECT_EQ(QueueIDs(), (std::vector<int>{7, 3, 5, 8, 1, 9}));
  // Rebuilding does not add an item twice.
  RebuildAlarmQueue(items, *queue);
  EXPECT_EQ(queue->Count(), 6);
}

TEST_F(ReminderTest, ManyItemsFollowTheModel) {
  std::mt19937 random(49);
  std::uniform_int_distribution<int> minutes(-3000, 60 * 24 * 40);
  std::uniform_int_distribution<int> percent(0, 4);
  struct Model {
    long long ms;
    int position;
    int id;
  };
  std::vector<Model> model;
  for (int id = 1; id <= 5000; ++id) {
    const bool task = id % 3 != 0;
    // Many equal times, to test the order among them.
    const double alarm = id % 7 == 0 ? 0 : clock_now + minutes(random) * kMinute;
    const int completed = percent(random) == 4 ? 100 : 0;
    Add(id, task, alarm, completed);
    if (alarm > 0 && (!task || completed < 100)) model.push_back({std::llround(alarm * 86400000.0), id - 1, id});
  }
  std::stable_sort(model.begin(), model.end(), [](const Model& a, const Model& b) { return a.ms < b.ms; });
  RebuildAlarmQueue(items, *queue);
  std::vector<int> expected;
  for (const Model& m : model) expected.push_back(m.id);
  EXPECT_EQ(QueueIDs(), expected) << "seed 49";
}

}  // namespace
}  // namespace zelvane::remindertest
