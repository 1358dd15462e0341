/*
 * Feeds whole calendar texts to ReadVCalendarText and checks the events that come back. Event and
 * IcalEvent put property lines into a vCalendar 1.0 or an iCalendar 2.0 frame, because the version
 * decides how lines join and which escapes count; One reads such a text and returns its single
 * event. Times come out as local time, so tests that convert from UTC or a named zone set the
 * local zone first. Bad dates and exceeded limits raise exceptions, while unknown words and
 * numbers fall back to defaults.
 */
#include "exchange/vcalendar/vcal_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/data/scoped_time_zone.h"
#include "exchange/vcalendar/vcal_error.h"
#include "exchange/vcalendar/vcal_writer.h"
#include "platform/exception.h"
#include "tests/exchange/vcalendar/vcal_test_support.h"

namespace zelvane {
namespace {

// One vCalendar 1.0 event around the given lines.
std::string Event(const std::string& lines) {
  return "BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VEVENT\r\n" + lines + "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

// The same frame with VERSION:2.0, under which a fold loses exactly one blank, backslash escapes
// are undone and quoted-printable is left alone.
std::string IcalEvent(const std::string& lines) {
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\n" + lines + "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

TvEventProperties One(const std::string& text) {
  std::vector<TvEventProperties> events = ReadVCalendarText(text);
  // EXPECT, since ASSERT cannot be used in a function that returns a value. The default event
  // below keeps a failed read from calling front() on an empty vector.
  EXPECT_EQ(events.size(), 1u);
  return events.empty() ? TvEventProperties{} : events.front();
}

TEST(VCalReaderTest, ReadsEveryProperty) {
  const TvEventProperties e =
      One(Event("DTSTART:20240305T093000\r\nDTEND:20240305T110000\r\nPRIORITY:3\r\nSTATUS:CONFIRMED\r\nCLASS:"
                "PRIVATE\r\n"
                "SUMMARY:Planning\r\nTRANSP:1\r\nDURATION:PT1H30M\r\nPERCENT-COMPLETE:40\r\n"
                "RRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=TU\r\nUID:abc123\r\nURL:http://example.com/a?b=1\r\n"
                "LOCATION:Room 4\r\nCATEGORIES:MEETING;BUSINESS\r\nRESOURCES:Projector;Easel\r\n"
                "DESCRIPTION;ENCODING=QUOTED-PRINTABLE:Agenda\r\n"));
  EXPECT_EQ(e.DTStart, At(2024, 3, 5, 9, 30));
  EXPECT_EQ(e.DTEnd, At(2024, 3, 5, 11));
  EXPECT_EQ(e.Priority, 3);
  EXPECT_EQ(e.Status, esConfirmed);
  EXPECT_EQ(e.Classification, ecPrivate);
  EXPECT_EQ(e.Summary, "Planning");
  EXPECT_EQ(e.Transp, etNotFree);
  EXPECT_EQ(e.Duration, 90);
  EXPECT_EQ(e.PercentComplete, 40);
  // Recurring holds the rule with its property name in front, not just the value.
  EXPECT_EQ(e.Recurring, "RRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=TU");
  EXPECT_EQ(e.UID, "abc123");
  EXPECT_EQ(e.URL, "http://example.com/a?b=1");
  EXPECT_EQ(e.Location, "Room 4");
  EXPECT_EQ(e.Categories, (TvEventCategories{caMeeting, caBusiness}));
  EXPECT_EQ(e.Resources, (QStringList{"Projector", "Easel"}));
  EXPECT_EQ(e.Description, QStringList{"Agenda"});
}

TEST(VCalReaderTest, ThreeLineDescriptionReadsAsOneEntryWithLineBreaks) {
  const TvEventProperties e = One(Event(
      "DESCRIPTION;ENCODING=QUOTED-PRINTABLE:first=0D=0A=\r\n second=0D=0A=\r\n third\r\nUID:after\r\n"));
  // In "first=0D=0A=" the codes give the line break of the text, and the last "=" only joins the
  // next line, whose leading blank goes.
  EXPECT_EQ(e.Description, QStringList{"first\r\nsecond\r\nthird"});
  EXPECT_EQ(e.UID, "after");
}

TEST(VCalReaderTest, FoldedSummaryGetsOneSpaceWhateverTheFold) {
  EXPECT_EQ(One(Event("SUMMARY:Long\r\n   summary  \r\n\tend\r\n")).Summary, "Long summary end");
  // A literal "=" at the end of a quoted-printable value is a soft line
  // break: the next line continues it as it is.
  EXPECT_EQ(One(Event("SUMMARY;ENCODING=QUOTED-PRINTABLE:Soft=\r\nbreak\r\n")).Summary, "Softbreak");
}

TEST(VCalReaderTest, APlainValueEndingInEqualsDoesNotSwallowTheNextLine) {
  // A final "=" is a soft break only on a line declared quoted-printable. Otherwise LOCATION would
  // be swallowed by the summary, and UID by the description.
  const TvEventProperties e = One(Event("SUMMARY:1+1=\r\nLOCATION:here\r\nDESCRIPTION:a=\r\nUID:u\r\n"));
  EXPECT_EQ(e.Summary, "1+1=");
  EXPECT_EQ(e.Location, "here");
  EXPECT_EQ(e.Description, QStringList{"a="});
  EXPECT_EQ(e.UID, "u");
}

TEST(VCalReaderTest, ASoftBreakBeforeAnAlarmDoesNotFoldTheAlarmIn) {
  // BEGIN:VALARM follows the soft break without a leading blank, so it counts as structure and
  // ends the description, which keeps the line break already decoded. With a leading blank it
  // would be text.
  const TvEventProperties e =
      One(Event("DESCRIPTION;ENCODING=QUOTED-PRINTABLE:notes=0D=0A=\r\nBEGIN:VALARM\r\n"
                "DESCRIPTION:alarm text\r\nEND:VALARM\r\nUID:x\r\n"));
  EXPECT_EQ(e.Description, QStringList{"notes\r\n"});
  EXPECT_EQ(e.UID, "x");
}

TEST(VCalReaderTest, ARuleComesBackWithoutItsLinesParameters) {
  // The ENCODING parameter has done its work and is dropped. "=3D=0D1" decodes to an equals sign,
  // a carriage return and the digit 1, so a control character inside a rule survives reading.
  EXPECT_EQ(One(Event("RRULE;ENCODING=QUOTED-PRINTABLE:FREQ=3DDAILY;X-ID=3D=0D1\r\n")).Recurring,
            "RRULE:FREQ=DAILY;X-ID=\r1");
  EXPECT_EQ(One(IcalEvent("rrule:FREQ=WEEKLY\r\n")).Recurring, "RRULE:FREQ=WEEKLY");
}

// Blanks and line breaks an encoded rule decodes to at its start would be
// lost on the written line: they go when the rule is read, so that what was
// read writes and reads back the same.
TEST(VCalReaderTest, ARuleLosesTheBlanksItsEncodingPutBeforeIt) {
  struct Case {
    const char* line;
    const char* rule;
  } cases[] = {
      {"RRULE;ENCODING=QUOTED-PRINTABLE:=0A\r\n", "RRULE:"},
      {"RRULE;ENCODING=QUOTED-PRINTABLE:=20\r\n", "RRULE:"},
      {"RRULE;ENCODING=QUOTED-PRINTABLE:=0D=0A=09FREQ=3DDAILY\r\n", "RRULE:FREQ=DAILY"},
      {"RRULE;ENCODING=QUOTED-PRINTABLE: =20FREQ=3DDAILY=0A\r\n", "RRULE:FREQ=DAILY\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const TvEventProperties read = One(Event(c.line));
    EXPECT_EQ(read.Recurring, c.rule);
    TvEventCollection events(nullptr);
    events.Append({read});
    // Writing the event and reading it again shows whether the rule as read has a stable written
    // form.
    const std::vector<TvEventProperties> again = ReadVCalendarText(WriteVCalendarText("", "", events));
    ASSERT_EQ(again.size(), 1u);
    // A line feed inside the rule cannot stand on the one written line and comes back as a blank,
    // which is the one difference allowed here.
    EXPECT_EQ(again[0].Recurring, QString(c.rule).replace(QLatin1Char('\n'), QLatin1Char(' ')));
  }
}

TEST(VCalReaderTest, TextValuesKeepTheirLeadingBlanksOthersLoseThem) {
  const TvEventProperties e =
      One(Event("SUMMARY:  two blanks\r\nLOCATION: room\r\nPRIORITY: 3\r\nDTSTART: 20240101T100000\r\n"));
  EXPECT_EQ(e.Summary, "  two blanks");
  EXPECT_EQ(e.Location, " room");
  EXPECT_EQ(e.Priority, 3);
  EXPECT_EQ(e.DTStart, At(2024, 1, 1, 10));
}

TEST(VCalReaderTest, EncodedEqualsAtTheEndIsText) {
  // Even without a declared encoding, =3D is decoded in vCalendar 1.0. The raw line ends in "D",
  // so there is no soft break and TRANSP remains a property of its own.
  const TvEventProperties e = One(Event("SUMMARY:a=3D\r\nTRANSP:1\r\n"));
  EXPECT_EQ(e.Summary, "a=");
  EXPECT_EQ(e.Transp, etNotFree);
}

TEST(VCalReaderTest, OtherPropertiesUnfoldWithLeadingBlanksRemoved) {
  // Unlike the folded summary, these join with nothing in between: "Con" and " ference" give
  // "Conference".
  const TvEventProperties e = One(Event("RRULE:FREQ=WEEKLY;\r\n BYDAY=MO\r\nLOCATION:Con\r\n ference\r\n"));
  EXPECT_EQ(e.Recurring, "RRULE:FREQ=WEEKLY;BYDAY=MO");
  EXPECT_EQ(e.Location, "Conference");
}

TEST(VCalReaderTest, NamesInAnyCaseAndEventBoundariesMayHaveBlanks) {
  // A summary before the first event or between two events belongs to none, and the alarm's
  // description must not reach the second event.
  const std::vector<TvEventProperties> events = ReadVCalendarText(
      "BEGIN:VCALENDAR\r\nSUMMARY:outside\r\nBEGIN : VEVENT\r\nsummary:lower\r\nUID:1\r\nEND :VEVENT\r\n"
      "SUMMARY:after\r\nbegin:vEvent\r\nDtStart:20240102T030000\r\nBegin:VAlarm\r\ndescription:alarm\r\n"
      "end:valarm\r\nEnd:VEvent\r\nEND:VCALENDAR\r\n");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].Summary, "lower");
  EXPECT_EQ(events[0].UID, "1");
  EXPECT_EQ(events[1].DTStart, At(2024, 1, 2, 3));
  EXPECT_TRUE(events[1].Description.isEmpty());
}

TEST(VCalReaderTest, TimesOfANamedZoneBecomeLocalTime) {
  ScopedTimeZone zone("America/New_York");
  QStringList log;
  // Three calendars stand one after the other in a single text, and their events come back in file
  // order. Berlin's 15:00 in January is 14:00 UTC and so 09:00 in New York. The second calendar
  // has a zone name with a prefix before Europe/Berlin, which still has to be recognized.
  const std::vector<TvEventProperties> events = ReadVCalendarText(
      IcalEvent("DTSTART;TZID=Europe/Berlin:20240115T150000\r\n"
                "DTEND;TZID=W. Europe Standard Time:20240715T150000\r\n") +
          IcalEvent("DTSTART;TZID=/mozilla.org/20070129_1/Europe/Berlin:20240115T150000\r\n"
                    "DTEND;TZID=Nowhere/Special:20240115T150000\r\n") +
          IcalEvent("DTSTART;TZID=Europe/Berlin:20240115T150000Z\r\nDTEND;TZID=Nowhere/Special:20240116\r\n"
                    "RECURRENCE-ID;TZID=Nowhere/Special:20240117T080000\r\n"),
      &log);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].DTStart, At(2024, 1, 15, 9));  // winter on both sides
  EXPECT_EQ(events[0].DTEnd, At(2024, 7, 15, 9));    // summer on both sides
  EXPECT_EQ(events[1].DTStart, At(2024, 1, 15, 9));
  EXPECT_EQ(events[1].DTEnd, At(2024, 1, 15, 15));   // unknown: as written
  EXPECT_EQ(events[2].DTStart, At(2024, 1, 15, 10));  // "Z" is UTC whatever the TZID
  EXPECT_EQ(events[2].DTEnd, At(2024, 1, 16));        // a date has no zone
  EXPECT_EQ(events[2].RecurrenceID, At(2024, 1, 17, 8));
  // Three lines name this zone, but it is logged once.
  EXPECT_EQ(log, QStringList{"Time zone \"Nowhere/Special\" is unknown; its times are taken as written"});
}

TEST(VCalReaderTest, ExcludedStartsAddUpOverLinesAndSeparators) {
  ScopedTimeZone zone("Europe/London");
  const TvEventProperties timed =
      One(IcalEvent("DTSTART;TZID=Europe/London:20240701T090000\r\nEXDATE:20240708T090000,20240715T090000\r\n"
                    "EXDATE;TZID=America/New_York:20240722T040000\r\nEXDATE;VALUE=DATE:20240729\r\n"));
  // The flag is true for a date without a time. 04:00 in New York in July is 08:00 UTC, which is
  // 09:00 in London, so the third exclusion lands on the series' own hour.
  EXPECT_EQ(timed.ExDates, (std::vector<TvExDate>{{At(2024, 7, 8, 9), false},
                                                  {At(2024, 7, 15, 9), false},
                                                  {At(2024, 7, 22, 9), false},
                                                  {At(2024, 7, 29), true}}));
  // vCalendar 1.0 separates them with ";".
  EXPECT_EQ(One(Event("EXDATE:20240708T090000;20240715T090000\r\n")).ExDates.size(), 2u);
  // A series on dates alone excludes dates, as written in any zone, even
  // when its EXDATE comes first.
  const TvEventProperties allDay =
      One(IcalEvent("EXDATE;TZID=GMT Standard Time:20240715T000000\r\nDTSTART;VALUE=DATE:20240701\r\n"
                    "RECURRENCE-ID;TZID=America/New_York:20240722T000000\r\n"));
  // EXDATE stands before DTSTART here, so whether it means a date can be settled only once the
  // whole event has been read.
  EXPECT_EQ(allDay.ExDates, (std::vector<TvExDate>{{At(2024, 7, 15), true}}));
  // Converted as a time, midnight in New York would be 05:00 in London; on a series of dates it
  // stays the date.
  EXPECT_EQ(allDay.RecurrenceID, At(2024, 7, 22));
  EXPECT_THROW(ReadVCalendarText(Event("EXDATE:20241399T000000\r\n")), platform::EConvertError);
}

TEST(VCalReaderTest, FileWithoutEventsGivesNone) {
  EXPECT_TRUE(ReadVCalendarText("BEGIN:VCALENDAR\r\nSUMMARY:x\r\nEND:VCALENDAR\r\n").empty());
  EXPECT_TRUE(ReadVCalendarText("").empty());
  // The length is passed because the text begins with a NUL, which would otherwise end it at once.
  EXPECT_TRUE(ReadVCalendarText(std::string("\0\xFF garbage", 10)).empty());
}

TEST(VCalReaderTest, DateOnlyValuesAreMidnight) {
  const TvEventProperties e = One(Event("DTSTART;VALUE=DATE:20240701\r\nDTEND;VALUE=DATE:20240702\r\n"));
  EXPECT_EQ(e.DTStart, At(2024, 7, 1));
  EXPECT_EQ(e.DTEnd, At(2024, 7, 2));
}

TEST(VCalReaderTest, UtcTimesAreReadAsLocalTime) {
  ScopedTimeZone zone("America/New_York");
  const TvEventProperties e = One(Event("DTSTART:20240115T150000Z\r\nDTEND:20240715T150000\r\n"));
  // New York is five hours behind UTC in January, so 15:00Z is 10:00. DTEND has no "Z" and stays
  // at 15:00.
  EXPECT_EQ(e.DTStart, At(2024, 1, 15, 10));
  EXPECT_EQ(e.DTEnd, At(2024, 7, 15, 15));
}

TEST(VCalReaderTest, StatusesAndNumbers) {
  EXPECT_EQ(One(Event("STATUS:NEEDS ACTION\r\n")).Status, esNeedsAction);
  EXPECT_EQ(One(Event("STATUS:WHATEVER\r\n")).Status, esNeedsAction);
  EXPECT_EQ(One(Event("STATUS:declined\r\n")).Status, esDeclined);
  // Text that is no number gives 0 and raises nothing, unlike a bad date.
  EXPECT_EQ(One(Event("PRIORITY:high\r\n")).Priority, 0);
  EXPECT_EQ(One(Event("PERCENT-COMPLETE:\r\n")).PercentComplete, 0);
  EXPECT_EQ(One(Event("DURATION:P2D\r\n")).Duration, 2880);
  EXPECT_EQ(One(Event("DURATION:P1W\r\n")).Duration, 10080);
}

TEST(VCalReaderTest, ResourcesKeepEmptyPiecesBetweenSemicolons) {
  EXPECT_EQ(One(Event("RESOURCES:A;;B\r\n")).Resources, (QStringList{"A", "", "B"}));
  // A semicolon at the end closes the last piece and does not start an empty one.
  EXPECT_EQ(One(Event("RESOURCES:A;\r\n")).Resources, QStringList{"A"});
  EXPECT_EQ(One(Event("RESOURCES:\r\n")).Resources, QStringList{});
}

TEST(VCalReaderTest, BadDateRaisesNamingTheLineAndReturnsNothing) {
  const std::string text = Event("SUMMARY:fine\r\n") + Event("DTSTART:2024-13-45\r\n");
  try {
    (void)ReadVCalendarText(text);
    FAIL() << "no error";
  } catch (const platform::EConvertError& e) {
    EXPECT_STREQ(e.what(), "Line 10 of the calendar file holds no valid date and time: \"2024-13-45\"");
  }
  // An empty date is an error too, although an empty number reads as 0.
  EXPECT_THROW(ReadVCalendarText(Event("DTEND:\r\n")), platform::EConvertError);
}

TEST(VCalReaderTest, UnterminatedEventsAreKept) {
  // A new BEGIN:VEVENT closes the event still open, and the end of the text closes the last one.
  const std::vector<TvEventProperties> events =
      ReadVCalendarText("BEGIN:VEVENT\r\nSUMMARY:one\r\nBEGIN:VEVENT\r\nSUMMARY:two\r\n");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].Summary, "one");
  EXPECT_EQ(events[1].Summary, "two");
}

