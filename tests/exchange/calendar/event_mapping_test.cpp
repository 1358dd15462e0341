// How items become events and events items, without a data file.
#include "exchange/calendar/event_mapping.h"

#include <gtest/gtest.h>

#include "data/items/appointment.h"
#include "data/items/appointment_list.h"
#include "data/items/item_text.h"
#include "data/rtf/rich_text.h"
#include "data/shared/clock.h"
#include "exchange/calendar/rule_exclusions.h"
#include "tests/exchange/calendar/occurrences.h"
#include "tests/exchange/vcalendar/vcal_test_support.h"

namespace zelvane {
namespace {

// Checks the translation between TvEventProperties and TAppointment in both directions, with no
// file, host or data module involved. Most tests fill an event, call ApplyEventToItem on an item
// from NewItem and read the item's fields; the last one fills an item and reads the event that
// ItemToEvent makes of it. Some items get values before the event is applied, because what an
// event leaves out must stay as it was.
class EventMappingTest : public ::testing::Test {
 protected:
  // Each call gives a fresh item, so a test can apply several events without leftovers of the one
  // before. The reference is good as long as the item stays in m_list.
  TAppointment& NewItem() {
    auto* item = new TAppointment(&m_list);
    m_list.Add(item);
    return *item;
  }

  // Declared before the list, so that on destruction the list goes first and the clock is still
  // pinned while it does.
  TScopedClock m_clock{At(2024, 3, 1, 12)};
  TAppointmentList m_list;
};

// The five item statuses come back unchanged from a trip through an event. The other way loses
// detail: a tentative event becomes an active item, which would be written as accepted.
TEST(EventStatusTest, BothWays) {
  EXPECT_EQ(ItemStatusToEventStatus(kStatusActive), esAccepted);
  EXPECT_EQ(ItemStatusToEventStatus(kStatusInactive), esDeclined);
  EXPECT_EQ(ItemStatusToEventStatus(kStatusDelegated), esDelegated);
  EXPECT_EQ(ItemStatusToEventStatus(kStatusDeferred), esNeedsAction);
  EXPECT_EQ(ItemStatusToEventStatus(kStatusCompleted), esCompleted);
  EXPECT_EQ(EventStatusToItemStatus(esNeedsAction), kStatusDeferred);
  EXPECT_EQ(EventStatusToItemStatus(esDeclined), kStatusInactive);
  EXPECT_EQ(EventStatusToItemStatus(esCompleted), kStatusCompleted);
  EXPECT_EQ(EventStatusToItemStatus(esDelegated), kStatusDelegated);
  for (TvEventStatus other : {esAccepted, esSent, esTentative, esConfirmed}) {
    EXPECT_EQ(EventStatusToItemStatus(other), kStatusActive);
  }
}

// Times are date serials and durations are minutes. A 0 in end or duration means the event does
// not give it.
struct DurationCase {
  const char* name;
  platform::TDateTime start;
  platform::TDateTime end;
  int duration;
  std::int64_t expected;
  bool wholeDay;
};

// EventMappingTest already brings the test base class, so only the parameter interface is added;
// TestWithParam would bring that base a second time.
class EventDurationTest : public EventMappingTest, public ::testing::WithParamInterface<DurationCase> {};

TEST_P(EventDurationTest, GivesDurationAndWholeDay) {
  TvEventProperties event;
  event.DTStart = GetParam().start;
  event.DTEnd = GetParam().end;
  event.Duration = GetParam().duration;
  TAppointment& item = NewItem();
  item.Duration = 45;  // what an item had before
  ApplyEventToItem(event, item);
  EXPECT_EQ(item.Duration, GetParam().expected);
  EXPECT_EQ(item.WholeDay, GetParam().wholeDay);
}

// A full day from midnight, 1440, is stored as 1439 to end at 23:59, and a week as 7 * 1440 - 1 =
// 10079. From 10:00, 840 minutes reach midnight and count as whole day with the length kept, while
// 600 end at 20:00 and do not. An end at 18:00 would give 540, but the explicit 30 wins. An end
// before the start is ignored, so the preset 45 stays.
INSTANTIATE_TEST_SUITE_P(
    Events, EventDurationTest,
    ::testing::Values(
        DurationCase{"MidnightFor1440", At(2024, 7, 1), At(2024, 7, 1), 1440, 1439, true},
        DurationCase{"TenFor840", At(2024, 7, 1, 10), 0, 840, 840, true},
        DurationCase{"TenFor600", At(2024, 7, 1, 10), 0, 600, 600, false},
        DurationCase{"FromEnd", At(2024, 7, 1, 9), At(2024, 7, 1, 10, 30), 0, 90, false},
        DurationCase{"WeekOfDays", At(2024, 7, 1), At(2024, 7, 8), 0, 10079, true},
        DurationCase{"EndBeforeStartKeepsTheOld", At(2024, 7, 1, 9), At(2024, 7, 1, 8), 0, 45, false},
        DurationCase{"DurationBeatsEnd", At(2024, 7, 1, 9), At(2024, 7, 1, 18), 30, 30, false}),
    [](const ::testing::TestParamInfo<DurationCase>& info) { return std::string(info.param.name); });

TEST_F(EventMappingTest, PriorityCompletionAndStatusLast) {
  // Every call presets priority 3 on a new item, so a result of 3 shows that the event's priority
  // was not used.
  auto apply = [&](int priority, int percent, TvEventStatus status) {
    TvEventProperties event;
    event.DTStart = At(2024, 7, 1, 9);
    event.Priority = priority;
    event.PercentComplete = percent;
    event.Status = status;
    TAppointment& item = NewItem();
    item.Priority = 3;
    ApplyEventToItem(event, item);
    return &item;
  };
  // Priorities 1 to 9 become 0 to 8, one less each. 12 is held to the top of the range and gives
  // 8; zero and negative values count as not given.
  EXPECT_EQ(apply(1, 0, esAccepted)->Priority, 0);
  EXPECT_EQ(apply(9, 0, esAccepted)->Priority, 8);
  EXPECT_EQ(apply(12, 0, esAccepted)->Priority, 8);
  EXPECT_EQ(apply(0, 0, esAccepted)->Priority, 3);  // none given: kept
  EXPECT_EQ(apply(-4, 0, esAccepted)->Priority, 3);
  // The completed status overrules the 30 percent of the same event. With the deferred status
  // below, the 30 stays.
  TAppointment* done = apply(5, 30, esCompleted);
  EXPECT_EQ(done->Completed, 100);
  EXPECT_EQ(done->Status, kStatusCompleted);
  TAppointment* deferred = apply(5, 30, esNeedsAction);
  EXPECT_EQ(deferred->Completed, 30);
  EXPECT_EQ(deferred->Status, kStatusDeferred);
  EXPECT_EQ(apply(5, 250, esAccepted)->Completed, 100);
}

TEST_F(EventMappingTest, NotesFromTheDescription) {
  TvEventProperties event;
  event.DTStart = At(2024, 7, 1, 9);
  // One entry with a line break inside must become two note lines.
  event.Description = {"first\r\nsecond"};
  TAppointment& plain = NewItem();
  ApplyEventToItem(event, plain);
  EXPECT_EQ(plain.Notes, (QStringList{"first", "second"}));
  // Greek letters do not exist in Windows-1252, so these notes are kept as RTF. The plain text
  // read back from it ends in a line break that the description did not have.
  event.Description = {QString::fromUtf8("Αθήνα")};
  TAppointment& greek = NewItem();
  ApplyEventToItem(event, greek);
  EXPECT_TRUE(NotesToBytes(greek.Notes).startsWith("{\\rtf"));
  EXPECT_EQ(RtfToPlainText(NotesToBytes(greek.Notes)), QString::fromUtf8("Αθήνα\r\n"));
  // This program's older files carried notes as RTF: read back as rich text.
  event.Description = {"{\\rtf1\\ansi {\\b bold} text\\par}"};
  TAppointment& rich = NewItem();
  ApplyEventToItem(event, rich);
  EXPECT_EQ(RtfToPlainText(NotesToBytes(rich.Notes)), "bold text\r\n");
}

TEST_F(EventMappingTest, ExcludedStartsBecomeRangesOfTheRule) {
  TvEventProperties event;
  event.DTStart = At(2024, 7, 1, 9);
  event.DTEnd = At(2024, 7, 1, 10);
  event.Recurring = "RRULE:FREQ=DAILY;COUNT=6";
  // The flag marks a date without a time. The first entry removes the start at 9:00 on the 2nd;
  // the second removes whatever starts on the 4th. COUNT=6 still counts both, so the series runs
  // to the 6th with four starts left.
  event.ExDates = {{At(2024, 7, 2, 9), false}, {At(2024, 7, 4), true}};
  TAppointment& item = NewItem();
  ApplyEventToItem(event, item);
  // The exclusions are kept in the same string, behind the rule.
  EXPECT_TRUE(item.RecurringString().startsWith("RRULE:FREQ=DAILY;COUNT=6#EXDATES:"));
  EXPECT_EQ(Occurrences(item, At(2024, 7, 31)),
            (std::vector<platform::TDateTime>{At(2024, 7, 1, 9), At(2024, 7, 3, 9), At(2024, 7, 5, 9),
                                              At(2024, 7, 6, 9)}));
}

TEST_F(EventMappingTest, ItemBecomesEvent) {
  TAppointment& item = NewItem();
  item.SetDescription(QString::fromUtf8("Treffen in Zürich – Αθήνα"));
  item.BeginDate = At(2024, 7, 1);
  item.Time = 9.0 / 24;
  item.Duration = 1439;
  item.Priority = 2;
  item.SetCompleted(40);
  item.Status = kStatusDeferred;
  item.UID = "u1";
  item.Notes = {"{\\rtf1\\ansi {\\b First} line\\par Second\\par}"};
  item.SetRecurringString("RRULE:FREQ=DAILY;COUNT=5");
  // AddExclusions works on the rule text already in the item, so the rule has to be set first.
  item.SetRecurringString(AddExclusions(item.RecurringString(),
                                        {ExclusionForStart(At(2024, 7, 3, 9), 1439, false),
                                         ExclusionForStart(At(2024, 7, 4, 9), 1439, true)}));
  TvEventProperties event;
  ItemToEvent(item, event);
  EXPECT_EQ(event.DTStart, At(2024, 7, 1, 9));
  EXPECT_EQ(event.Duration, 1440);  // a minute short of a day is a day
  // 9:00 plus 1440 minutes is 9:00 on the next day: the end follows from the rounded duration, not
  // from the stored 1439.
  EXPECT_EQ(event.DTEnd, At(2024, 7, 2, 9));
  EXPECT_EQ(event.Summary, item.Description);  // any script, not cut to Windows-1252
  EXPECT_EQ(event.Priority, 3);
  EXPECT_EQ(event.PercentComplete, 40);
  EXPECT_EQ(event.Status, esNeedsAction);
  EXPECT_EQ(event.UID, "u1");
  // The exclusions leave the rule text and travel in ExDates, each with its start time and the
  // flag false, also the one made with true.
  EXPECT_EQ(event.Recurring, "RRULE:FREQ=DAILY;COUNT=5");
  EXPECT_EQ(event.ExDates, (std::vector<TvExDate>{{At(2024, 7, 3, 9), false}, {At(2024, 7, 4, 9), false}}));
  // The notes lose their RTF formatting, and the closing paragraph mark adds no empty line.
  EXPECT_EQ(event.Description, (QStringList{"First line", "Second"}));
}

}  // namespace
}  // namespace zelvane
