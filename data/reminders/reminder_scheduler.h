// data/reminders/reminder_scheduler.h
// TReminderScheduler: the reminder queue (reminder_queue.h) served by one
// timer. It shows the reminder of the queue's head when that falls due,
// through a presenter the main window gives (the reminder window), and
// rebuilds the queue from the items afterwards, so a snoozed reminder comes
// back at its new time and a dismissed one moves on or goes.
//
// Entry point for the rest of the program: Rebuild() after any change of the
// items (an edit, a new, copied, dropped or deleted item, an import, a
// reload). It is cheap (one pass and a sort) and safe at any time, also while
// a reminder window is open.
//
// States: idle (queue empty or head 24 days or more ahead: timer off)
//  -> armed (timer on) -> showing (the presenter runs; the timer is off and
//  Rebuild only refills the queue) -> armed/idle again.
// Invariants
//  1. At most one reminder window at a time: Fire() never starts a second
//     while one is shown, and never recurses; a reminder that is due now
//     is shown from the event loop (a zero timer), one after the other.
//  2. Due means due in real time (second_pass_alarms.h): the hour the clocks
//     repeat counts twice, a reminder snoozed into its second pass comes
//     then, and the timer serves the reminder due first, whatever the
//     queue's wall-clock order.
//  3. The timer never runs longer than kMaxWaitMs: each wake-up reads the
//     wall clock again, so a machine that slept, or a clock that was set,
//     delays a reminder by at most that (the monotonic timer stops while the
//     machine sleeps). Rearm() (the minute tick) does the same at once.
//  4. The queue points into the item list; the presenter gets the item, and
//     the scheduler reads no queued pointer after the presenter returns
//     (the list may have been reloaded meanwhile): it rebuilds instead.
//  5. A reminder whose window left its time unchanged (the presenter failed)
//     is held back until its time changes, rather than shown again at once
//     for ever.
// Errors: an exception from the presenter is swallowed; the queue is rebuilt.
// Threads: user-interface thread only (a QTimer of that thread).
#pragma once

#include <QTimer>
#include <functional>
#include <map>

namespace zelvane {

class TAppointment;
class TAppointmentList;

class TReminderScheduler {
 public:
  // Shows the reminder for the item; true when it was dismissed.
  using TPresenter = std::function<bool(TAppointment& item)>;

  static constexpr int kMaxWaitMs = 60 * 1000;
  static constexpr double kMaxLeadDays = 24;

  // `items` and `queue` (a view) must outlive the scheduler.
  TReminderScheduler(TAppointmentList& items, TAppointmentList& queue, TPresenter presenter);
  ~TReminderScheduler();
  TReminderScheduler(const TReminderScheduler&) = delete;
  TReminderScheduler& operator=(const TReminderScheduler&) = delete;

  // Refills the queue from the items and arms the timer for its head.
  void Rebuild();
  // Arms again for the head as the wall clock stands now.
  void Rearm();
  // Stops the timer and empties the queue (the item list is about to change).
  void Stop();
  bool Showing() const { return m_showing; }

  // For tests: the timer, and its interval while armed (-1 when off).
  QTimer& Timer() { return m_timer; }
  int ArmedInterval() const { return m_timer.isActive() ? m_timer.interval() : -1; }
  // What the timer's tick does (tests call it instead of waiting).
  void Fire();

 private:
  void Arm();

  TAppointmentList& m_items;
  TAppointmentList& m_queue;
  TPresenter m_presenter;
  QTimer m_timer;
  bool m_showing = false;
  // Item ID -> the alarm (its real instant, in ms) its window left unchanged
  // (invariant 5).
  std::map<int, long long> m_held;
};

}  // namespace zelvane