TEST(VCalReaderTest, ComponentsInsideAnEventAreNotTheEvents) {
  // After END:VALARM the lines belong to the event again, so "Notes" is read. The alarm's own
  // description and its five minutes must not replace the event's values.
  const TvEventProperties e =
      One(IcalEvent("SUMMARY:Event\r\nDURATION:PT1H\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:This is "
                    "an event reminder\r\n"
                    "DURATION:PT5M\r\nTRIGGER:-PT10M\r\nEND:VALARM\r\nDESCRIPTION:Notes\r\n"));
  EXPECT_EQ(e.Description, QStringList{"Notes"});
  EXPECT_EQ(e.Duration, 60);
}

TEST(VCalReaderTest, DescriptionLinesThatLookLikeStructureStayText) {
  // Each of these lines begins with a blank after a soft break and so continues the value; read as
  // structure, END:VEVENT would cut the event short and lose its UID.
  const TvEventProperties e =
      One(Event("DESCRIPTION;ENCODING=QUOTED-PRINTABLE:notes=0D=0A=\r\n END:VEVENT=0D=0A=\r\n "
                "BEGIN:VALARM\r\nUID:x\r\n"));
  EXPECT_EQ(e.Description, QStringList{"notes\r\nEND:VEVENT\r\nBEGIN:VALARM"});
  EXPECT_EQ(e.UID, "x");
}

