/*
 * Checks the excluded ranges that sit behind a recurrence rule in its own text: adding them,
 * cutting them off, making one from a single occurrence, and listing the starts they remove.
 */
#include "exchange/calendar/rule_exclusions.h"

#include <gtest/gtest.h>

#include "tests/exchange/vcalendar/vcal_test_support.h"

namespace zelvane {
namespace {

TEST(RuleExclusionsTest, AddsRangesAfterTheRuleAsWrittenOnce) {
  const QString rule = "RRULE:FREQ=WEEKLY;UNTIL=20240728T230000Z;INTERVAL=2;BYDAY=MO;WKST=MO";
  const QString one = AddExclusions(rule, {{At(2024, 7, 15), At(2024, 7, 15)}});
  EXPECT_EQ(one, rule + "#EXDATES:20240715T000000/20240715T000000");
  // A range already listed leaves the text as it is, while a new one joins the same list after a
  // comma, with no second "#EXDATES:".
  EXPECT_EQ(AddExclusions(one, {{At(2024, 7, 15), At(2024, 7, 15)}}), one);
  EXPECT_EQ(AddExclusions(one, {{At(2024, 7, 29, 9), At(2024, 7, 29, 10)}}),
            one + ",20240729T090000/20240729T100000");
  EXPECT_EQ(RuleWithoutExclusions(one), rule);
  EXPECT_EQ(RuleWithoutExclusions(rule), rule);
}

TEST(RuleExclusionsTest, RangeForOneStart) {
  EXPECT_EQ(ExclusionForStart(At(2024, 7, 1, 10), 90, false),
            (TExclusion{At(2024, 7, 1, 10), At(2024, 7, 1, 11, 30)}));
  // A whole day runs to the day the occurrence ends on.
  EXPECT_EQ(ExclusionForStart(At(2024, 7, 1, 22), 180, true), (TExclusion{At(2024, 7, 1), At(2024, 7, 2)}));
  // 1439 minutes from midnight end at 23:59, still 1 July, so both ends are the same day.
  EXPECT_EQ(ExclusionForStart(At(2024, 7, 1), 1439, true), (TExclusion{At(2024, 7, 1), At(2024, 7, 1)}));
}

TEST(RuleExclusionsTest, ExcludedStartsOfASeries) {
  const QString rule = AddExclusions("RRULE:FREQ=DAILY", {ExclusionForStart(At(2024, 7, 3, 9), 60, false),
                                                          ExclusionForStart(At(2024, 7, 10, 9), 60, true),
                                                          {At(2024, 7, 20), At(2024, 7, 21)}});
  // Day ranges give back starts at the series' own 09:00, and the last day counts in full: 20 to
  // 21 July removes two starts.
  EXPECT_EQ(ExcludedStarts(rule, At(2024, 7, 1, 9), 60),
            (std::vector<double>{At(2024, 7, 3, 9), At(2024, 7, 10, 9), At(2024, 7, 20, 9), At(2024, 7, 21, 9)}));
  EXPECT_TRUE(ExcludedStarts("RRULE:FREQ=DAILY", At(2024, 7, 1, 9), 60).empty());
  // No month is numbered 13, so the listed exclusion has no occurrence to remove.
  EXPECT_TRUE(ExcludedStarts("RRULE:FREQ=DAILY;BYMONTH=13#EXDATES:20240703T000000/20240703T000000",
                             At(2024, 7, 1, 9), 60)
                  .empty());
}

}  // namespace
}  // namespace zelvane
