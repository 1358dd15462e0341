/*
 * Checks the model behind a recurrence editor, which reads a rule text and the start of a series
 * into editable choices and writes a rule text back. The tests construct a model, look at
 * Readable, Problem and Choices, change choices directly or through SetKind and SetEnd, and then
 * read ResultRule. The stored text comes back untouched until a choice that counts has changed;
 * from then on it is composed afresh from the choices. Some results also go through
 * TRecurrencyHandler, so that the written text is judged by the dates it expands to.
 */
#include "data/recurrence/recurrence_editor_model.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <ostream>

#include "data/recurrence/recurrence_handler.h"
#include "tests/data/qstring_printer.h"

namespace zelvane {
namespace {

// Reads "yyyy-MM-dd hh:mm" by position; the character between date and time is skipped.
QDateTime At(const char* text) {
  const QString t = QString::fromLatin1(text);
  return QDateTime(QDate::fromString(t.left(10), "yyyy-MM-dd"), QTime::fromString(t.mid(11), "hh:mm"), Qt::UTC);
}

// Start of the series in most cases: Monday 11 March 2024 (the second Monday), 09:00.
const QDateTime kStart = At("2024-03-11 09:00");

// Bit n stands for weekday n, with Sunday as 1 and Saturday as 7, so Days({2, 7}) is Monday and
// Saturday. Bit 0 stays unused, hence eight bits.
std::bitset<8> Days(std::initializer_list<int> weekdays) {
  std::bitset<8> days;
  for (int d : weekdays) days.set(static_cast<std::size_t>(d));
  return days;
}

// Gives the start days of the occurrences. The span limit of 400 days keeps a rule without an end
// from expanding much further than the tests look.
QStringList Starts(const QString& rule, const QDateTime& start, int hours = 1) {
  TRecurrencyHandler handler;
  handler.Rule = rule;
  handler.StartTime = start;
  handler.EndTime = start.addSecs(3600 * hours);
  handler.SpanLimit = start.addDays(400);
  handler.Generate();
  QStringList out;
  for (int i = 0; i < handler.Dates.Count(); ++i) out << handler.Dates.GetItem(i).StartDate.toString("yyyy-MM-dd");
  return out;
}

// Every kind of text the handler's Compose writes reads as the choices and
// writes back letter for letter from them.
class ComposedRules : public ::testing::TestWithParam<const char*> {};

TEST_P(ComposedRules, ReadAndWriteBackTheSameText) {
  const QString rule = QString::fromLatin1(GetParam());
  TRecurrenceEditorModel model(rule, kStart);
  ASSERT_TRUE(model.Readable()) << static_cast<int>(model.Problem());
  EXPECT_FALSE(model.Changed());
  EXPECT_EQ(model.ResultRule(), rule);
  EXPECT_EQ(TRecurrenceEditorModel::ComposeRule(model.Choices(), rule), rule);
  // With an empty text as the base, nothing can be carried over from the old rule, so parts
  // missing from the choices would show here.
  EXPECT_EQ(TRecurrenceEditorModel::ComposeRule(model.Choices(), QString()), rule) << "the choices alone hold it";
}

// The parts must stand in the order Compose uses (COUNT or UNTIL, INTERVAL, BYMONTH, BYDAY), since
// the comparison is letter for letter.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, ComposedRules,
    ::testing::Values("RRULE:FREQ=HOURLY", "RRULE:FREQ=HOURLY;COUNT=12;INTERVAL=3", "RRULE:FREQ=DAILY",
                      "RRULE:FREQ=DAILY;COUNT=10", "RRULE:FREQ=DAILY;UNTIL=20241231T000000;INTERVAL=2",
                      "RRULE:FREQ=WEEKLY", "RRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,SA",
                      "RRULE:FREQ=WEEKLY;COUNT=5;BYDAY=MO,TU,WE,TH,FR", "RRULE:FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR,SA,SU",
                      "RRULE:FREQ=WEEKLY;UNTIL=20250101T235959;BYDAY=TU#EXDATES:20240312T000000/20240312T000000",
                      "RRULE:FREQ=MONTHLY", "RRULE:FREQ=MONTHLY;INTERVAL=3;BYDAY=2MO", "RRULE:FREQ=MONTHLY;BYDAY=5FR",
                      "RRULE:FREQ=YEARLY", "RRULE:FREQ=YEARLY;BYMONTH=3", "RRULE:FREQ=YEARLY;COUNT=3;BYMONTH=3;BYDAY=2SU",
                      "RRULE:FREQ=YEARLY;INTERVAL=2;BYDAY=1SA",
                      "RRULE:FREQ=DAILY#EXDATES:20240305T000000/20240305T000000,20240307T090000/20240307T100000"));

TEST(RecurrenceEditorModel, ShowsTheChoicesOfARule) {
  TRecurrenceEditorModel weekly("RRULE:FREQ=WEEKLY;COUNT=5;INTERVAL=2;BYDAY=MO,SA", kStart);
  EXPECT_EQ(weekly.Choices().Kind, TRecurrenceKind::Weekly);
  EXPECT_EQ(weekly.Choices().Interval, 2);
  EXPECT_EQ(weekly.Choices().WeekDays, Days({2, 7}));
  EXPECT_EQ(weekly.Choices().End, TRecurrenceEnd::AfterCount);
  EXPECT_EQ(weekly.Choices().Count, 5);

  // 3WE splits into the ordinal 3 and weekday 4, Wednesday counted from Sunday as 1.
  TRecurrenceEditorModel monthly("RRULE:FREQ=MONTHLY;UNTIL=20241231T000000;BYDAY=3WE", kStart);
  EXPECT_EQ(monthly.Choices().Kind, TRecurrenceKind::Monthly);
  EXPECT_EQ(monthly.Choices().MonthDay, TMonthDayMode::NthWeekday);
  EXPECT_EQ(monthly.Choices().Ordinal, 3);
  EXPECT_EQ(monthly.Choices().Weekday, 4);
  EXPECT_EQ(monthly.Choices().End, TRecurrenceEnd::ByDate);
  EXPECT_EQ(monthly.Choices().Until, At("2024-12-31 00:00"));

  // BYMONTH without BYDAY leaves the day of the month to the start of the series.
  TRecurrenceEditorModel yearly("RRULE:FREQ=YEARLY;BYMONTH=6#EXDATES:20250611T000000/20250611T000000", kStart);
  EXPECT_EQ(yearly.Choices().Kind, TRecurrenceKind::Yearly);
  EXPECT_EQ(yearly.Choices().Month, 6);
  EXPECT_EQ(yearly.Choices().MonthDay, TMonthDayMode::DayOfStart);
  ASSERT_EQ(yearly.Choices().ExDates.size(), 1u);
  EXPECT_EQ(yearly.Choices().ExDates[0].StartDate, At("2025-06-11 00:00"));

  // A text of blanks alone counts as no rule, not as an unreadable one.
  TRecurrenceEditorModel none(QStringLiteral("  "), kStart);
  EXPECT_TRUE(none.Readable());
  EXPECT_EQ(none.Choices().Kind, TRecurrenceKind::None);
}

TEST(RecurrenceEditorModel, KeepsAnotherSpellingUntilAChange) {
  const QString rule = QStringLiteral("rrule: freq = weekly; byday = tu, mo ; wkst=su");
  TRecurrenceEditorModel model(rule, kStart);
  ASSERT_TRUE(model.Readable());
  EXPECT_EQ(model.Choices().WeekDays, Days({2, 3}));
  EXPECT_EQ(model.ResultRule(), rule);
  // One change is enough to give up the old spelling: the days come out in weekday order, and the
  // wkst part, which no choice holds, is gone.
  model.Choices().Interval = 2;
  EXPECT_EQ(model.ResultRule(), "RRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,TU");
}

TEST(RecurrenceEditorModel, WritesAfterAFreshParseNeverAfterGenerate) {
  // Generate fills every weekday into a rule without BYDAY; the editor's
  // text keeps none, so the rule stays weekly on the start's weekday.
  TRecurrenceEditorModel model("RRULE:FREQ=WEEKLY", kStart);
  model.Choices().Interval = 3;
  EXPECT_EQ(model.ResultRule(), "RRULE:FREQ=WEEKLY;INTERVAL=3");
  // Three weeks apart from 11 March: 1 April, then 22 April. The rule has no end, so just the
  // first three dates are compared.
  EXPECT_EQ(Starts(model.ResultRule(), kStart).mid(0, 3), QStringList({"2024-03-11", "2024-04-01", "2024-04-22"}));
}

// The kind is the one the editor still shows although the rule as a whole cannot be expressed in
// its choices.
struct UnreadableCase {
  const char* rule;
  TRuleProblem problem;
  TRecurrenceKind kind;
};

void PrintTo(const UnreadableCase& c, std::ostream* os) {
  *os << c.rule;
}

class UnreadableRules : public ::testing::TestWithParam<UnreadableCase> {};

TEST_P(UnreadableRules, SayWhyAndStayAsTheyWereUnlessChanged) {
  const UnreadableCase& c = GetParam();
  const QString rule = QString::fromLatin1(c.rule);
  TRecurrenceEditorModel model(rule, kStart);
  EXPECT_FALSE(model.Readable());
  EXPECT_EQ(model.Problem(), c.problem);
  EXPECT_EQ(model.Choices().Kind, c.kind);
  EXPECT_FALSE(model.Changed());
  EXPECT_EQ(model.ResultRule(), rule);
  // The start is not checked against a rule that would be handed back as it was.
  EXPECT_EQ(model.Check(), TRecurrenceEditorModel::TCheck::Ok);
  // Choosing "none" removes the rule.
  model.SetKind(TRecurrenceKind::None);
  EXPECT_EQ(model.ResultRule(), QString());
}

// Where FREQ was understood, its kind is kept beside the problem. With no usable frequency, or a
// text on which the parser fails, the kind is Unknown.
INSTANTIATE_TEST_SUITE_P(
    Kept, UnreadableRules,
    ::testing::Values(
        UnreadableCase{"RRULE:FREQ=DAILY;BYHOUR=9,17", TRuleProblem::Hours, TRecurrenceKind::Daily},
        UnreadableCase{"RRULE:FREQ=DAILY;INTERVAL=0", TRuleProblem::Interval, TRecurrenceKind::Daily},
        UnreadableCase{"RRULE:FREQ=WEEKLY;INTERVAL=-2;BYDAY=MO", TRuleProblem::Interval, TRecurrenceKind::Weekly},
        UnreadableCase{"RRULE:FREQ=DAILY;COUNT=3;UNTIL=20240401T000000", TRuleProblem::CountAndUntil,
                       TRecurrenceKind::Daily},
        UnreadableCase{"RRULE:FREQ=DAILY;BYDAY=MO,TU", TRuleProblem::Weekdays, TRecurrenceKind::Daily},
        UnreadableCase{"RRULE:FREQ=HOURLY;BYDAY=MO", TRuleProblem::Weekdays, TRecurrenceKind::Hourly},
        UnreadableCase{"RRULE:FREQ=WEEKLY;BYDAY=2MO", TRuleProblem::Weekdays, TRecurrenceKind::Weekly},
        UnreadableCase{"RRULE:FREQ=WEEKLY;BYDAY=8", TRuleProblem::Weekdays, TRecurrenceKind::Weekly},
        UnreadableCase{"RRULE:FREQ=MONTHLY;BYDAY=MO", TRuleProblem::Weekdays, TRecurrenceKind::Monthly},
        UnreadableCase{"RRULE:FREQ=MONTHLY;BYDAY=1MO,3WE", TRuleProblem::Weekdays, TRecurrenceKind::Monthly},
        UnreadableCase{"RRULE:FREQ=MONTHLY;BYDAY=6MO", TRuleProblem::Weekdays, TRecurrenceKind::Monthly},
        UnreadableCase{"RRULE:FREQ=MONTHLY;BYMONTH=3", TRuleProblem::Months, TRecurrenceKind::Monthly},
        UnreadableCase{"RRULE:FREQ=YEARLY;BYMONTH=1,7", TRuleProblem::Months, TRecurrenceKind::Yearly},
        UnreadableCase{"RRULE:FREQ=SECONDLY", TRuleProblem::NoFrequency, TRecurrenceKind::Unknown},
        UnreadableCase{"not a rule at all", TRuleProblem::NoFrequency, TRecurrenceKind::Unknown},
        UnreadableCase{"RRULE:FREQ=DAILY;INTERVAL=5000", TRuleProblem::Other, TRecurrenceKind::Daily},
        UnreadableCase{"RRULE:FREQ=DAILY;COUNT=20000", TRuleProblem::Other, TRecurrenceKind::Daily},
        UnreadableCase{"RRULE:FREQ=DAILY;BYDAY=XX", TRuleProblem::Unparsable, TRecurrenceKind::Unknown},
        UnreadableCase{"RRULE:FREQ=DAILY#EXDATES:20241332T000000/20241332T000000", TRuleProblem::Unparsable,
                       TRecurrenceKind::Unknown}));

TEST(RecurrenceEditorModel, AnUnparsableRuleNamesTheHandlersError) {
  TRecurrenceEditorModel model("RRULE:FREQ=DAILY;BYMONTH=13", kStart);
  EXPECT_EQ(model.Problem(), TRuleProblem::Unparsable);
  EXPECT_FALSE(model.ParseError().isEmpty());
}

TEST(RecurrenceEditorModel, AChangedUnreadableRuleIsWrittenFromWhatCouldBeRead) {
  // BYHOUR has no place among the choices, so a change drops it while COUNT survives.
  TRecurrenceEditorModel hours("RRULE:FREQ=DAILY;COUNT=4;BYHOUR=9,17", kStart);
  hours.Choices().Interval = 2;
  EXPECT_EQ(hours.ResultRule(), "RRULE:FREQ=DAILY;COUNT=4;INTERVAL=2");

  // Not even the kind was read: picking one starts from the series' start.
  TRecurrenceEditorModel garbage("not a rule#EXDATES:20240318T000000/20240318T000000", kStart);
  EXPECT_EQ(garbage.Choices().Kind, TRecurrenceKind::Unknown);
  garbage.Choices().Interval = 4;  // details of no kind change nothing yet
  EXPECT_EQ(garbage.ResultRule(), garbage.RuleRead());
  garbage.SetKind(TRecurrenceKind::Weekly);
  // The interval set while the kind was unknown takes effect now, Monday comes from the start of
  // the series, and the exclusions were read although the rule before them was not.
  EXPECT_EQ(garbage.ResultRule(), "RRULE:FREQ=WEEKLY;INTERVAL=4;BYDAY=MO#EXDATES:20240318T000000/20240318T000000");
}

TEST(RecurrenceEditorModel, NewKindsTakeTheirDetailsFromTheStart) {
  TRecurrenceEditorModel model(QString(), kStart);  // Monday 11 March: the second Monday
  model.SetKind(TRecurrenceKind::Weekly);
  EXPECT_EQ(model.ResultRule(), "RRULE:FREQ=WEEKLY;BYDAY=MO");
  model.SetKind(TRecurrenceKind::Monthly);
  EXPECT_EQ(model.ResultRule(), "RRULE:FREQ=MONTHLY");
  // The ordinal and weekday were already taken from the start: 11 March 2024 is a Monday in days 8
  // to 14, so 2MO.
  model.Choices().MonthDay = TMonthDayMode::NthWeekday;
  EXPECT_EQ(model.ResultRule(), "RRULE:FREQ=MONTHLY;BYDAY=2MO");
  // The weekday mode chosen under Monthly carries over to Yearly, and no BYMONTH is written until
  // a month is set.
  model.SetKind(TRecurrenceKind::Yearly);
  EXPECT_EQ(model.ResultRule(), "RRULE:FREQ=YEARLY;BYDAY=2MO");
  model.Choices().Month = 6;
  model.Choices().MonthDay = TMonthDayMode::DayOfStart;
  EXPECT_EQ(model.ResultRule(), "RRULE:FREQ=YEARLY;BYMONTH=6");
  // The end date begins as the day of the start at 00:00.
  model.SetEnd(TRecurrenceEnd::ByDate);
  EXPECT_EQ(model.ResultRule(), "RRULE:FREQ=YEARLY;UNTIL=20240311T000000;BYMONTH=6");
  // The two ends exclude each other in the text: COUNT takes the place of UNTIL.
  model.SetEnd(TRecurrenceEnd::AfterCount);
  model.Choices().Count = 7;
  EXPECT_EQ(model.ResultRule(), "RRULE:FREQ=YEARLY;COUNT=7;BYMONTH=6");
  model.SetKind(TRecurrenceKind::None);
  EXPECT_EQ(model.ResultRule(), QString());
}

TEST(RecurrenceEditorModel, AWeeklyRuleMadeInTheEditorExpandsAsChosen) {
  // Every second week on Monday and Saturday from Monday 4 March 2024, four
  // times: the Saturday of the following week comes next.
  const QDateTime start = At("2024-03-04 09:00");
  TRecurrenceEditorModel model(QString(), start);
  model.SetKind(TRecurrenceKind::Weekly);
  // SetKind has already set Monday from the start, so this adds Saturday to it.
  model.Choices().WeekDays.set(7);
  model.Choices().Interval = 2;
  model.SetEnd(TRecurrenceEnd::AfterCount);
  model.Choices().Count = 4;
  const QString rule = model.ResultRule();
  EXPECT_EQ(rule, "RRULE:FREQ=WEEKLY;COUNT=4;INTERVAL=2;BYDAY=MO,SA");
  // From Monday the 4th the next Saturday, the 9th, is moved on a week to the 16th; Monday the
  // 18th follows, and the Saturday after it moves from the 23rd to the 30th.
  EXPECT_EQ(Starts(rule, start), QStringList({"2024-03-04", "2024-03-16", "2024-03-18", "2024-03-30"}));
}

TEST(RecurrenceEditorModel, RemovesOneExcludedOccurrenceAndKeepsTheOthers) {
  TRecurrenceEditorModel model(
      "RRULE:FREQ=DAILY;COUNT=5#EXDATES:20240312T000000/20240312T000000,20240313T090000/20240313T100000", kStart);
  ASSERT_EQ(model.Choices().ExDates.size(), 2u);
  model.RemoveExDate(0);
  model.RemoveExDate(5);  // no such row: nothing
  EXPECT_EQ(model.ResultRule(), "RRULE:FREQ=DAILY;COUNT=5#EXDATES:20240313T090000/20240313T100000");
  // COUNT=5 covers 11 to 15 March; the exclusion left over removes the 13th, and no later day
  // makes up for it.
  EXPECT_EQ(Starts(model.ResultRule(), kStart), QStringList({"2024-03-11", "2024-03-12", "2024-03-14", "2024-03-15"}));
}

TEST(RecurrenceEditorModel, RefusesAnUntilDateBeforeTheStartOnlyWhenItWritesOne) {
  TRecurrenceEditorModel model("RRULE:FREQ=DAILY", kStart);
  model.SetEnd(TRecurrenceEnd::ByDate);
  EXPECT_EQ(model.Check(), TRecurrenceEditorModel::TCheck::Ok);  // the start's day itself
  // One day before the start, and now it matters, because the changed rule would be written with
  // this date.
  model.Choices().Until = At("2024-03-10 00:00");
  EXPECT_EQ(model.Check(), TRecurrenceEditorModel::TCheck::UntilBeforeStart);
  // Without a rule there is no UNTIL to write, so the date left in the choices no longer counts.
  model.SetKind(TRecurrenceKind::None);
  EXPECT_EQ(model.Check(), TRecurrenceEditorModel::TCheck::Ok);

  // A stored rule that already ends before its start is left alone.
  TRecurrenceEditorModel stored("RRULE:FREQ=DAILY;UNTIL=20240101T000000", kStart);
  EXPECT_EQ(stored.Check(), TRecurrenceEditorModel::TCheck::Ok);
}

TEST(RecurrenceEditorModel, AnInvalidStartCountsAsToday) {
  TRecurrenceEditorModel model{QString(), QDateTime()};
  EXPECT_EQ(model.Start().date(), QDate::currentDate());
  model.SetKind(TRecurrenceKind::Weekly);
  // Which weekday is set depends on the day the test runs, so just the number of days is compared.
  EXPECT_EQ(model.Choices().WeekDays.count(), 1u);
}

}  // namespace
}  // namespace zelvane
