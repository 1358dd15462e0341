// A filter's verdict on real items: every field and relation through the
// item's getters (one table), recurring tasks through their occurrences, and
// Match all / any.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "data/filters/filter_verdict.h"
#include "data/filters/notes_text_cache.h"
#include "data/shared/clock.h"
#include "tests/data/items/item_fixtures.h"

namespace zelvane {
namespace {

using itemtest::AddItem;
using itemtest::At;
using itemtest::Day;

// Every test gets the same named items, built around Thursday 29 February 2024. The table's
// expected answers rest on their values, so changing one here can turn rows further down around.
class FilterVerdictTest : public ::testing::Test {
 protected:
  void SetUp() override {
    list.SetStore(&store);
    TAppointment* garden = Add("garden", 1);
    garden->Description = QStringLiteral("Water the Garden");
    garden->Duration = 90;
    garden->Completed = 50;
    garden->Priority = 1;
    // TColor keeps red in its low byte, so this value is red.
    garden->Color = 0x0000FF;
    garden->SetCategoryIDs({7});
    garden->SetAssigneeIDs({3, 5});
    garden->DateCreated = At(2024, 2, 29, 18, 30);
    garden->Notes = QStringList{QStringLiteral("{\\rtf1\\ansi Buy {\\b Milk} now\\par}")};
    // The lead is 30 minutes, and the last zero means no reminder time of its own. With the start
    // at 00:10 on 1 March the reminder falls at 23:40 on 29 February, which is why Reminder Date
    // "Today" passes.
    garden->RemindInfo = TRemindInfo{true, 30, 0};
    garden->BeginDate = Day(2024, 3, 1);
    garden->Time = 10.0 / 1440;  // 00:10: the reminder falls on the day before

    TAppointment* done = Add("done", 2);
    // Folding has to cover Cyrillic and turn ß into "ss": "STRASSE" is one letter longer than
    // "Straße", so a letter-by-letter comparison would miss it.
    done->Description = QStringLiteral("Мой ДОМ на Straße");
    // No status is set by hand here; the table's "Status is Completed", read through GetStatus,
    // has to follow from the completion.
    done->SetCompleted(100);
    done->DateCompleted = At(2024, 2, 29, 9);
    done->Priority = 0;
    done->SetCategoryIDs({7, 9});
    done->WholeDay = true;
    done->Notes = QStringList{QStringLiteral("Plain notes, line one"), QStringLiteral("and two")};
    // Day 0 means no date. The reminder time set below is 2 March, yet Reminder Date is also Blank
    // for this item, because the start counts as a second candidate.
    done->BeginDate = 0;
    done->DateCreated = Day(2024, 2, 28);
    done->RemindInfo = TRemindInfo{true, 0, At(2024, 3, 2, 8)};

    // Left at its defaults, which the table reads as Medium priority, white, no categories, no
    // creation date and no reminder.
    Add("bare", 3)->BeginDate = 0;

    // Items 40 and 41 point at each other. The task's own duration is 0, so "Sch. Duration = 45"
    // can pass only if the value is read from the linked item.
    TAppointment* linked = Add("linked", 40);
    TAppointment* slot = AddItem(list, 41, false);
    slot->Duration = 45;
    slot->SetID_Linked(40);
    linked->SetID_Linked(41);
    // RTF writes each Greek capital as a decimal code, followed by ? for readers without Unicode.
    // The table searches in lower case, so the note must be decoded and then folded to match.
    linked->Notes = QStringList{QStringLiteral("{\\rtf1\\ansi \\u931?\\u927?\\u934?\\u906?\\u913?\\par}")};

    // Weekly on Thursdays from 1 February 2024, done through 22 February:
    // the next occurrence is 29 February, the last day of the month.
    TAppointment* weekly = Add("weekly", 50);
    // 1 February 2024 is a Thursday, so the series also falls on 29 February and on 7 and 14
    // March. The table's 14 and 15 March try a day in the series and a day outside it.
    weekly->BeginDate = Day(2024, 2, 1);
    weekly->Time = 10.0 / 24;
    weekly->SetRecurringString(QStringLiteral("RRULE:FREQ=WEEKLY"));
    // For a series this date says how far it has been done: occurrences up to it no longer count,
    // so the first open one is 29 February.
    weekly->DateCompleted = Day(2024, 2, 22);

    // Daily from 1 February, done through today.
    TAppointment* daily = Add("daily", 51);
    daily->BeginDate = Day(2024, 2, 1);
    daily->Time = 9.0 / 24;
    daily->SetRecurringString(QStringLiteral("RRULE:FREQ=DAILY"));
    // The next open occurrence is 1 March, so Tomorrow passes while Today and Past fail, although
    // the series began four weeks earlier.
    daily->DateCompleted = Day(2024, 2, 29);
  }