TEST(VCalReaderTest, DeclaredQuotedPrintableIsDecodedFully) {
  const TvEventProperties e =
      One(Event("SUMMARY;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:Caf=C3=\r\n=A9 =3D ok\r\n"
                "LOCATION;QUOTED-PRINTABLE:Z=FCrich\r\n"
                "DESCRIPTION;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:broken =ZZ =4\r\n"));
  // The soft break splits one UTF-8 character; the joined bytes decode whole.
  EXPECT_EQ(e.Summary, QString::fromUtf8("Café = ok"));
  // No charset is declared here, and the byte FC alone is not valid UTF-8; in Windows-1252 it is
  // "ü".
  EXPECT_EQ(e.Location, QString::fromUtf8("Zürich"));
  EXPECT_EQ(e.Description, QStringList{"broken =ZZ =4"});
}

TEST(VCalReaderTest, Utf8FilesAndDeclaredPropertiesAreUtf8AndTheRestWindows1252) {
  // All undeclared text valid UTF-8: the file is UTF-8.
  EXPECT_EQ(
      One(Event("SUMMARY:\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1\r\nLOCATION:Caf\xC3\xA9\r\n")).Summary,
      QString::fromUtf8("Αθήνα"));
  // One Windows-1252 text makes every undeclared text Windows-1252; the
  // declared one stays UTF-8.
  const TvEventProperties mixed =
      One(Event("SUMMARY:Caf\xE9\r\nLOCATION;CHARSET=UTF-8:\xD0\x9C\xD0\xBE\xD1\x81\r\nUID:\xC3\xA9\r\n"));
  EXPECT_EQ(mixed.Summary, QString::fromUtf8("Café"));
  EXPECT_EQ(mixed.Location, QString::fromUtf8("Мос"));
  // These two bytes would be valid UTF-8 by themselves, but the summary has already settled the
  // question for the whole file, so they read as two characters.
  EXPECT_EQ(mixed.UID, QString::fromUtf8("Ã©"));
  // A declared charset that is not UTF-8, or invalid bytes, read as Windows-1252.
  EXPECT_EQ(One(Event("SUMMARY;CHARSET=ISO-8859-1:\xC3\xA9\r\n")).Summary, QString::fromUtf8("Ã©"));
  EXPECT_EQ(One(Event("SUMMARY;CHARSET=UTF-8:\xE9t\xE9\r\n")).Summary, QString::fromUtf8("été"));
  // A byte-order mark makes the file UTF-8.
  EXPECT_EQ(One("\xEF\xBB\xBF" + Event("SUMMARY:\xC3\xA9\r\n")).Summary, QString::fromUtf8("é"));
}

