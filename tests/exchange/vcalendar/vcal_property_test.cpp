/*
 * Pins how one joined property line is taken apart: the name, the parameters up to the colon, and
 * the value behind it. Quotes decide which colon that is, because time zone names can hold colons
 * of their own. iCalendar's backslash escapes and lists come last.
 */
#include "exchange/vcalendar/vcal_property.h"

#include <gtest/gtest.h>

namespace zelvane {
namespace {

TEST(VCalPropertyTest, NamesStandAtTheStartInAnyCase) {
  EXPECT_TRUE(HasPropertyName("UID:1", "UID"));
  EXPECT_TRUE(HasPropertyName("UID;X=1:1", "UID"));
  EXPECT_TRUE(HasPropertyName("UID : 1", "UID"));
  EXPECT_TRUE(HasPropertyName("UID", "UID"));
  // The name must end at a separator or at the end of the line; a mere prefix does not match.
  EXPECT_FALSE(HasPropertyName("UIDX:1", "UID"));
  EXPECT_TRUE(HasPropertyName("uid:1", "UID"));
  EXPECT_TRUE(HasPropertyName("Uid;x=1:1", "UID"));
  EXPECT_FALSE(HasPropertyName(" UID:1", "UID"));
}

TEST(VCalPropertyTest, HeadsTellTimeZoneAndDates) {
  VCalPropertyHead head = ReadPropertyHead("DTSTART;TZID=\"(UTC-05:00) Eastern Time (US & Canada)\":20201028T133000");
  EXPECT_EQ(head.tzid, "(UTC-05:00) Eastern Time (US & Canada)");
  EXPECT_FALSE(head.valueDate);
  head = ReadPropertyHead("EXDATE;value=date;tzid=Europe/Berlin:20240715");
  EXPECT_EQ(head.tzid, "Europe/Berlin");
  EXPECT_TRUE(head.valueDate);
}

TEST(VCalPropertyTest, HeadsTellEncodingAndCharset) {
  VCalPropertyHead head = ReadPropertyHead("DESCRIPTION;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:x=3Dy");
  EXPECT_TRUE(head.quotedPrintable);
  EXPECT_EQ(head.charset, VCalCharset::Utf8);
  // A bare QUOTED-PRINTABLE without ENCODING= counts as well, and so does utf8 without its hyphen
  // and in quotes.
  head = ReadPropertyHead("SUMMARY;charset=\"utf8\";quoted-printable:x");
  EXPECT_TRUE(head.quotedPrintable);
  EXPECT_EQ(head.charset, VCalCharset::Utf8);
  head = ReadPropertyHead("SUMMARY;CHARSET=ISO-8859-1:x");
  EXPECT_FALSE(head.quotedPrintable);
  EXPECT_EQ(head.charset, VCalCharset::Other);
  // Parameters of the value do not count, nor do quoted texts.
  head = ReadPropertyHead("SUMMARY;X-NOTE=\"a;CHARSET=UTF-8\":ENCODING=QUOTED-PRINTABLE");
  // The charset stands inside quotes and the encoding behind the colon, so neither is a parameter
  // of this line.
  EXPECT_FALSE(head.quotedPrintable);
  EXPECT_EQ(head.charset, VCalCharset::Undeclared);
}

TEST(VCalPropertyTest, ValuesStartAfterTheColonOutsideQuotes) {
  EXPECT_EQ(PropertyValueOf("DTSTART;TZID=\"(UTC-05:00) Eastern\":20201028T133000"), "20201028T133000");
  EXPECT_EQ(PropertyValueOf("SUMMARY:  a: b"), "a: b");
  // A quote that is never closed must not hide the colon, or the whole value would be lost.
  EXPECT_EQ(PropertyValueOf("SUMMARY;X=\"never closed:value"), "value");
  EXPECT_EQ(PropertyValueOf("SUMMARY"), "");
  // The colon at offset 6 is inside the quotes; the one at 9 ends the parameters.
  EXPECT_EQ(ValueColon("A;B=\"x:y\":z"), 9u);
}

TEST(VCalPropertyTest, IcalendarEscapes) {
  // Both \n and \N become CR LF. An unknown escape such as \x and a lone backslash at the end stay
  // as they are.
  EXPECT_EQ(UnescapeICalendarText("Lunch\\, with Bob\\; then\\nmore\\N\\\\end\\x\\"),
            "Lunch, with Bob; then\r\nmore\r\n\\end\\x\\");
  // An escaped comma does not split, so splitting has to look at the escapes before they are
  // undone. Empty pieces are kept.
  EXPECT_EQ(SplitICalendarList("EASEL,PROJECTOR\\, big,,last\\\\", ','),
            (std::vector<std::string>{"EASEL", "PROJECTOR, big", "", "last\\"}));
  EXPECT_TRUE(SplitICalendarList("", ',').empty());
  EXPECT_EQ(SplitICalendarList("a\\", ','), std::vector<std::string>{"a\\"});
}

}  // namespace
}  // namespace zelvane
