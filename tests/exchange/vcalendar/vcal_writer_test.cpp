/*
 * Checks the exact text that WriteVCalendarText makes from a collection of events, a product id
 * and a time zone. Each test fills a TvEventCollection, writes it, and compares either the whole
 * output or the fragments that matter. Where escaping or character sets are at stake, the text
 * also goes back through ReadVCalendarText, so that writer and reader are held to the same rules.
 * Expected strings are raw bytes, with CR LF line ends.
 */
#include "exchange/vcalendar/vcal_writer.h"

#include <gtest/gtest.h>

#include "exchange/vcalendar/vcal_reader.h"
#include "tests/exchange/vcalendar/vcal_test_support.h"

namespace zelvane {
namespace {

// Unset values still get a line: the zero date-time comes out as 18991230T000000 and a zero
// duration as PT0M. PRODID, TZ and the lines for empty texts and lists are left out.
TEST(VCalWriterTest, EventWithSummaryAndStartWritesEveryFixedLineAndNoOptionalOne) {
  TvEventCollection events(nullptr);
  TvEvent& event = events.Add();
  event.Summary = "Dentist";
  event.DTStart = At(2024, 3, 5, 9, 30);
  EXPECT_EQ(
      WriteVCalendarText("", "", events),
      "BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VEVENT\r\nDTSTART:20240305T093000\r\n"
      "DTEND:18991230T000000\r\nPRIORITY:0\r\nSTATUS:NEEDS ACTION\r\nCLASS:PUBLIC\r\nSUMMARY:Dentist\r\n"
      "TRANSP:0\r\nDURATION:PT0M\r\nPERCENT-COMPLETE:0\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
}

TEST(VCalWriterTest, WritesEveryLineInOrder) {
  TvEventCollection events(nullptr);
  TvEvent& e = events.Add();
  e.DTStart = At(2024, 3, 5, 9, 30);
  e.DTEnd = At(2024, 3, 5, 11);
  e.Priority = 5;
  e.Status = esCompleted;
  e.Classification = ecConfidential;
  // The equals sign and the line break are escaped inside the value, giving a=3Db=0D=0Ac, so
  // SUMMARY stays on one line.
  e.Summary = "a=b\r\nc";
  e.Transp = etOther;
  // Minutes are split into hours and minutes: 90 becomes PT1H30M.
  e.Duration = 90;
  e.PercentComplete = 100;
  e.Recurring = "RRULE:FREQ=DAILY;COUNT=3";
  e.UID = "0f6d14ef";
  e.URL = "http://example.com/";
  e.Location = "Room 4";
  // Given as travel, then appointment, but expected as APPOINTMENT;TRAVEL: the order of assignment
  // does not reach the file.
  e.Categories = {caTravel, caAppointment};
  e.Resources = {"Car", "Map"};
  // Each entry but the last ends in =0D=0A and a soft break, and the next line opens with one
  // folding space that is not part of the text. That is why the entry's own two leading spaces are
  // written as =20=20, and the closing equals sign as =3D.
  e.Description = {"first", "  indented", "last="};
  EXPECT_EQ(WriteVCalendarText("Morrowtide Software Zelvane", "+01:00", events),
            "BEGIN:VCALENDAR\r\nPRODID:Morrowtide Software Zelvane\r\nTZ:+01:00\r\nVERSION:1.0\r\n"
            "BEGIN:VEVENT\r\nDTSTART:20240305T093000\r\nDTEND:20240305T110000\r\nPRIORITY:5\r\n"
            "STATUS:COMPLETED\r\nCLASS:CONFIDENTIAL\r\nSUMMARY:a=3Db=0D=0Ac\r\nTRANSP:2\r\n"
            "DURATION:PT1H30M\r\nPERCENT-COMPLETE:100\r\nRRULE:FREQ=DAILY;COUNT=3\r\nUID:0f6d14ef\r\n"
            "URL:http://example.com/\r\nLOCATION:Room 4\r\nCATEGORIES:APPOINTMENT;TRAVEL\r\n"
            "RESOURCES:Car;Map\r\nDESCRIPTION;ENCODING=QUOTED-PRINTABLE:first=0D=0A=\r\n"
            " =20=20indented=0D=0A=\r\n last=3D\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
}

// The character set is chosen for each property: Café alone fits Windows-1252 and takes the single
// byte E9, with no CHARSET. A description is encoded as a whole, so the Japanese entry turns the é
// of its neighbour into the UTF-8 bytes C3 A9.
TEST(VCalWriterTest, TextOutsideWindows1252IsUtf8WithItsCharset) {
  TvEventCollection events(nullptr);
  TvEvent& e = events.Add();
  e.Summary = QString::fromUtf8("Встреча");
  e.Location = QString::fromUtf8("Café");
  e.Description = {QString::fromUtf8("Café"), QString::fromUtf8("東京")};
  const std::string text = WriteVCalendarText("", "", events);
  EXPECT_NE(text.find("SUMMARY;CHARSET=UTF-8:\xD0\x92\xD1\x81"), std::string::npos);
  EXPECT_NE(text.find("LOCATION:Caf\xE9\r\n"), std::string::npos);
  EXPECT_NE(text.find("DESCRIPTION;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:Caf\xC3\xA9=0D=0A=\r\n"
                      " \xE6\x9D\xB1\xE4\xBA\xAC\r\n"),
            std::string::npos);
}

TEST(VCalWriterTest, WindowsTextThatLooksLikeUtf8ReadsBackAsWritten) {
  TvEventCollection events(nullptr);
  // In Windows-1252 these first two characters are the bytes C3 A9, which are also valid UTF-8 for
  // é. A reader that guessed from the bytes alone would give back a different summary.
  events.Add().Summary = QString::fromUtf8("Ã© in an otherwise plain file");
  const std::vector<TvEventProperties> read = ReadVCalendarText(WriteVCalendarText("", "", events));
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].Summary, events.Items(0).Summary);
}

TEST(VCalWriterTest, NoValueBreaksTheFilesStructure) {
  TvEventCollection events(nullptr);
  TvEvent& e = events.Add();
  e.Location = "x\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nSUMMARY:injected";
  // Plain text that already looks like an escape: its equals sign must itself be escaped, giving
  // uid=3D3Dkept, or reading would shorten it to uid=kept.
  e.UID = "uid=3Dkept";
  e.URL = "http://x/?color=0D9488";
  // The rule is not encoded; its CR and LF each become a space, hence the two spaces expected
  // below.
  e.Recurring = "RRULE:FREQ=DAILY\r\nSUMMARY:injected";
  e.Resources = {"a\nb"};
  e.Description = {"END:VEVENT", "BEGIN:VEVENT"};
  const std::string text = WriteVCalendarText("x\ny", "", events);
  EXPECT_NE(text.find("LOCATION;ENCODING=QUOTED-PRINTABLE:x=0D=0AEND:VEVENT=0D=0A"), std::string::npos);
  EXPECT_NE(text.find("UID;ENCODING=QUOTED-PRINTABLE:uid=3D3Dkept\r\n"), std::string::npos);
  EXPECT_NE(text.find("RRULE:FREQ=DAILY  SUMMARY:injected\r\n"), std::string::npos);
  const std::vector<TvEventProperties> read = ReadVCalendarText(text);
  // One event with an empty summary shows that the END, BEGIN and SUMMARY lines inside the values
  // were read as text, not as structure.
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].Summary, "");
  EXPECT_EQ(read[0].Location, e.Location);
  EXPECT_EQ(read[0].UID, e.UID);
  EXPECT_EQ(read[0].URL, e.URL);
  EXPECT_EQ(read[0].Resources, e.Resources);
  EXPECT_EQ(read[0].Description, QStringList{"END:VEVENT\r\nBEGIN:VEVENT"});
}

}  // namespace
}  // namespace zelvane

