// The reminder window and the notification-area pop-up on a real display:
// shown for a task and a scheduled item, answered by clicks and keys, the
// item's new reminder and its save checked; the pop-up empty and full, its
// entries clicked. Screenshots: reminder_task, reminder_scheduled,
// reminder_unreadable_lead, reminder_day_ahead, tray_hint_full,
// tray_hint_empty.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "data/items/appointment_list.h"
#include "data/reminders/reminder_answer.h"
#include "data/reminders/reminder_queue.h"
#include "data/settings/program_settings.h"
#include "data/settings/registry_center.h"
#include "data/shared/clock.h"
#include "platform/date_time.h"
#include "tests/data/items/item_fixtures.h"
#include "tests/data/scoped_time_zone.h"
#include "tests/ui/controls/modal_script.h"
#include "tests/ui/controls/on_screen.h"
#include "tests/ui/controls/screenshot.h"
#include "ui/dialogs/reminder_sound.h"
#include "ui/dialogs/reminder_window.h"
#include "ui/dialogs/tray_hint.h"

namespace zelvane {
namespace {

using test::Child;
using test::TModalScript;

// Times are counted in days with the time of day as the fraction, so a minute is 1/1440 and 10:00
// is 10.0 / 24. kSecond is the tolerance of the comparisons, since such fractions are rarely exact
// in a double.
constexpr double kMinute = 1.0 / 1440;
constexpr double kSecond = 1.0 / 86400;

// Holds the clock at 09:00 on 10 March 2025, keeps the settings in memory, records what is saved
// and notes sounds by name. A reminder test makes its item with Item and sets up a TModalScript
// before it calls ShowReminder, because that call blocks until the window is answered.
class OnScreenReminder : public test::TOnScreenTest {
 protected:
  void SetUp() override {
    test::TOnScreenTest::SetUp();
    // A skip in the base SetUp returns only from the base; without this check the rest would still
    // run.
    if (IsSkipped()) return;
    SetSettings(&rc);
    items.SetStore(&store);
    SetReminderSoundPlayer([this](const QString& name) { sounds.push_back(name); });
  }
  void TearDown() override {
    SetReminderSoundPlayer({});
    queue->Clear();
    items.Clear();
    // GoogleTest runs TearDown for a skipped test too. rc was then never installed, and whatever
    // settings are in place are left alone.
    if (&Settings() == &rc) SetSettings(nullptr);
  }

  // Adds an item for today at 10:00 whose reminder is due right now. For a scheduled item the lead
  // fits that: 10:00 less 60 minutes is 09:00, the fixed clock. The list keeps the item, so a test
  // may change it through the returned pointer until it deletes it there.
  TAppointment* Item(int id, bool task, const char* description) {
    TAppointment* item = itemtest::AddItem(items, id, task);
    item->Description = QString::fromLatin1(description);
    item->BeginDate = std::trunc(now);
    item->Time = 10.0 / 24;
    item->Duration = 45;
    item->RemindInfo.Remind = true;
    item->RemindInfo.RemindMinBefore = task ? 0 : 60;
    item->RemindInfo.RemindTime = now;
    item->NextAlarm = now;
    item->Notes = QStringList{QStringLiteral("Bring the signed forms. See https://example.org/forms")};
    return item;
  }