TEST(VCalReaderTest, IcalendarFilesUnfoldAndUnescapeAsTheirStandardSays) {
  const TvEventProperties e =
      One(IcalEvent("SUMMARY:Lunch\\, with Bob in Z\xC3\r\n \xBCrich and a long tit\r\n le\r\n"
                    "DESCRIPTION:Line one\\nLine two\\; done\r\nLOCATION:Main Campus\\, Building C\r\n"
                    "RESOURCES:EASEL,PROJECTOR\r\nTRANSP:OPAQUE\r\nSTATUS:CONFIRMED\r\nURL:http://x/?a=3D\r\n"
                    "RRULE:FREQ=WEEKLY;UNTIL=20240728T230000Z;\r\n INTERVAL=2;BYDAY=MO\r\n"));
  // The first fold splits the two bytes of "ü", and the second turns "tit" and " le" into "title":
  // joining comes before decoding and adds no blank, unlike a vCalendar 1.0 summary.
  EXPECT_EQ(e.Summary, QString::fromUtf8("Lunch, with Bob in Zürich and a long title"));
  EXPECT_EQ(e.Description, QStringList{"Line one\r\nLine two; done"});
  EXPECT_EQ(e.Location, "Main Campus, Building C");
  EXPECT_EQ(e.Resources, (QStringList{"EASEL", "PROJECTOR"}));
  EXPECT_EQ(e.Transp, etNotFree);
  EXPECT_EQ(e.Status, esConfirmed);
  // iCalendar knows no quoted-printable: "=3D" in a URL is the URL's.
  EXPECT_EQ(e.URL, "http://x/?a=3D");
  EXPECT_EQ(e.Recurring, "RRULE:FREQ=WEEKLY;UNTIL=20240728T230000Z;INTERVAL=2;BYDAY=MO");
}

