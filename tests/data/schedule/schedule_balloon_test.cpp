// The balloon of a shown item: its title over days, times and ends, and its
// text line by line (reminder, rule, status, categories, attachments, notes)
// cut at 250 characters; all of it plain text as typed.
#include <gtest/gtest.h>

#include "data/items/appointment.h"
#include "data/items/appointment_list.h"
#include "data/schedule/schedule_balloon.h"
#include "data/shared/user_formats.h"
#include "tests/data/shared/english_formats.h"
#include "tests/data/dm/data_module_fixture.h"

namespace zelvane {
namespace {

// Moments are day numbers with the time as a fraction, so an hour is 1/24 and a minute 1/1440.
constexpr double kHour = 1.0 / 24;

class ScheduleBalloonTest : public dmtest::DataModuleTest {
 protected:
  void SetUp() override {
    DataModuleTest::SetUp();
    // The expected texts contain English day names and formats. These settings outlive the test,
    // so TearDown puts the system's back before the base class cleans up.
    SetUserFormats(test::EnglishFormats());
  }
  void TearDown() override {
    SetUserFormats(SystemUserFormats());
    DataModuleTest::TearDown();
  }
  // Gives an appointment, not a task, that is already in the fixture's list. The fixture is new
  // for each test, so items do not carry over between tests.
  TAppointment* NewItem() {
    auto* item = new TAppointment(&list);
    item->IsATask = false;
    list.Add(item);
    return item;
  }
  const QDate today{2024, 3, 13};  // a Wednesday
  // Computed from today, so it has to stay declared after it: members are initialised in order of
  // declaration.
  const double day = DateToSerial(today);
  TAppointmentList list;
};

TEST_F(ScheduleBalloonTest, TitleOverDaysTimesAndEnds) {
  struct Case {
    const char* name;
    bool inHeader;
    double start;
    double end;
    const char* title;
  };
  // A whole-day item ends a minute before midnight. Starting on Thursday the 14th, day + 3 less a
  // minute is Friday the 15th at 23:59, so the title names Friday and not Saturday. The end's date
  // is given just when it differs from the start's.
  const Case cases[] = {
      {"whole day", true, day, day + 1 - 1.0 / 1440, "Today   <b>Plan</b>"},
      {"whole days to another day", true, day + 1, day + 3 - 1.0 / 1440, "Tomorrow - Fri 15/03   <b>Plan</b>"},
      {"timed the same day", false, day - 1 + 9 * kHour, day - 1 + 10.5 * kHour,
       "Yesterday 09:00 - 10:30   <b>Plan</b>"},
      {"timed to another day", false, day + 5 + 22 * kHour, day + 6 + 2 * kHour,
       "Mon 18/03 22:00 - Tue 19/03 02:00   <b>Plan</b>"},
  };
  for (const Case& c : cases) {
    TScheduleItem shown;
    // The tags are part of the typed caption and have to appear in the title as they are.
    shown.Caption = QStringLiteral("<b>Plan</b>");
    shown.InHeader = c.inHeader;
    shown.Start = c.start;
    shown.End = c.end;
    EXPECT_EQ(ScheduleBalloonTitle(shown, today), QString::fromUtf8(c.title)) << c.name;
  }
}

TEST_F(ScheduleBalloonTest, TextLineByLine) {
  Exec("INSERT INTO TCategory (Name) VALUES ('Home')");
  dm->Q_Category->Open();
  ASSERT_TRUE(dm->Q_Category->Locate("Name", platform::VarFromWideString(u"Home"), 0));
  // The database assigns the ID, so it is read from the row found by name instead of being
  // assumed.
  const std::int32_t home = dm->Q_Category->FieldByName("ID")->GetAsInteger();
  const QChar cr(13);
  struct Case {
    const char* name;
    std::function<void(TAppointment&)> set;
    QString text;
  };
  // Each information line ends with a CR, the last one too. Notes get a further CR before them
  // when such lines exist, which makes an empty line, and none when they stand alone. A reminder
  // without minutes set reads as "At exact time".
  const std::vector<Case> cases = {
      {"nothing", [](TAppointment&) {}, QString()},
      {"reminder at the time", [](TAppointment& i) { i.RemindInfo.Remind = true; },
       QStringLiteral("Reminder: At exact time") + cr},
      {"reminder before",
       [](TAppointment& i) {
         i.RemindInfo.Remind = true;
         i.RemindInfo.RemindMinBefore = 15;
       },
       QStringLiteral("Reminder: 15 minutes before") + cr},
      {"weekly", [](TAppointment& i) { i.SetRecurringString(QStringLiteral("RRULE:FREQ=WEEKLY")); },
       QStringLiteral("Recurring: Weekly") + cr},
      {"hourly", [](TAppointment& i) { i.SetRecurringString(QStringLiteral("RRULE:FREQ=HOURLY")); },
       QStringLiteral("Recurring: Hourly") + cr},
      {"delegated", [](TAppointment& i) { i.Status = kStatusDelegated; }, QStringLiteral("Status: Delegated") + cr},
      {"completed status is not shown", [](TAppointment& i) { i.Status = kStatusCompleted; }, QString()},
      {"category", [home](TAppointment& i) { i.SetCategoryIDs({home}); }, QStringLiteral("Categories: Home") + cr},
      {"attachments", [](TAppointment& i) { i.NrAttachments = 2; }, QStringLiteral("Attachments: 2") + cr},
      {"notes alone", [](TAppointment& i) { i.Notes = QStringList{QStringLiteral("<img src=x> call back")}; },
       QStringLiteral("<img src=x> call back")},
      {"lines then notes",
       [](TAppointment& i) {
         i.NrAttachments = 1;
         i.Notes = QStringList{QStringLiteral("bring slides")};
       },
       QStringLiteral("Attachments: 1") + cr + cr + QStringLiteral("bring slides")},
  };
  for (const Case& c : cases) {
    // A new item for each case, so a status or reminder set by one does not show in the next.
    TAppointment* item = NewItem();
    c.set(*item);
    // The row is left blank, so the expected text can only come from the item.
    TScheduleItem shown;
    EXPECT_EQ(ScheduleBalloonText(shown, item), c.text) << c.name;
  }
}

TEST_F(ScheduleBalloonTest, LongTextIsCutAt250Characters) {
  TAppointment* item = NewItem();
  item->Notes = QStringList{QString(240, QLatin1Char('a'))};
  TScheduleItem shown;
  EXPECT_FALSE(ScheduleBalloonText(shown, item).endsWith(QStringLiteral("...")));
  // 251 characters are one over the limit: 250 stay and the dots come on top, 253 in total. The
  // 240 above stay as they are.
  item->Notes = QStringList{QString(251, QLatin1Char('a'))};
  const QString cut = ScheduleBalloonText(shown, item);
  EXPECT_EQ(cut, QString(250, QLatin1Char('a')) + QStringLiteral("..."));
}

TEST_F(ScheduleBalloonTest, ARowWithNoItemInMemoryShowsItsOwnText) {
  TScheduleItem shown;
  shown.Text = QStringLiteral("from the row");
  // Without an item there is nothing to build lines from, so the row's Text is returned.
  EXPECT_EQ(ScheduleBalloonText(shown, nullptr), QStringLiteral("from the row"));
}

}  // namespace
}  // namespace zelvane
