// The reminder scheduler with a set clock: when it arms, what it shows, one
// window at a time, items changed or deleted while shown, clock changes.
#include "data/reminders/reminder_scheduler.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include "data/reminders/reminder_answer.h"
#include "tests/data/reminders/reminder_fixture.h"

namespace zelvane::remindertest {
namespace {

// The presenter reads `answer` at each showing, so a test can swap the window's behaviour after
// the scheduler is built. The ids in `shown` give the order of showings, and `deepest` above 1
// would mean that one window opened inside another.
class SchedulerTest : public ReminderTest {
 protected:
  // `items` and `queue` belong to the base class, so they exist before the scheduler takes
  // references to them and are destroyed after it.
  TReminderScheduler scheduler{items, *queue, [this](TAppointment& item) { return Present(item); }};
  std::vector<int> shown;
  int depth = 0;
  int deepest = 0;
  // What the window does with the item; by default it is dismissed.
  std::function<bool(TAppointment&)> answer = [](TAppointment& item) {
    DismissReminder(item);
    return true;
  };

  bool Present(TAppointment& item) {
    ++depth;
    deepest = std::max(deepest, depth);
    // The id is noted before `answer` runs, because an answer may delete the item and the
    // reference must not be read afterwards.
    shown.push_back(item.ID());
    const bool result = answer(item);
    --depth;
    return result;
  }

