// The calendar export checked against independent models: the file is read
// by a reader written from the vCalendar 1.0 form (vcal_file_model.h), and
// what each event must say is worked out here from the items as the test
// made them (start, end and length as wall-clock arithmetic, the rule text
// without its exclusions, one EXDATE per start the exclusions remove as the
// independent recurrence model expands them). Then the file is imported
// into a new data file and must give the same items back.
#include <gtest/gtest.h>

#include <QFile>
#include <cmath>
#include <map>

#include "data/items/appointment.h"
#include "data/items/appointment_list.h"
#include "exchange/calendar/calendar_export.h"
#include "exchange/calendar/calendar_import.h"
#include "exchange/notes/notes_text.h"
#include "tests/data/recurrence/recurrence_model.h"
#include "tests/data/scoped_time_zone.h"
#include "tests/exchange/calendar/occurrences.h"
#include "tests/exchange/calendar/vcal_file_model.h"
#include "tests/exchange/exchange_test_support.h"

namespace zelvane {
namespace {

namespace rm = recurrence_model;
namespace vm = vcalmodel;

const QDate kSerialBase(1899, 12, 30);

double Serial(const QDateTime& t) {
  return static_cast<double>(kSerialBase.daysTo(t.date())) + t.time().msecsSinceStartOfDay() / 86400000.0;
}
QDateTime FromModel(rm::Time t) {
  const auto ms = t.time_since_epoch().count();
  return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

// One item as the test makes it, and what its event must say.
struct Made {
  Made() = default;
  Made(QString summary, QDateTime start, int minutes, bool wholeDay = false, std::optional<rm::Rule> rule = {},
       int priority = 4, TItemStatus status = kStatusActive, int completed = 0, QStringList notes = {})
      : Summary(std::move(summary)), Start(std::move(start)), Minutes(minutes), WholeDay(wholeDay),
        Rule(std::move(rule)), Priority(priority), Status(status), Completed(completed), Notes(std::move(notes)) {}

  QString Summary;
  QDateTime Start;
  int Minutes = 0;
  bool WholeDay = false;
  std::optional<rm::Rule> Rule;  // exclusions included
  int Priority = 4;              // 0..8
  TItemStatus Status = kStatusActive;
  int Completed = 0;
  QStringList Notes;  // plain lines
  bool Exported = true;
};

class CalendarExportModelTest : public exchangetest::ExchangeFileTest {
 protected:
  TAppointment& Add(const Made& made) {
    auto* item = new TAppointment(&appointments);
    item->SetIsATask(false);
    item->Description = made.Summary;
    item->BeginDate = Serial(QDateTime(made.Start.date(), QTime(0, 0), Qt::UTC));
    item->Time = made.Start.time().msecsSinceStartOfDay() / 86400000.0;
    item->Duration = made.Minutes;
    item->WholeDay = made.WholeDay;
    item->UID = QStringLiteral("uid-%1").arg(appointments.Count() + 1);
    item->Priority = static_cast<TItemPriority>(made.Priority);
    item->Status = made.Status;
    item->SetCompleted(made.Completed);
    // Notes as the item keeps what a user typed: text Windows-1252 lacks as
    // rich text.
    if (!made.Notes.isEmpty()) item->Notes = NotesLinesFromText(made.Notes.join(QStringLiteral("\r\n")));
    if (made.Rule) item->SetRecurringString(QString::fromStdString(made.Rule->ToText()));
    appointments.Add(item);
    m_made[item->UID] = made;
    item->SaveToDataset(*dm->Q_Task);
    return *item;
  }

  vm::Calendar Export(const char* name, QDate from, QDate to, int expectedCount) {
    // As the export command passes the range: the To day whole.
    const double first = Serial(QDateTime(from, QTime(0, 0), Qt::UTC));
    const double last = Serial(QDateTime(to, QTime(23, 59, 59), Qt::UTC));
    EXPECT_EQ(ExportCalendarFile(Path(name), appointments, first, last), expectedCount);
    return vm::Read(ReadFile(name));
  }

  // The event's properties against the item it came from.
  void Check(const vm::Event& event, const Made& made, const QString& uid) {
    SCOPED_TRACE(made.Summary.left(40).toStdString());
    QStringList problems;
    // The fixed lines, in the writer's order, before the optional ones.
    const QStringList names = event.Names();
    const QStringList fixed{"DTSTART", "DTEND", "PRIORITY", "STATUS", "CLASS", "SUMMARY", "TRANSP", "DURATION",
                            "PERCENT-COMPLETE"};
    EXPECT_EQ(names.mid(0, fixed.size()), fixed);
    for (const QString& name : names) EXPECT_EQ(event.CountOf(name), 1) << name.toStdString();

    const auto start = vm::DateTime(event.Value("DTSTART"), problems);
    const auto end = vm::DateTime(event.Value("DTEND"), problems);
    const auto minutes = vm::DurationMinutes(event.Value("DURATION"), problems);
    // A whole day ends at 23:59 in the data file and at the next midnight in
    // a calendar file.
    const QDateTime expectedStart = made.WholeDay ? QDateTime(made.Start.date(), QTime(0, 0), Qt::UTC) : made.Start;
    int expectedMinutes = made.Minutes;
    if (expectedMinutes % 1440 == 1439) ++expectedMinutes;
    if (start) {
      EXPECT_EQ(*start, expectedStart);
    }
    if (minutes) {
      EXPECT_EQ(*minutes, expectedMinutes);
    }
    if (end) {
      EXPECT_EQ(*end, expectedStart.addSecs(60LL * expectedMinutes)) << "wall-clock end, no zone";
    }
    EXPECT_EQ(event.Value("SUMMARY"), made.Summary);
    EXPECT_EQ(event.Value("UID"), uid);
    EXPECT_EQ(event.Value("PRIORITY"), QString::number(made.Priority + 1));
    static const std::map<TItemStatus, QString> kStatus{{kStatusActive, "ACCEPTED"},
                                                        {kStatusInactive, "DECLINED"},
                                                        {kStatusDelegated, "DELEGATED"},
                                                        {kStatusDeferred, "NEEDS ACTION"},
                                                        {kStatusCompleted, "COMPLETED"}};
    EXPECT_EQ(event.Value("STATUS"), kStatus.at(made.Status));
    EXPECT_EQ(event.Value("PERCENT-COMPLETE"), QString::number(made.Completed));
    EXPECT_EQ(event.Value("CLASS"), QStringLiteral("PUBLIC"));
    EXPECT_EQ(event.Value("TRANSP"), QStringLiteral("0"));
    if (made.Notes.isEmpty()) {
      EXPECT_EQ(event.Find("DESCRIPTION"), nullptr);
    } else {
      EXPECT_EQ(event.Value("DESCRIPTION").split(QStringLiteral("\r\n")), made.Notes);
    }

    if (!made.Rule) {
      EXPECT_EQ(event.Find("RRULE"), nullptr);
      EXPECT_EQ(event.Find("EXDATE"), nullptr);
    } else {
      rm::Rule bare = *made.Rule;
      bare.exDates.clear();
      EXPECT_EQ(event.Value("RRULE"), QString::fromStdString(bare.ToText()).mid(6)) << "the rule without exclusions";
      // The starts the exclusions take out of the series.
      const rm::Time s = rm::FromWall(expectedStart);
      const rm::Time e = s + std::chrono::minutes(made.Minutes);
      const auto all = rm::Expander::Expand(bare, s, e, rm::At(2030, 1, 1));
      const auto kept = rm::Expander::Expand(*made.Rule, s, e, rm::At(2030, 1, 1));
      std::vector<QDateTime> removed;
      for (const rm::Range& o : all) {
        if (std::find(kept.begin(), kept.end(), o) == kept.end()) removed.push_back(FromModel(o.first));
      }
      if (removed.empty()) {
        EXPECT_EQ(event.Find("EXDATE"), nullptr);
      } else if (const vm::Property* exdate = event.Find("EXDATE")) {
        std::vector<QDateTime> written = vm::ExDates(*exdate, problems);
        if (exdate->Params.contains(QStringLiteral("VALUE=DATE"))) {
          // A whole day stands for the occurrence starting on it.
          for (QDateTime& w : written) w.setTime(expectedStart.time());
        }
        EXPECT_EQ(written, removed);
      } else {
        ADD_FAILURE() << "no EXDATE for " << removed.size() << " removed occurrences";
      }
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
  }

  void CheckFile(const vm::Calendar& calendar) {
    EXPECT_TRUE(calendar.Problems.isEmpty()) << calendar.Problems.join(u'\n').toStdString();
    ASSERT_GE(calendar.Header.size(), 2u);
    EXPECT_EQ(calendar.Header[0].Name + ':' + calendar.Header[0].Value,
              QStringLiteral("PRODID:Morrowtide Software Zelvane"));
    EXPECT_EQ(calendar.Header.back().Name + ':' + calendar.Header.back().Value, QStringLiteral("VERSION:1.0"));
    std::vector<QString> exportedUIDs;
    for (const vm::Event& event : calendar.Events) {
      const QString uid = event.Value("UID");
      exportedUIDs.push_back(uid);
      ASSERT_TRUE(m_made.count(uid)) << "an event for no item: " << uid.toStdString();
      Check(event, m_made[uid], uid);
    }
    // In list order, exactly the items that occur in the range.
    std::vector<QString> expected;
    for (TAppointment* item : appointments) {
      if (m_made.count(item->UID) && m_made[item->UID].Exported) expected.push_back(item->UID);
    }
    EXPECT_EQ(exportedUIDs, expected);
  }

  std::map<QString, Made> m_made;
};

QDateTime At(int y, int m, int d, int hh = 0, int mm = 0) {
  return QDateTime(QDate(y, m, d), QTime(hh, mm), Qt::UTC);
}

// One occurrence of a series taken out: its start to its end, or its day
// as two midnights.
rm::Range Out(const QDateTime& start, int minutes, bool wholeDay = false) {
  if (wholeDay) {
    const rm::Time day = rm::FromWall(QDateTime(start.date(), QTime(0, 0), Qt::UTC));
    return {day, day};
  }
  return {rm::FromWall(start), rm::FromWall(start) + std::chrono::minutes(minutes)};
}

TEST_F(CalendarExportModelTest, EveryKindOfItemAndRuleReadsBackAsTheItemSays) {
  // One-time items: texts with the characters other formats escape, a long
  // one, notes, every status, across midnight, whole days.
  Add({"Review, plan; budget \\ and = signs", At(2024, 3, 5, 10), 90, false, {}, 2, kStatusDeferred, 40,
       {"First line", "Second, line; with \\ and =", "  indented"}});
  // Longer than a 75-octet line, as long as the description column holds.
  Add({QString(95, u'x').replace(50, 1, u' ') + QStringLiteral(" end"), At(2024, 3, 5, 11), 30});
  Add({QString::fromUtf8("Συνάντηση ").repeated(9), At(2024, 3, 5, 11, 30), 30});
  Add({QString::fromUtf8("Café – € Zürich"), At(2024, 3, 5, 12), 15, false, {}, 0, kStatusInactive});
  // Notes lines of 200 characters and more, with every character other
  // formats escape, in several scripts: written on one line each (the form
  // limits no line), read back whole.
  Add({"Long notes", At(2024, 3, 5, 12, 30), 15, false, {}, 4, kStatusActive, 0,
       {QString::fromUtf8("Ω; a, b \\ c = d: ").repeated(12).left(200),
        QString::fromUtf8("Встреча, 会议; Αθήνα \\n = x ").repeated(9).trimmed(), QString(220, u'z')}});
  Add({QString::fromUtf8("Встреча Αθήνα 会议"), At(2024, 3, 5, 13), 45, false, {}, 8, kStatusDelegated});
  Add({"Late show", At(2024, 3, 5, 23, 30), 120, false, {}, 4, kStatusCompleted, 100});
  Add({"Conference", At(2024, 3, 7), 1439, true});
  Add({"Three days away", At(2024, 3, 8), 3 * 1440 - 1, true});
  Add({"Last evening of the range", At(2024, 3, 31, 23, 45), 30});
  // Recurring items of every kind, each with occurrences taken out.
  {
    rm::Rule r = rm::Simple(rm::Daily, 6);
    r.exDates = {Out(At(2024, 3, 6, 8, 30), 15), Out(At(2024, 3, 8, 8, 30), 15, true)};
    Add({"Daily standup", At(2024, 3, 4, 8, 30), 15, false, r});
  }
  {
    rm::Rule r = rm::Simple(rm::Weekly, 0, 2);
    r.until = rm::At(2024, 4, 30);
    r.byDay = {2, 5};  // Monday, Thursday
    r.exDates = {Out(At(2024, 3, 18, 18), 60)};
    Add({"Fortnightly class", At(2024, 3, 4, 18), 60, false, r});
  }
  {
    rm::Rule r = rm::Simple(rm::Monthly, 4);
    r.byDay = {22};  // the second Monday
    r.exDates = {Out(At(2024, 4, 8, 9), 30)};
    Add({"Second Monday", At(2024, 3, 11, 9), 30, false, r});
  }
  {
    rm::Rule r = rm::Simple(rm::Yearly, 3);
    r.byMonth = {3};
    Add({"Anniversary", At(2024, 3, 15, 12), 60, false, r});
  }
  {
    rm::Rule r = rm::Simple(rm::Hourly, 5, 2);
    r.exDates = {Out(At(2024, 3, 20, 12), 30)};
    Add({"Every other hour", At(2024, 3, 20, 8), 30, false, r});
  }
  {
    rm::Rule r = rm::Simple(rm::Daily, 0);
    r.until = rm::At(2024, 3, 12);
    r.exDates = {Out(At(2024, 3, 2), 1439, true)};
    Add({"Holiday series", At(2024, 2, 28), 1439, true, r});
  }
  // Times with seconds (as files from other programs give them).
  Add({"With seconds", QDateTime(QDate(2024, 3, 5), QTime(14, 0, 30), Qt::UTC), 20});
  {
    rm::Rule r = rm::Simple(rm::Daily, 3);
    const QDateTime start(QDate(2024, 3, 12), QTime(7, 0, 30), Qt::UTC);
    r.exDates = {Out(start.addDays(1), 10)};
    Add({"Series with seconds", start, 10, false, r});
  }
  // Outside the range: before it (also one running into its first day, as a
  // one-time item counts by its start), after it, a series over before it.
  Made before{"Ends on the first", At(2024, 2, 29, 23), 120};
  before.Exported = false;
  Add(before);
  Made after{"April", At(2024, 4, 1), 30};
  after.Exported = false;
  Add(after);
  {
    Made over{"Over in February", At(2024, 2, 1, 9), 30, false, rm::Simple(rm::Daily, 3)};
    over.Exported = false;
    Add(over);
  }
  // A task dated in the range is never exported.
  auto* task = new TAppointment(&appointments);
  task->SetIsATask(true);
  task->Description = "a task";
  task->BeginDate = Serial(At(2024, 3, 5));
  task->UID = "task-uid";
  appointments.Add(task);

  int expected = 0;
  for (const auto& [uid, made] : m_made) expected += made.Exported ? 1 : 0;
  const vm::Calendar calendar = Export("march.ics", QDate(2024, 3, 1), QDate(2024, 3, 31), expected);
  CheckFile(calendar);
  EXPECT_EQ(host.calls.last(), QStringLiteral("info: %1 tasks exported").arg(expected));

  // Into a new data file and back: the same items.
  std::map<QString, TAppointment*> originals;
  for (TAppointment* item : appointments) originals[item->UID] = item;
  TAppointmentList fresh;
  dm->CreateDataFile(FileName("second.zlv"));
  dm->RefreshAllDatasets();
  const TCalendarImportResult result = ImportCalendarFile(Path("march.ics"), fresh);
  EXPECT_EQ(result.Created, expected);
  ReloadFromFile(fresh);
  ASSERT_EQ(fresh.Count(), expected);
  for (TAppointment* back : fresh) {
    SCOPED_TRACE(back->Description.left(40).toStdString());
    ASSERT_TRUE(originals.count(back->UID));
    TAppointment& original = *originals[back->UID];
    EXPECT_EQ(back->Description, original.Description);
    EXPECT_EQ(back->BeginDate, original.BeginDate);
    EXPECT_EQ(back->Duration, original.Duration);
    // An event that reaches 23:59 of its first day is read as a whole day,
    // so an evening item running past midnight comes back as one.
    const bool reachesMidnight = original.Duration >= 1439 - std::llround(original.Time * 1440);
    EXPECT_EQ(back->WholeDay, original.WholeDay || reachesMidnight);
    if (original.WholeDay || !reachesMidnight) {
      EXPECT_EQ(std::llround(back->GetTime() * 86400), std::llround(original.GetTime() * 86400));
    }
    EXPECT_EQ(back->Priority, original.Priority);
    EXPECT_EQ(back->GetCompleted(), original.GetCompleted());
    EXPECT_EQ(back->Status, original.Status);
    EXPECT_EQ(back->Notes.isEmpty(), original.Notes.isEmpty());
    EXPECT_EQ(Occurrences(*back, Serial(At(2025, 1, 1))), Occurrences(original, Serial(At(2025, 1, 1))));
  }
}

TEST_F(CalendarExportModelTest, TheDaysTheClocksChangeKeepTheirWallClockTimes) {
  for (const char* zone : {"Europe/Berlin", "America/New_York", "UTC"}) {
    SCOPED_TRACE(zone);
    ScopedTimeZone tz(zone);
    appointments.Clear();
    m_made.clear();
    // 02:30 does not exist on 31 March in Berlin and happens twice on 27
    // October; New York skips 02:00-03:00 on 10 March.
    Add({"Skipped hour", At(2024, 3, 31, 2, 30), 60});
    Add({"Repeated hour", At(2024, 10, 27, 2, 30), 60});
    Add({"Across the night", At(2024, 3, 30, 23), 240});
    Add({"New York spring", At(2024, 3, 10, 2, 15), 30});
    {
      rm::Rule r = rm::Simple(rm::Daily, 5);
      r.exDates = {Out(At(2024, 3, 31, 2, 30), 30)};
      Add({"Nightly", At(2024, 3, 29, 2, 30), 30, false, r});
    }
    const vm::Calendar calendar = Export("clocks.ics", QDate(2024, 3, 1), QDate(2024, 10, 31), 5);
    CheckFile(calendar);
  }
}

}  // namespace
}  // namespace zelvane