TEST(VCalReaderTest, IcalendarSummaryEndingInEqualsIsText) {
  const TvEventProperties e = One(IcalEvent("SUMMARY:x=\r\nLOCATION:here\r\n"));
  EXPECT_EQ(e.Summary, "x=");
  EXPECT_EQ(e.Location, "here");
}

TEST(VCalReaderTest, LongLinesAreReadWhole) {
  // Two values of 8 MiB make a text of a little over 16 MiB, so kMaxVCalFileSize has to stay above
  // that for this test to pass. The unknown X-ATTACH line must be skipped without harm to the
  // properties behind it.
  const std::string longText(8 * 1024 * 1024, 'x');
  const TvEventProperties e =
      One(Event("X-ATTACH:" + longText + "\r\nSUMMARY:" + longText + "\r\nUID:u\r\n"));
  EXPECT_EQ(e.Summary.size(), static_cast<qsizetype>(longText.size()));
  EXPECT_EQ(e.UID, "u");
}

TEST(VCalReaderTest, LimitsGiveClearErrors) {
  EXPECT_THROW(ReadVCalendarText(std::string(kMaxVCalFileSize + 1, ' ')), EVCalendarError);
  std::string manyEvents;
  // The loop includes the limit itself and so makes one event too many. No END lines are needed,
  // as each BEGIN closes the event before it.
  for (int i = 0; i <= kMaxVCalEvents; ++i) manyEvents += "BEGIN:VEVENT\n";
  try {
    (void)ReadVCalendarText(manyEvents);
    FAIL() << "no error";
  } catch (const EVCalendarError& e) {
    // The message spells out the number, so a change of kMaxVCalEvents must be made here as well.
    EXPECT_STREQ(e.what(), "The calendar file holds more than 200000 events and is not read");
  }
  // Each semicolon ends one empty piece and the last starts no other, so this is exactly one entry
  // over the limit. Empty entries count like filled ones.
  EXPECT_THROW(ReadVCalendarText(Event("RESOURCES:" + std::string(kMaxVCalEntries + 1, ';') + "\r\n")),
               EVCalendarError);
}

}  // namespace
}  // namespace zelvane