  // Runs the event loop until the scheduler is idle (timer off or waiting).
  void RunDue() {
    // An interval of 0 means something is due now, so each round lets the event loop deliver it.
    // The loop ends at -1 (off) or at a real wait, and the limit of 100 rounds keeps a scheduler
    // that stays due from hanging the test.
    for (int round = 0; round < 100 && scheduler.ArmedInterval() == 0; ++round) {
      QCoreApplication::processEvents();
    }
  }
};

TEST_F(SchedulerTest, ArmsForTheHeadAsTheClockStands) {
  struct Case {
    const char* name;
    double ahead;  // days
    int interval;  // -1: off
  };
  // Waits are rounded to whole seconds and cut to kMaxWaitMs: 10 seconds gives 10000, 1.6 seconds
  // gives 2000, and 23 days gives only the maximum. At 24 days or more the timer stays off.
  const Case cases[] = {
      {"30 days", 30, -1},
      {"24 days", 24, -1},
      {"23 days: woken each minute to read the clock", 23, TReminderScheduler::kMaxWaitMs},
      {"10 seconds", 10 * kSecond, 10000},
      {"1.6 seconds rounds to 2", 1.6 * kSecond, 2000},
      {"0.4 seconds rounds to 0: due now", 0.4 * kSecond, 0},
      {"overdue", -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The list is emptied for each case so that the new item is the only candidate for the head of
    // the queue.
    items.Clear();
    Add(1, false, clock_now + c.ahead);
    scheduler.Rebuild();
    EXPECT_EQ(scheduler.ArmedInterval(), c.interval);
  }
  items.Clear();
  scheduler.Rebuild();
  EXPECT_EQ(scheduler.ArmedInterval(), -1) << "empty queue";
}

TEST_F(SchedulerTest, EqualTimesAreShownOneAfterTheOtherInListOrder) {
  // Only item 1 lies ahead of the clock. Item 4 is the oldest and comes first, then 2 and 3, which
  // share a time and keep the order in which they were added.
  Add(1, true, clock_now + kMinute);
  Add(2, false, clock_now - kMinute);
  Add(3, false, clock_now - kMinute);
  Add(4, true, clock_now - 2 * kMinute);
  scheduler.Rebuild();
  RunDue();
  EXPECT_EQ(shown, (std::vector<int>{4, 2, 3}));
  EXPECT_EQ(deepest, 1);
  EXPECT_EQ(scheduler.ArmedInterval(), 60000) << "armed for item 1";
  // The set clock does not move by itself, so the test advances it and calls Fire() in place of
  // the timer's tick. Items 1 and 4 are tasks and are gone from the queue once dismissed.
  clock.Set(clock_now + kMinute);
  scheduler.Fire();
  RunDue();
  EXPECT_EQ(shown.back(), 1);
  // Dismissed, the scheduled items remind again at their start (10:00).
  EXPECT_EQ(QueueIDs(), (std::vector<int>{2, 3}));
}

TEST_F(SchedulerTest, NeverASecondWindowWhileOneIsShown) {
  Add(1, false, clock_now - kMinute);
  Add(2, false, clock_now - kMinute);
  // Item 2 is already due while item 1's window is open, so each of these calls has a reason to
  // show it. The interval must stay -1 until the answer returns, and only then does item 2 get its
  // turn.
  answer = [this](TAppointment& item) {
    // The window's own loop runs timers and edits: neither may start another.
    scheduler.Rebuild();
    scheduler.Fire();
    scheduler.Rearm();
    QCoreApplication::processEvents();
    EXPECT_EQ(scheduler.ArmedInterval(), -1);
    DismissReminder(item);
    return true;
  };
  scheduler.Rebuild();
  RunDue();
  EXPECT_EQ(shown, (std::vector<int>{1, 2}));
  EXPECT_EQ(deepest, 1);
}

TEST_F(SchedulerTest, SnoozedReminderComesBackAtItsNewTime) {
  TAppointment* item = Add(1, true, clock_now);
  answer = [](TAppointment& shownItem) {
    EXPECT_EQ(SnoozeReminder(shownItem, QStringLiteral("7m"), TSnoozeFrom::Now), TSnoozeResult::Done);
    return false;
  };
  scheduler.Rebuild();
  RunDue();
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_NEAR(item->NextAlarm, clock_now + 7 * kMinute, kSecond);
  // Seven minutes are 420000 ms, more than the longest single wait, so the timer is armed for one
  // minute.
  EXPECT_EQ(scheduler.ArmedInterval(), 60000);
  clock.Set(clock_now + 7 * kMinute);
  scheduler.Fire();
  RunDue();
  EXPECT_EQ(shown.size(), 2u);
}

TEST_F(SchedulerTest, AWindowThatChangesNothingIsNotShownAgainAndAgain) {
  TAppointment* item = Add(1, false, clock_now - kMinute);
  Add(2, false, clock_now);
  // Both items stay due with their times unchanged, yet each is shown once; otherwise RunDue()
  // would use up its rounds and `shown` would fill with repeats.
  answer = [](TAppointment&) { return false; };  // a failed window
  scheduler.Rebuild();
  RunDue();
  EXPECT_EQ(shown, (std::vector<int>{1, 2}));
  // Once its time changes (an edit), it is due again.
  item->NextAlarm = clock_now;
  // NextAlarm was written directly, so Rebuild() is what brings the new time into the queue. Item
  // 2 is still due at its old time and must not come back with item 1.
  scheduler.Rebuild();
  RunDue();
  EXPECT_EQ(shown, (std::vector<int>{1, 2, 1}));
}

TEST_F(SchedulerTest, ItemsDeletedOrReloadedWhileShownAreNeverTouched) {
  Add(1, false, clock_now - kMinute);
  Add(2, true, clock_now - kMinute);
  Add(3, true, clock_now + kMinute);
  // After either branch `item` refers to a destroyed object, so the scheduler may not read it once
  // the presenter returns. The second branch also runs for item 3, which reloads the list with an
  // item of the same id and time, and 3 must still appear only once.
  answer = [this](TAppointment& item) {
    if (item.ID() == 1) {
      items.Delete(items.IndexOf(&item));  // deleted while its window is open
    } else {
      scheduler.Stop();  // the list reloads under the window
      items.Clear();
      Add(3, true, clock_now - kSecond);
    }
    return true;
  };
  scheduler.Rebuild();
  RunDue();
  EXPECT_EQ(shown, (std::vector<int>{1, 2, 3}));
}

TEST_F(SchedulerTest, PresenterErrorsDoNotStopTheOthers) {
  Add(1, false, clock_now - kMinute);
  Add(2, false, clock_now - kMinute);
  answer = [](TAppointment& item) -> bool {
    // The exception leaves the presenter while it is called from the event loop, so the scheduler
    // has to catch it and go on to item 2. Item 1 keeps its time but is not tried again.
    if (item.ID() == 1) throw std::runtime_error("no window");
    DismissReminder(item);
    return true;
  };
  scheduler.Rebuild();
  RunDue();
  EXPECT_EQ(shown, (std::vector<int>{1, 2}));
}

TEST_F(SchedulerTest, ClockChangesAreReadAtTheNextWakeUp) {
  Add(1, false, clock_now + 30 * kMinute);
  scheduler.Rebuild();
  EXPECT_EQ(scheduler.ArmedInterval(), 60000);
  // The machine slept 40 minutes (or the clock was set forward).
  clock.Set(clock_now + 40 * kMinute);
  // Rearm() reads the clock anew without rebuilding the queue. The reminder is now 10 minutes
  // overdue, so the interval drops from a minute to 0.
  scheduler.Rearm();
  EXPECT_EQ(scheduler.ArmedInterval(), 0);
  RunDue();
  EXPECT_EQ(shown, (std::vector<int>{1}));
}

TEST_F(SchedulerTest, ATickBeforeTheTimeShowsNothing) {
  Add(1, false, clock_now + 30 * kMinute);
  scheduler.Rebuild();
  // The clock was set back after arming: the wake-up finds nothing due.
  clock.Set(clock_now - 10 * kMinute);
  // The reminder is now 40 minutes ahead, so Fire() must compare with the clock rather than trust
  // the tick, and then arm again.
  scheduler.Fire();
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(scheduler.ArmedInterval(), 60000);
}

TEST_F(SchedulerTest, ADayChangeArmsAReminderThatCameUnder24Days) {
  Add(1, false, clock_now + 30);
  scheduler.Rebuild();
  EXPECT_EQ(scheduler.ArmedInterval(), -1);
  // Seven days later 23 days remain, which is under the limit. While the timer is off no tick can
  // notice this, so a Rebuild() has to.
  clock.Set(clock_now + 7);
  scheduler.Rebuild();
  EXPECT_EQ(scheduler.ArmedInterval(), 60000);
}

TEST_F(SchedulerTest, RecurringDismissMovesToTheNextOccurrence) {
  TAppointment* item = Add(1, false, 0);
  item->SetRecurringString(QStringLiteral("RRULE:FREQ=DAILY"));
  item->RemindInfo.Remind = true;
  item->RemindInfo.RemindMinBefore = 15;
  // The rule and the lead must be set first, since the alarm is worked out from them: the 10:00
  // start less 15 minutes gives 9:45.
  item->UpdateNextAlarm(false, false);
  EXPECT_NEAR(item->NextAlarm, At(2025, 3, 10, 9, 45), kSecond);
  scheduler.Rebuild();
  clock.Set(At(2025, 3, 10, 9, 45));
  scheduler.Fire();
  RunDue();
  EXPECT_EQ(shown, (std::vector<int>{1}));
  EXPECT_NEAR(item->NextAlarm, At(2025, 3, 11, 9, 45), kSecond);
}

TEST_F(SchedulerTest, ADueReminderFiresFromTheEventLoop) {
  // The clock stands still, so the reminder is still 0.4 seconds ahead when the timer fires. The
  // due check has to round as the arming did, or nothing would be shown.
  Add(1, false, clock_now + 0.4 * kSecond);
  scheduler.Rebuild();
  EXPECT_TRUE(shown.empty()) << "never from inside Rebuild";
  // This timer runs on real time, unlike the set clock, and ends the wait after two seconds if the
  // reminder never comes.
  QElapsedTimer waited;
  waited.start();
  while (shown.empty() && waited.elapsed() < 2000) QCoreApplication::processEvents();
  EXPECT_EQ(shown, (std::vector<int>{1}));
}

}  // namespace
}  // namespace zelvane::remindertest