  // The order of these members matters. clock is built from now, so now comes first; items is
  // given a pointer to store, so store is declared earlier and destroyed later.
  double now = itemtest::At(2025, 3, 10, 9);
  TScopedClock clock{now};
  TRegistryCenter rc;
  itemtest::RecordingStore store;
  TAppointmentList items;
  std::unique_ptr<TAppointmentList> queue = TAppointmentList::CreateView();
  std::vector<QString> sounds;
};

TEST_F(OnScreenReminder, TaskSnoozedByTypingAndEnter) {
  TAppointment* task = Item(1, true, "Send the quarterly report");
  TModalScript script{[&](QDialog& form) {
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(Child<QComboBox>(form, "ComboBox1").count(), 1) << "a task has no \"before start\"";
    EXPECT_TRUE(Child<QLabel>(form, "Label3").text().startsWith(QStringLiteral("By date: ")));
    const QImage shot = test::GrabFromScreen(form);
    test::SaveScreenshot(shot, "reminder_task");
    // (The title band's light text on the band colour is seen in the screenshot.)
    test::ExpectTextsDrawn(shot, form, {"Label2", "Label3", "Label4", "SpeedButton1", "SpeedButton2"});
    auto& lead = Child<QComboBox>(form, "ComboBox2");
    // Selecting the old text first makes the typing replace it; otherwise "7m" would be added to
    // the lead already shown.
    lead.lineEdit()->selectAll();
    QTest::keyClicks(lead.lineEdit(), "7m");
    QTest::keyClick(lead.lineEdit(), Qt::Key_Return);
  }};
  EXPECT_FALSE(ShowReminder(*task));
  EXPECT_NEAR(task->NextAlarm, now + 7 * kMinute, kSecond);
  EXPECT_NEAR(task->RemindInfo.RemindTime, now + 7 * kMinute, kSecond);
  ASSERT_EQ(store.savedTasks.size(), 1u);
  EXPECT_EQ(sounds, std::vector<QString>{QStringLiteral("notify")}) << "no sound file set: the program's own";
}

TEST_F(OnScreenReminder, ScheduledItemBeforeStartAndTheMessagesThatKeepItOpen) {
  TAppointment* meeting = Item(2, false, "Planning meeting");
  meeting->NextAlarm = now;  // 09:00, the meeting at 10:00
  TModalScript script{
      [&](QDialog& form) {
        EXPECT_EQ(Child<QComboBox>(form, "ComboBox1").count(), 2);
        test::SaveScreenshot(test::GrabFromScreen(form), "reminder_scheduled");
        auto& lead = Child<QComboBox>(form, "ComboBox2");
        lead.setEditText(QStringLiteral("abc"));
        QTest::mouseClick(&Child<QPushButton>(form, "SpeedButton2"), Qt::LeftButton);
      },
      [&](QDialog& box) {
        EXPECT_NE(qobject_cast<QMessageBox*>(&box), nullptr);
        test::SaveScreenshot(test::GrabFromScreen(box), "reminder_unreadable_lead");
        QTest::keyClick(&box, Qt::Key_Return);
        // The reminder stays: 2 hours before a start in an hour is past.
        QTimer::singleShot(0, [] {
          // Runs from the event loop after the box has been answered, when the reminder is the
          // active modal window again. Two hours before 10:00 is 08:00, earlier than the clock's
          // 09:00, so this try opens the next message.
          auto* form = qobject_cast<QDialog*>(QApplication::activeModalWidget());
          ASSERT_NE(form, nullptr);
          Child<QComboBox>(*form, "ComboBox2").setEditText(QStringLiteral("2 hours"));
          Child<QComboBox>(*form, "ComboBox1").setCurrentIndex(1);
          QTest::mouseClick(&Child<QPushButton>(*form, "SpeedButton2"), Qt::LeftButton);
        });
      },
      [&](QDialog& box) {
        EXPECT_NE(qobject_cast<QMessageBox*>(&box), nullptr);
        QTest::keyClick(&box, Qt::Key_Return);
        QTimer::singleShot(0, [] {
          auto* form = qobject_cast<QDialog*>(QApplication::activeModalWidget());
          ASSERT_NE(form, nullptr);
          // ComboBox1 still stands on index 1, "before start", from the previous try, so only the
          // lead is changed.
          Child<QComboBox>(*form, "ComboBox2").setEditText(QStringLiteral("15 minutes"));
          QTest::mouseClick(&Child<QPushButton>(*form, "SpeedButton2"), Qt::LeftButton);
        });
      }};
  EXPECT_FALSE(ShowReminder(*meeting));
  EXPECT_NEAR(meeting->NextAlarm, itemtest::At(2025, 3, 10, 9, 45), kSecond) << "15 minutes before 10:00";
  // Three clicks on SpeedButton2 but one save: a refused lead must not reach the store.
  EXPECT_EQ(store.savedScheduled.size(), 1u);
  EXPECT_TRUE(store.savedTasks.empty());
}

TEST_F(OnScreenReminder, DismissByClickSwitchesATaskOff) {
  TAppointment* task = Item(3, true, "Water the plants");
  TModalScript script{
      [&](QDialog& form) { QTest::mouseClick(&Child<QPushButton>(form, "SpeedButton1"), Qt::LeftButton); }};
  // True is the answer for a dismissal, false for a snooze. The task's reminder goes off and
  // NextAlarm becomes 0, which stands for no alarm.
  EXPECT_TRUE(ShowReminder(*task));
  EXPECT_FALSE(task->RemindInfo.Remind);
  EXPECT_EQ(task->NextAlarm, 0);
  EXPECT_EQ(store.savedTasks.size(), 1u);
}

TEST_F(OnScreenReminder, EscapeSnoozesByTheShownLeadNeverComingStraightBack) {
  TAppointment* item = Item(4, false, "Call the garage");
  // No lead is chosen here, so the one the window proposes counts: five minutes from now, 09:05.
  TModalScript script{[&](QDialog& form) { QTest::keyClick(&form, Qt::Key_Escape); }};
  EXPECT_FALSE(ShowReminder(*item));
  EXPECT_NEAR(item->NextAlarm, now + 5 * kMinute, kSecond);
  EXPECT_EQ(store.savedScheduled.size(), 1u);
}

TEST_F(OnScreenReminder, AnItemDeletedWhileTheWindowIsOpenIsNotTouched) {
  TAppointment* item = Item(5, false, "Gone meanwhile");
  TModalScript script{[&](QDialog& form) {
    // Deletes the item under the open window, then tries to snooze it. The pointer is not used
    // after this, so the test looks only at the store, where no save may turn up.
    items.Delete(items.IndexOf(item));
    QTest::mouseClick(&Child<QPushButton>(form, "SpeedButton2"), Qt::LeftButton);
  }};
  EXPECT_FALSE(ShowReminder(*item));
  EXPECT_TRUE(store.savedScheduled.empty());
}

TEST_F(OnScreenReminder, RepeatsEveryTenSecondsUntilTheMouseMovesOverIt) {
  rc.Values().SetValue(QStringLiteral("SoundFile"), QStringLiteral("/no/such/sound.wav"));
  TAppointment* item = Item(6, true, "Stretch");
  // Built directly and not through ShowReminder, which would block, so that the test can reach the
  // repeat timer. The sound file set above does not exist, and "notify" is played in its place.
  TfrmAlarm form(items, *item);
  form.StartSound();
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_EQ(form.RepeatTimer().interval(), 10000);
  EXPECT_TRUE(form.RepeatTimer().isActive());
  // Fires the tick by hand to spare the ten seconds' wait; a direct connection runs the handlers
  // before the call returns. One sound comes from StartSound, the second from this tick.
  QMetaObject::invokeMethod(&form.RepeatTimer(), "timeout", Qt::DirectConnection);
  EXPECT_EQ(sounds, (std::vector<QString>{QStringLiteral("notify"), QStringLiteral("notify")}));
  QTest::mouseMove(&Child<QLabel>(form, "Label2"));
  EXPECT_TRUE(test::WaitUntil([&] { return !form.RepeatTimer().isActive(); }));
  // Without "RepeatIfNoActivity" a tick flashes only.
  rc.Values().SetValue(QStringLiteral("RepeatIfNoActivity"), false);
  // The timer has stopped by now, but invoking its signal still reaches the handler; the count
  // staying at 2 shows that the tick was silent.
  QMetaObject::invokeMethod(&form.RepeatTimer(), "timeout", Qt::DirectConnection);
  EXPECT_EQ(sounds.size(), 2u);
  form.reject();
}

TEST_F(OnScreenReminder, TrayHintFullThenAnEntryClicked) {
  const double today = std::trunc(now);
  TAppointment* overdue = Item(10, true, "Renew the passport");
  overdue->BeginDate = today - 1;
  // Item sets NextAlarm to now. It is zeroed here and for the next two items, so that only the
  // design review enters the reminder queue.
  overdue->NextAlarm = 0;
  TAppointment* allDay = Item(11, false, "Company holiday");
  allDay->WholeDay = true;
  allDay->NextAlarm = 0;
  TAppointment* standup = Item(12, false, "Stand-up");
  standup->Time = 8.5 / 24;
  standup->Duration = 15;
  standup->NextAlarm = 0;
  TAppointment* review = Item(13, false, "Design review");
  review->Time = 14.0 / 24;
  review->NextAlarm = itemtest::At(2025, 3, 10, 13, 45);
  RebuildAlarmQueue(items, *queue);
  std::vector<int> wentTo;
  int restored = 0;
  TTrayHintActions actions;
  actions.Restore = [&] { ++restored; };
  actions.GoToTask = [&](std::int32_t id) { wentTo.push_back(id); };
  // The sign tells the two callbacks apart in one list: task 10 is noted as 10, a scheduled item
  // 10 would be -10.
  actions.GoToScheduledItem = [&](std::int32_t id) { wentTo.push_back(-id); };
  ShowTrayHint(items, *queue, {}, actions);
  TfrmTrayHint* hint = OpenTrayHint();
  ASSERT_NE(hint, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(hint));
  ShowTrayHint(items, *queue, {}, actions);
  EXPECT_EQ(OpenTrayHint(), hint) << "a second pop-up changes nothing";
  const QImage shot = test::GrabFromScreen(*hint);
  test::SaveScreenshot(shot, "tray_hint_full");
  test::ExpectTextsDrawn(shot, *hint, {"DateLabel", "Label1", "Label2"});
  // In the work area's bottom-right corner, since the icon's place is unknown.
  const QRect work = hint->screen()->availableGeometry();
  EXPECT_LE(std::abs(hint->frameGeometry().right() - work.right()), 2);
  EXPECT_LE(std::abs(hint->frameGeometry().bottom() - work.bottom()), 2);
  QList<QLabel*> entries;
  for (QLabel* label : hint->findChildren<QLabel*>(QStringLiteral("Entry"))) entries.append(label);
  ASSERT_EQ(entries.size(), 5);  // four today, one reminder
  EXPECT_EQ(entries[0]->text(), QStringLiteral("Company holiday"));
  EXPECT_TRUE(entries[1]->text().startsWith(QStringLiteral("Renew the passport (")));
  EXPECT_EQ(entries[1]->palette().color(QPalette::WindowText), QColor(Qt::red));
  EXPECT_EQ(entries[0]->font().bold(), true);
  QTest::mouseClick(entries[1], Qt::LeftButton);
  // One click goes to the task, calls Restore and closes the pop-up. hint is not used again, and
  // CloseTrayHint returns false because nothing is left to close.
  EXPECT_EQ(wentTo, std::vector<int>{10});
  EXPECT_EQ(restored, 1);
  EXPECT_EQ(OpenTrayHint(), nullptr);
  EXPECT_FALSE(CloseTrayHint());
}

TEST_F(OnScreenReminder, TrayHintEmptyAndAClickOnTheBackground) {
  int restored = 0;
  TTrayHintActions actions;
  actions.Restore = [&] { ++restored; };
  ShowTrayHint(items, *queue, {}, actions);
  TfrmTrayHint* hint = OpenTrayHint();
  ASSERT_NE(hint, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(hint));
  const QImage shot = test::GrabFromScreen(*hint);
  test::SaveScreenshot(shot, "tray_hint_empty");
  EXPECT_EQ(hint->findChildren<QLabel*>(QStringLiteral("NoneLabel")).size(), 2);
  // The click lands on a label and not on bare background, and must still restore and close.
  QTest::mouseClick(hint->findChildren<QLabel*>(QStringLiteral("NoneLabel")).front(), Qt::LeftButton);
  EXPECT_EQ(restored, 1);
  EXPECT_EQ(OpenTrayHint(), nullptr);
}

// A daily meeting reminded a day ahead: the window names tomorrow's meeting,
// and "before start" counts back from it. Screenshot: reminder_day_ahead.
TEST_F(OnScreenReminder, ADayAheadNamesTomorrowsOccurrence) {
  TAppointment* meeting = Item(3, false, "Daily briefing");
  meeting->BeginDate = std::trunc(now) - 7;
  meeting->SetRecurringString(QStringLiteral("RRULE:FREQ=DAILY"));
  // 1440 minutes are one day, so the alarm at 10:00 on the 10th belongs to the meeting at 10:00 on
  // the 11th. The clock is moved from 09:00 to that moment, as if the alarm had just come due.
  meeting->RemindInfo.RemindMinBefore = 1440;
  meeting->NextAlarm = std::trunc(now) + 10.0 / 24;  // today 10:00, for tomorrow's
  clock.Set(meeting->NextAlarm);
  const double tomorrow = std::trunc(now) + 1 + 10.0 / 24;
  TModalScript script{[&](QDialog& form) {
    EXPECT_EQ(Child<QLabel>(form, "Label3").text(), DateTimeText(tomorrow));
    test::SaveScreenshot(test::GrabFromScreen(form), "reminder_day_ahead");
    Child<QComboBox>(form, "ComboBox2").setEditText(QStringLiteral("15 minutes"));
    Child<QComboBox>(form, "ComboBox1").setCurrentIndex(1);
    QTest::mouseClick(&Child<QPushButton>(form, "SpeedButton2"), Qt::LeftButton);
  }};
  EXPECT_FALSE(ShowReminder(*meeting));
  // 10:00 on the 11th less 15 minutes is 09:45 on the 11th. Counted from today's meeting it would
  // be 09:45 today, already past.
  EXPECT_NEAR(meeting->NextAlarm, tomorrow - 15 * kMinute, kSecond);
}

// Snoozed at 01:50 the night the clocks go forward, "30 minutes" from now
// comes back at 03:20, half an hour later, not at the jump ten minutes on.
TEST_F(OnScreenReminder, ASnoozeAcrossTheClockChangeLastsItsMinutes) {
  ScopedTimeZone zone("Europe/Berlin");
  // Berlin skips from 02:00 to 03:00 on this date: ten minutes run up to the jump and twenty after
  // it, giving 03:20. Adding 30 minutes to the day fraction alone would give 02:20, a time that
  // does not exist that night.
  clock.Set(itemtest::At(2026, 3, 29, 1, 50));
  TAppointment* call = Item(4, false, "Call to Sydney");
  call->BeginDate = itemtest::Day(2026, 3, 29);
  call->Time = 2.0 / 24;
  call->NextAlarm = itemtest::At(2026, 3, 29, 1, 50);
  TModalScript script{[&](QDialog& form) {
    Child<QComboBox>(form, "ComboBox2").setEditText(QStringLiteral("30 minutes"));
    QTest::mouseClick(&Child<QPushButton>(form, "SpeedButton2"), Qt::LeftButton);
  }};
  EXPECT_FALSE(ShowReminder(*call));
  EXPECT_NEAR(call->NextAlarm, itemtest::At(2026, 3, 29, 3, 20), kSecond);
}

}  // namespace
}  // namespace zelvane