namespace zelvane {
namespace {

TEST(VCalWriterTest, ExcludedStartsAndTheReplacedOccurrence) {
  TvEventCollection events(nullptr);
  TvEvent& series = events.Add();
  series.Recurring = "RRULE:FREQ=WEEKLY";
  series.UID = "s";
  // The flag marks a whole day. One timed entry puts the entire list in date-time form, so 15 July
  // is written as 20240715T000000; a list of whole days only, as in the next event, uses
  // VALUE=DATE.
  series.ExDates = {{At(2024, 7, 8, 9), false}, {At(2024, 7, 15), true}};
  TvEvent& days = events.Add();
  days.ExDates = {{At(2024, 7, 8), true}, {At(2024, 7, 15), true}};
  TvEvent& moved = events.Add();
  moved.UID = "s";
  // The replaced occurrence shares the UID of the series, and this start tells which occurrence it
  // stands for.
  moved.RecurrenceID = At(2024, 7, 22, 9);
  const std::string text = WriteVCalendarText("", "", events);
  EXPECT_NE(text.find("RRULE:FREQ=WEEKLY\r\nEXDATE:20240708T090000;20240715T000000\r\nUID:s\r\n"),
            std::string::npos);
  EXPECT_NE(text.find("EXDATE;VALUE=DATE:20240708;20240715\r\n"), std::string::npos);
  EXPECT_NE(text.find("UID:s\r\nRECURRENCE-ID:20240722T090000\r\n"), std::string::npos);
  const std::vector<TvEventProperties> read = ReadVCalendarText(text);
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(read[1].ExDates, days.ExDates);
  EXPECT_EQ(read[2].RecurrenceID, At(2024, 7, 22, 9));
}

}  // namespace
}  // namespace zelvane
