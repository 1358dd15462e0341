/*
 * Pins the steps that come before properties are read: splitting a file into lines, telling
 * iCalendar from vCalendar 1.0, and joining folded iCalendar lines. Split lines are views, so the
 * text they came from must outlive them.
 */
#include "exchange/vcalendar/vcal_lines.h"

#include <gtest/gtest.h>

namespace zelvane {
namespace {

using Views = std::vector<std::string_view>;

TEST(VCalLinesTest, SplitsAtEveryKindOfLineBreak) {
  const VCalLines split = SplitVCalLines("a\r\nb\rc\nd\r\n\r\ne");
  EXPECT_FALSE(split.utf8ByteOrderMark);
  // CR LF is one break, so two in a row give a single empty line. A break at the very end adds
  // none.
  EXPECT_EQ(split.lines, (Views{"a", "b", "c", "d", "", "e"}));
  EXPECT_EQ(SplitVCalLines("a\r\n").lines, Views{"a"});
  EXPECT_TRUE(SplitVCalLines("").lines.empty());
  const VCalLines marked = SplitVCalLines(
      "\xEF\xBB\xBF"
      "BEGIN:VCALENDAR\n");
  EXPECT_TRUE(marked.utf8ByteOrderMark);
  EXPECT_EQ(marked.lines, Views{"BEGIN:VCALENDAR"});
}

TEST(VCalLinesTest, TellsIcalendarFromVcalendar) {
  EXPECT_TRUE(IsICalendarText({"BEGIN:VCALENDAR", "VERSION:2.0"}));
  // The version line may itself be folded, so it has to be joined before it is compared.
  EXPECT_TRUE(IsICalendarText({"BEGIN:VCALENDAR", "VERSION", " :2.0"}));
  EXPECT_FALSE(IsICalendarText({"BEGIN:VCALENDAR", "VERSION:1.0"}));
  EXPECT_FALSE(IsICalendarText({"BEGIN:VCALENDAR", "SUMMARY:VERSION:2.0"}));
  EXPECT_FALSE(IsICalendarText({}));
}

TEST(VCalLinesTest, IcalendarUnfoldingDropsOneBlankAndKeepsLineNumbers) {
  const std::vector<VCalLine> lines =
      UnfoldICalendarLines({"SUMMARY:Team meet", " ing in Z\xC3", " \xBCrich", "\t  two blanks", "UID:1"});
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "SUMMARY:Team meeting in Z\xC3\xBCrich  two blanks");
  EXPECT_EQ(lines[0].number, 1);
  EXPECT_EQ(lines[1].text, "UID:1");
  // The number is that of the line in the file, counted from 1: four lines were joined before it.
  EXPECT_EQ(lines[1].number, 5);
}

}  // namespace
}  // namespace zelvane