  TAppointment* Add(const std::string& name, std::int32_t id) {
    TAppointment* item = AddItem(list, id, true);
    item->Duration = 0;
    items[name] = item;
    return item;
  }

  // The same day as the clock below, so code that asks the clock and code that reads this context
  // agree on what today is.
  const TFilterContext today{static_cast<int>(Day(2024, 2, 29)), 0};
  TScopedClock clock{At(2024, 2, 29, 12)};
  itemtest::RecordingStore store;
  TAppointmentList list;
  std::map<std::string, TAppointment*> items;
};

// No listValue means that nothing is chosen, which is not the same as 0: 0 is a real entry,
// "Empty" for categories, "Highest" for priority and "Active" for status.
TFilterRule Rule(int field, int relation, const char* text = "", std::optional<int> listValue = std::nullopt) {
  TFilterRule rule{field, relation, QString::fromUtf8(text), listValue};
  return rule;
}
// The cast drops the time of day. Relations such as Today take their day from the context, so the
// table passes 0 for them.
TFilterRule DateRule(int field, int relation, double day) {
  TFilterRule rule{field, relation};
  rule.Day = static_cast<int>(day);
  return rule;
}
TFilterRule ColourRule(int relation, TColor colour) {
  TFilterRule rule{kFieldColor, relation};
  rule.Color = colour;
  return rule;
}

TEST_F(FilterVerdictTest, EveryFieldAndRelation) {
  struct Case {
    const char* name;
    const char* item;
    // Typed values are read leniently: "2 hours" is 120 minutes, so 90 < 120 passes, and an empty
    // or unreadable number counts as 0. Priority compares entry numbers, where 0 is Highest, with
    // the chosen one first: "> High" asks 2 > 1 for Very High and passes. With nothing chosen, -1
    // < 0 passes for Highest.
    TFilterRule rule;
    // With no list entry chosen, a category row passes but a status row fails. A row without a
    // field or relation, or with a relation its field does not have, passes. An empty value is
    // never contained in a text, so "does not contain" passes for it.
    bool passes;
  };
  // A recurring task passes a date row when an open occurrence fits: "> 1 June" passes through a
  // later Thursday, and "< 1 February" fails because none lies before the start. "<>" is
  // different, being the opposite of "=": 14 March belongs to the series, so "<> 14 March" fails
  // even though other occurrences fall on other days.
  const Case cases[] = {
      // Text, without regard to case over all of Unicode.
      {"contains, other case", "garden", Rule(kFieldDescription, kRelContains, "GARDEN"), true},
      {"contains, Cyrillic case", "done", Rule(kFieldDescription, kRelContains, "дом"), true},
      {"contains, sharp s as ss", "done", Rule(kFieldDescription, kRelContains, "STRASSE"), true},
      {"contains, absent", "garden", Rule(kFieldDescription, kRelContains, "lawn"), false},
      {"contains, empty value never occurs", "garden", Rule(kFieldDescription, kRelContains, ""), false},
      {"does not contain, empty value", "garden", Rule(kFieldDescription, kRelNotContains, ""), true},
      {"does not contain", "garden", Rule(kFieldDescription, kRelNotContains, "garden"), false},
      {"is, whole text", "garden", Rule(kFieldDescription, kRelIs, "water the garden"), true},
      {"is, part of the text", "garden", Rule(kFieldDescription, kRelIs, "garden"), false},
      {"is not", "garden", Rule(kFieldDescription, kRelIsNot, "garden"), true},
      {"is, empty text and value", "bare", Rule(kFieldDescription, kRelIs, ""), true},
      {"notes: plain text of RTF", "garden", Rule(kFieldNotes, kRelContains, "buy milk"), true},
      {"notes: no RTF words", "garden", Rule(kFieldNotes, kRelContains, "rtf1"), false},
      {"notes: plain lines", "done", Rule(kFieldNotes, kRelContains, "LINE ONE"), true},
      {"notes: Greek", "linked", Rule(kFieldNotes, kRelContains, "σοφία"), true},
      {"notes: none", "bare", Rule(kFieldNotes, kRelNotContains, "x"), true},
      // Yes/no.
      {"Finished is True", "done", Rule(kFieldFinished, kRelTrue), true},
      {"Finished is True, half done", "garden", Rule(kFieldFinished, kRelTrue), false},
      {"Finished is False", "garden", Rule(kFieldFinished, kRelFalse), true},
      {"Reminder is True", "garden", Rule(kFieldReminder, kRelTrue), true},
      {"Reminder is False", "bare", Rule(kFieldReminder, kRelFalse), true},
      {"Whole Day is True", "done", Rule(kFieldWholeDay, kRelTrue), true},
      {"Scheduled is True", "linked", Rule(kFieldScheduled, kRelTrue), true},
      {"Scheduled is False", "linked", Rule(kFieldScheduled, kRelFalse), false},
      // Durations, as typed or chosen.
      {"Duration = 90 minutes", "garden", Rule(kFieldDuration, kRelEqual, "90 minutes"), true},
      {"Duration < 2 hours", "garden", Rule(kFieldDuration, kRelLess, "2 hours"), true},
      {"Duration > 2 h", "garden", Rule(kFieldDuration, kRelGreater, "2 h"), false},
      {"Duration >= 90", "garden", Rule(kFieldDuration, kRelGreaterOrEqual, "90"), true},
      {"Duration <> unreadable (0)", "garden", Rule(kFieldDuration, kRelNotEqual, "soon"), true},
      {"Sch. Duration = 45", "linked", Rule(kFieldScheduledDuration, kRelEqual, "45 minutes"), true},
      {"Sch. Duration <= 30", "linked", Rule(kFieldScheduledDuration, kRelLessOrEqual, "30 minutes"), false},
      // Percentage.
      {"Completed = 50", "garden", Rule(kFieldCompleted, kRelEqual, "50"), true},
      {"Completed > 49", "garden", Rule(kFieldCompleted, kRelGreater, "49"), true},
      {"Completed <= empty (0)", "bare", Rule(kFieldCompleted, kRelLessOrEqual, ""), true},
      {"Completed < empty (0)", "garden", Rule(kFieldCompleted, kRelLess, ""), false},
      // Priority: the chosen entry on the left.
      {"Priority > High: Very High", "garden", Rule(kFieldPriority, kRelGreater, "High", 2), true},
      {"Priority > High: Highest", "done", Rule(kFieldPriority, kRelGreater, "High", 2), true},
      {"Priority > High: Medium", "bare", Rule(kFieldPriority, kRelGreater, "High", 2), false},
      {"Priority = Highest", "done", Rule(kFieldPriority, kRelEqual, "Highest", 0), true},
      {"Priority <= Medium: Medium", "bare", Rule(kFieldPriority, kRelLessOrEqual, "Medium", 4), true},
      {"Priority, none chosen is -1", "done", Rule(kFieldPriority, kRelLess, "Hoch"), true},
      // Status, read through GetStatus.
      {"Status is Completed (from completion)", "done", Rule(kFieldStatus, kRelSame, "Completed", 4), true},
      {"Status is Active", "garden", Rule(kFieldStatus, kRelSame, "Active", 0), true},
      {"Status is not Active", "garden", Rule(kFieldStatus, kRelDifferent, "Active", 0), false},
      {"Status, none chosen", "garden", Rule(kFieldStatus, kRelSame, "Aktiv"), false},
      // Colour.
      {"Color is red", "garden", ColourRule(kRelSame, 0x0000FF), true},
      {"Color is not white", "bare", ColourRule(kRelDifferent, kWhite), false},
      // Categories and assignees.
      {"Categories contains 7", "done", Rule(kFieldCategories, kRelContains, "Garden", 7), true},
      {"Categories contains 9", "garden", Rule(kFieldCategories, kRelContains, "Home", 9), false},
      {"Categories does not contain 9", "garden", Rule(kFieldCategories, kRelNotContains, "Home", 9), true},
      {"Categories is 7: exactly", "garden", Rule(kFieldCategories, kRelIs, "Garden", 7), true},
      {"Categories is 7: among others", "done", Rule(kFieldCategories, kRelIs, "Garden", 7), false},
      {"Categories is not 7: among others", "done", Rule(kFieldCategories, kRelIsNot, "Garden", 7), true},
      {"Categories contains Empty: none", "bare", Rule(kFieldCategories, kRelContains, "Empty", 0), true},
      {"Categories is Empty: some", "garden", Rule(kFieldCategories, kRelIs, "Empty", 0), false},
      {"Categories does not contain Empty: some", "garden", Rule(kFieldCategories, kRelNotContains, "Empty", 0),
       true},
      {"Categories is not Empty: none", "bare", Rule(kFieldCategories, kRelIsNot, "Empty", 0), false},
      {"Categories, none chosen passes", "bare", Rule(kFieldCategories, kRelIs, "Shed"), true},
      {"Assignees contains 5", "garden", Rule(kFieldAssignees, kRelContains, "Bob", 5), true},
      {"Assignees is 5", "garden", Rule(kFieldAssignees, kRelIs, "Bob", 5), false},
      {"Assignees is Empty", "done", Rule(kFieldAssignees, kRelIs, "Empty", 0), true},
      // Dates as whole days.
      {"Created Today, evening", "garden", DateRule(kFieldCreated, kRelToday, 0), true},
      {"Created = today's day", "garden", DateRule(kFieldCreated, kRelEqual, Day(2024, 2, 29)), true},
      {"Created < today", "done", DateRule(kFieldCreated, kRelLess, Day(2024, 2, 29)), true},
      {"Created Blank", "bare", DateRule(kFieldCreated, kRelBlank, 0), true},
      {"Created Past, no date", "bare", DateRule(kFieldCreated, kRelPast, 0), false},
      {"Completed Date Today", "done", DateRule(kFieldCompletedDate, kRelToday, 0), true},
      {"Completed Date Not blank", "garden", DateRule(kFieldCompletedDate, kRelNotBlank, 0), false},
      {"By Date Tomorrow", "garden", DateRule(kFieldBeginDate, kRelTomorrow, 0), true},
      {"By Date This Month", "garden", DateRule(kFieldBeginDate, kRelThisMonth, 0), false},
      {"By Date Next Month", "garden", DateRule(kFieldBeginDate, kRelNextMonth, 0), true},
      {"By Date Blank", "bare", DateRule(kFieldBeginDate, kRelBlank, 0), true},
      // Reminder date: the reminder time, or the start less the lead time.
      {"Reminder Date: start 00:10 less 30 minutes", "garden", DateRule(kFieldReminderDate, kRelToday, 0), true},
      {"Reminder Date: reminder time", "done", DateRule(kFieldReminderDate, kRelEqual, Day(2024, 3, 2)), true},
      {"Reminder Date: or the start (day 0)", "done", DateRule(kFieldReminderDate, kRelBlank, 0), true},
      {"Reminder Date: neither", "garden", DateRule(kFieldReminderDate, kRelNextWeek, 0), false},
      // Recurring tasks through their occurrences.
      {"weekly: This Month on its last day", "weekly", DateRule(kFieldBeginDate, kRelThisMonth, 0), true},
      {"weekly: Today (a Thursday)", "weekly", DateRule(kFieldBeginDate, kRelToday, 0), true},
      {"weekly: Tomorrow (a Friday)", "weekly", DateRule(kFieldBeginDate, kRelTomorrow, 0), false},
      {"weekly: Next Month", "weekly", DateRule(kFieldBeginDate, kRelNextMonth, 0), true},
      {"weekly: = a later Thursday", "weekly", DateRule(kFieldBeginDate, kRelEqual, Day(2024, 3, 14)), true},
      {"weekly: <> a later Thursday", "weekly", DateRule(kFieldBeginDate, kRelNotEqual, Day(2024, 3, 14)), false},
      {"weekly: = a Friday", "weekly", DateRule(kFieldBeginDate, kRelEqual, Day(2024, 3, 15)), false},
      {"weekly: > a day", "weekly", DateRule(kFieldBeginDate, kRelGreater, Day(2024, 6, 1)), true},
      {"weekly: < before its start", "weekly", DateRule(kFieldBeginDate, kRelLess, Day(2024, 2, 1)), false},
      {"weekly: Blank fails", "weekly", DateRule(kFieldBeginDate, kRelBlank, 0), false},
      {"weekly: Not blank passes", "weekly", DateRule(kFieldBeginDate, kRelNotBlank, 0), true},
      {"weekly: empty entry passes", "weekly", DateRule(kFieldBeginDate, kRelDateGap, 0), true},
      {"weekly: no relation passes", "weekly", DateRule(kFieldBeginDate, -1, 0), true},
      {"daily: today's occurrence is done", "daily", DateRule(kFieldBeginDate, kRelToday, 0), false},
      {"daily: tomorrow's is not", "daily", DateRule(kFieldBeginDate, kRelTomorrow, 0), true},
      {"daily: Past, all done", "daily", DateRule(kFieldBeginDate, kRelPast, 0), false},
      // Rows that choose nothing.
      {"no field", "garden", Rule(-1, -1), true},
      {"no relation", "garden", Rule(kFieldDescription, -1, "lawn"), true},
      {"relation beyond the kind", "garden", Rule(kFieldFinished, 5), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // at() throws on a misspelt name, where operator[] would insert a null pointer that is then
    // dereferenced.
    TAppointment& item = *items.at(c.item);
    EXPECT_EQ(RowPasses(c.rule, item, today), c.passes);
    // A fresh cache for each row starts empty, so a note has to be converted in this call as well.
    // The answer must not depend on whether a cache is given.
    TNotesTextCache cache;
    EXPECT_EQ(RowPasses(c.rule, item, today, &cache), c.passes);
  }
}

TEST_F(FilterVerdictTest, MatchAllAndAny) {
  TAppointment& garden = *items.at("garden");
  TAppointment& done = *items.at("done");
  TAppointment& bare = *items.at("bare");
  const std::vector<TFilterRule> none;
  EXPECT_TRUE(TFilterVerdict().ItemPasses(garden));
  EXPECT_TRUE(TFilterVerdict(kMatchAll, none, today, nullptr).ItemPasses(garden));
  // Without rows, "all" is true because no row fails, and "any" is false because none passes. A
  // single empty row passes under both, and that is what the filter pane keeps when its last row
  // is removed.
  EXPECT_FALSE(TFilterVerdict(kMatchAny, none, today, nullptr).ItemPasses(garden));

  // Finished, or Highest: the completed tasks and the Highest ones.
  const std::vector<TFilterRule> rules = {Rule(kFieldFinished, kRelTrue),
                                          Rule(kFieldPriority, kRelEqual, "Highest", 0)};
  const TFilterVerdict any(kMatchAny, rules, today, nullptr);
  const TFilterVerdict all(kMatchAll, rules, today, nullptr);
  // The verdicts above were built before this change and still see it, because they read the item
  // when asked. The task is now Highest but unfinished, so it tells the two apart: any passes it,
  // all does not. SetUp builds the items anew, so other tests are not affected.
  bare.Priority = 0;
  EXPECT_TRUE(any.ItemPasses(done));
  EXPECT_TRUE(any.ItemPasses(bare));
  EXPECT_FALSE(any.ItemPasses(garden));
  EXPECT_TRUE(all.ItemPasses(done));
  EXPECT_FALSE(all.ItemPasses(bare));

  // An empty "contains" hides everything under Match all, nothing under any
  // when another row passes.
  const std::vector<TFilterRule> empty = {Rule(kFieldDescription, kRelContains, ""), Rule(-1, -1)};
  // The first row never holds, and the second, with no field, holds for every item. False and true
  // together fail under all and pass under any.
  EXPECT_FALSE(TFilterVerdict(kMatchAll, empty, today, nullptr).ItemPasses(garden));
  EXPECT_TRUE(TFilterVerdict(kMatchAny, empty, today, nullptr).ItemPasses(garden));
}

}  // namespace
}  // namespace zelvane
