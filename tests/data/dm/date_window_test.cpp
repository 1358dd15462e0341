// The date window of the scheduled-items query: which rows a window keeps
// (the organiser's cases and items that begin the day before and run into
// the window), under several user date formats, and when the query's text
// is rebuilt.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "data/dm/date_window.h"
#include "platform/date_time.h"
#include "platform/format_settings.h"
#include "tests/data/dm/data_module_fixture.h"

namespace zelvane::dmtest {
namespace {

// Checks the date window by posting one table of items and comparing the rows the query then shows
// with those the table marks as kept. AddItems fills TTask through Q_App, Shown reads the query
// back and Kept lists the expected names; both lists are sorted, so row order does not count. The
// parameterised test repeats this under four date formats. Other tests plant a marker text in the
// query to see whether SetAppDateWindow rewrote it, and the last looks at the generated SQL alone.
struct Item {
  const char* name;
  int day;                  // of March 2024
  std::optional<int> time;  // minutes after midnight; none: NULL
  int duration;             // minutes
  bool kept;                // by a window from the 10th to the 12th
  const char* recurrence = "";
  bool wholeDay = false;
  bool isATask = false;
  bool deleted = false;
};

// The window includes its last day, so 23:30 on the 12th is kept. 120 minutes from 23:00 on the
// 9th run until 1:00 on the 10th and overlap. Without a time an item counts from midnight: a day
// from the 9th just reaches the 10th and is kept, a day from the 8th ends too early. A recurring
// item that began earlier is kept whatever its duration, but one that begins after the window is
// not.
const Item kItems[] = {
    {"9th 10:00 for 30 minutes", 9, 600, 30, false},
    {"9th 10:00 for two days", 9, 600, 2880, true},
    {"13th", 13, 600, 30, false},
    {"recurring from the 1st", 1, 600, 30, true, "RRULE:FREQ=DAILY;INTERVAL=1"},
    {"9th 23:00 for 120 minutes", 9, 1380, 120, true},
    {"9th without a time for a day", 9, std::nullopt, 1440, true},
    {"8th without a time for a day", 8, std::nullopt, 1440, false},
    {"10th at midnight", 10, 0, 30, true},
    {"12th 23:30", 12, 1410, 30, true},
    {"12th whole day", 12, std::nullopt, 0, true, "", true},
    {"recurring from the 11th", 11, 600, 30, true, "RRULE:FREQ=WEEKLY;INTERVAL=1"},
    {"recurring from the 13th", 13, 600, 30, false, "RRULE:FREQ=WEEKLY;INTERVAL=1"},
    {"empty rule from the 1st", 1, 600, 30, false, ""},
    {"task on the 10th", 10, 600, 30, false, "", false, true},
    {"deleted on the 10th", 10, 600, 30, false, "", false, false, true},
};

double March(int day) { return platform::EncodeDate(2024, 3, day); }

class DateWindowTest : public DataModuleTest {
 protected:
  void AddItems() {
    vsx::TVSXQuery& app = *dm->Q_App;
    // The query is left open, and the tests rely on that: SetAppDateWindow reopens an open query
    // but does not open a closed one.
    app.Open();
    for (const Item& item : kItems) {
      app.Append();
      app.FieldByName("Description")->SetAsWideString(QString::fromUtf8(item.name).toStdU16String());
      app.FieldByName("BeginDate")->SetAsDateTime(March(item.day));
      // Minutes become a fraction of a day, so 1380 is stored as 0.9583, or 23:00. Items without a
      // time leave the field unwritten.
      if (item.time) app.FieldByName("Time")->SetAsDateTime(*item.time / 1440.0);
      app.FieldByName("Duration")->SetAsInteger(item.duration);
      app.FieldByName("WholeDay")->SetAsBoolean(item.wholeDay);
      app.FieldByName("RecurringString")->SetAsString(item.recurrence);
      app.FieldByName("IsATask")->SetAsBoolean(item.isATask);
      app.FieldByName("Deleted")->SetAsBoolean(item.deleted);
      app.Post();
    }
  }
  std::vector<std::string> Shown() {
    std::vector<std::string> names;
    vsx::TVSXQuery& app = *dm->Q_App;
    for (app.First(); !app.Eof(); app.Next())
      names.push_back(QString::fromStdU16String(app.FieldByName("Description")->GetAsWideString()).toStdString());
    std::sort(names.begin(), names.end());
    return names;
  }
  static std::vector<std::string> Kept() {
    std::vector<std::string> names;
    for (const Item& item : kItems)
      if (item.kept) names.push_back(item.name);
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string SQL() const { return dm->Q_App->SQL().Text(); }
  // Only the beginning is compared, which tolerates a line end added by the text list. The search
  // for the year catches a window appended behind the marker.
  bool ShowsMarker() const { return SQL().rfind(kMarker, 0) == 0 && SQL().find("2024") == std::string::npos; }
  static constexpr const char* kMarker = "SELECT * FROM TTask WHERE ID = -1";
};

struct DateFormat {
  const char* pattern;
  char separator;
};

class DateWindowFormatTest : public DateWindowTest, public ::testing::WithParamInterface<DateFormat> {};

TEST_P(DateWindowFormatTest, KeepsEveryItemThatOverlapsTheWindowAndRecurringOnesBegunBeforeIt) {
  platform::TFormatSettings settings = platform::DefaultFormatSettings();
  settings.ShortDateFormat = GetParam().pattern;
  settings.DateSeparator = GetParam().separator;
  // In force before the items are posted and the window is built, so both happen under the format
  // being tested.
  const platform::ScopedFormatSettings scoped(settings);
  AddItems();
  dm->SetAppDateWindow(March(10), March(12));
  ASSERT_TRUE(dm->Q_App->Active());
  EXPECT_EQ(Shown(), Kept());
  // The time of day of the bounds does not count.
  dm->SetAppDateWindow(March(10) + 0.75, March(12) + 0.25);
  // The bounds are now 18:00 on the 10th and 6:00 on the 12th, yet the items at midnight on the
  // 10th and at 23:30 on the 12th must still appear.
  EXPECT_EQ(Shown(), Kept());
}

// The first two formats swap day and month: 10 March written as 10/3/2024 would be 3 October in
// the other. A window built from the user's format would therefore miss its rows in one of them.
INSTANTIATE_TEST_SUITE_P(UserFormats, DateWindowFormatTest,
                         ::testing::Values(DateFormat{"d/M/yyyy", '/'}, DateFormat{"M/d/yyyy", '/'},
                                           DateFormat{"yyyy-MM-dd", '-'}, DateFormat{"dd.MM.yy", '.'}));

TEST_F(DateWindowTest, TheTextIsRebuiltOnlyForNewDatesOrAfterItWasInvalidated) {
  dm->SetAppDateWindow(March(10), March(12));
  EXPECT_NE(SQL().find("2024-03-10"), std::string::npos);
  EXPECT_FALSE(dm->Q_App->Active());
  // Overwriting the text makes a rebuild visible: if the marker survives the next call, that call
  // was skipped because the dates were the same.
  dm->Q_App->SetSQLText(kMarker);
  dm->SetAppDateWindow(March(10), March(12));
  EXPECT_TRUE(ShowsMarker());

  dm->InvalidateAppDateWindow();
  // Invalidating forgets the bounds but leaves the query's text alone until the next window is
  // set.
  EXPECT_TRUE(ShowsMarker());
  EXPECT_EQ(dm->AppWindowFrom(), 0);
  dm->SetAppDateWindow(March(10), March(12));
  EXPECT_NE(SQL().find("2024-03-12"), std::string::npos);

  dm->Q_App->SetSQLText(kMarker);
  // One changed bound is enough for a rebuild.
  dm->SetAppDateWindow(March(10), March(13));
  EXPECT_NE(SQL().find("2024-03-13"), std::string::npos);
  // A closed query stays closed; an open one is reopened on the new text.
  EXPECT_FALSE(dm->Q_App->Active());
  dm->Q_App->Open();
  dm->SetAppDateWindow(March(1), March(2));
  EXPECT_TRUE(dm->Q_App->Active());
  EXPECT_EQ(dm->AppWindowFrom(), March(1));
  EXPECT_EQ(dm->AppWindowTo(), March(2));
}

TEST_F(DateWindowTest, RemovingTheWindowShowsEveryScheduledItemAndForgetsTheBounds) {
  AddItems();
  dm->SetAppDateWindow(March(10), March(12));
  // Closed on purpose: unlike setting a window, removing it opens the query even when it was
  // closed.
  dm->Q_App->Close();
  dm->RemoveAppDateWindow();
  EXPECT_TRUE(dm->Q_App->Active());
  EXPECT_EQ(dm->Q_App->RecordCount(), 13);  // all but the task and the deleted row
  // The same window again is built again, not skipped.
  dm->SetAppDateWindow(March(10), March(12));
  EXPECT_EQ(Shown(), Kept());
}

TEST(DateWindowSQL, HoldsNothingButTheTwoDaysAsIsoDates) {
  // The first bound is 21:36 on 31 December. Its time must be cut off, not rounded up, or the text
  // would hold 1 January, which the last check excludes.
  const QStringList lines = AppDateWindowSQL(platform::EncodeDate(2024, 12, 31) + 0.9, platform::EncodeDate(2025, 1, 2));
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[0], QStringLiteral("SELECT * FROM TTask"));
  EXPECT_EQ(lines[1], QStringLiteral("WHERE NOT Deleted AND NOT IsATask"));
  EXPECT_TRUE(lines[2].contains(QStringLiteral("'2024-12-31'")));
  EXPECT_TRUE(lines[2].contains(QStringLiteral("'2025-01-02'")));
  EXPECT_FALSE(lines[2].contains(QStringLiteral("'2025-01-01'")));
}

}  // namespace
}  // namespace zelvane::dmtest
