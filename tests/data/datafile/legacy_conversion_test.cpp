// Rows made for items of an old-format file: the assignee contact and the
// category found or added, the recurrence rule of each legacy type; and the
// manual order written afresh by compact and repair.
#include "data/datafile/legacy_conversion.h"

#include <gtest/gtest.h>

#include <vector>

#include "data/datafile/task_order.h"
#include "data/items/appointment.h"
#include "data/items/appointment_list.h"
#include "data/recurrence/recurrence_handler.h"
#include "data/shared/date_serial.h"
#include "tests/data/dm/data_module_fixture.h"

namespace zelvane {
namespace {

// Checks the helpers that carry an old-format file into the current tables. Contacts and
// categories are looked up by name through a live data module and added when missing, so a second
// call with the same name must give the first ID back. Recurrence rules are tested without a
// database: the rule text built from an item goes through the recurrence handler's parser, and the
// parsed fields are compared instead of the string. The last test renumbers the manual order and
// checks the items in memory and the stored rows against each other.
class LegacyConversionTest : public dmtest::DataModuleTest {};

TEST_F(LegacyConversionTest, AssigneeContactIsFoundOrAddedWithDisplayNameAndInitials) {
  struct TCase {
    const char* Name;
    const char* First;
    const char* Last;
    const char* DisplayAs;
    const char* Initials;
  };
  // The name is split at its first space: "Mary Ann Smith" gives "Mary" and "Ann Smith", so the
  // initials are "MA", not "MAS". A single word leaves the last name null, which Column reports as
  // the text "NULL", and DisplayAs then has no comma.
  const std::vector<TCase> cases = {
      {"Ann Lee", "Ann", "Lee", "Lee, Ann", "AL"},
      {"Cher", "Cher", "NULL", "Cher", "C"},
      {"Mary Ann Smith", "Mary", "Ann Smith", "Ann Smith, Mary", "MA"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::int32_t id = FindOrAddAssigneeContact(*dm, QString::fromLatin1(c.Name));
    ASSERT_GT(id, 0);
    const std::string where = " FROM TContact WHERE ID = " + std::to_string(id);
    EXPECT_EQ(Column("SELECT FirstName" + where, "FirstName"), std::vector<std::string>{c.First});
    EXPECT_EQ(Column("SELECT LastName" + where, "LastName"), std::vector<std::string>{c.Last});
    EXPECT_EQ(Column("SELECT DisplayAs" + where, "DisplayAs"), std::vector<std::string>{c.DisplayAs});
    EXPECT_EQ(Column("SELECT Initials" + where, "Initials"), std::vector<std::string>{c.Initials});
    EXPECT_EQ(Column("SELECT Assignee" + where, "Assignee"), std::vector<std::string>{"True"});
    // The second time the same contact is found.
    EXPECT_EQ(FindOrAddAssigneeContact(*dm, QString::fromLatin1(c.Name)), id);
  }
  // Six calls with three different names leave three rows, so no lookup added a duplicate.
  EXPECT_EQ(Column("SELECT COUNT(*) AS N FROM TContact", "N"), std::vector<std::string>{"3"});
}

TEST_F(LegacyConversionTest, CategoryIsFoundByExactNameOrAdded) {
  const std::int32_t home = FindOrAddCategory(*dm, QStringLiteral("Home"));
  ASSERT_GT(home, 0);
  EXPECT_EQ(FindOrAddCategory(*dm, QStringLiteral("Home")), home);
  // Letter case counts: "home" does not match the stored "Home" and gets a row of its own.
  const std::int32_t other = FindOrAddCategory(*dm, QStringLiteral("home"));
  EXPECT_NE(other, home);
}

TEST(LegacyRecurrenceRuleTest, EachLegacyTypeGivesItsFrequencyIntervalDaysAndEnd) {
  struct TCase {
    std::uint8_t Type;
    std::uint8_t Frequency;
    bool WithDays;
  };
  const std::vector<TCase> cases = {{0, kFreqDaily, false},
                                    {1, kFreqWeekly, true},
                                    {2, kFreqWeekly, false},
                                    {3, kFreqMonthly, false},
                                    {4, kFreqYearly, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(int(c.Type));
    TAppointment item(nullptr);
    item.RecurringInfo.Recurring = true;
    item.RecurringInfo.RecurType = c.Type;
    item.RecurringInfo.Every = 3;
    // The array has eight entries so that the index is the day number, 1 for Sunday to 7 for
    // Saturday; entry 0 stands for no day. The set entries 1, 3 and 7 come back as the same bit
    // numbers in the handler's Days.
    item.RecurringInfo.Days = {false, true, false, true, false, false, false, true};  // Sun, Tue, Sat
    item.RecurringInfo.NoEndDate = false;
    // The fraction is a time of day, and only the date of the parsed end is compared, so 45100.6
    // must still end on day 45100.
    item.RecurringInfo.EndDate = 45100.6;
    TRecurrencyHandler handler;
    handler.Rule = LegacyRecurrenceRule(item);
    handler.Parse();
    EXPECT_EQ(handler.Frequency, c.Frequency) << handler.Rule.toStdString();
    EXPECT_EQ(handler.Interval, 3);
    EXPECT_EQ(handler.Until.date(), SerialToDateTime(45100).date());
    if (c.WithDays) {
      EXPECT_EQ(handler.Days.to_ulong(), (1u << 1) | (1u << 3) | (1u << 7));
    }

    item.RecurringInfo.NoEndDate = true;
    handler.Rule = LegacyRecurrenceRule(item);
    // The handler is reused, so the end date of the first parse is cleared; otherwise a leftover
    // value could be mistaken for one read from the second rule.
    handler.Until = {};
    handler.Parse();
    EXPECT_FALSE(handler.Until.isValid());
  }
  TAppointment single(nullptr);
  EXPECT_TRUE(LegacyRecurrenceRule(single).isEmpty());
}

TEST_F(LegacyConversionTest, TaskOrderIsRenumberedByListPositionWithGapsAtScheduledItems) {
  Exec("INSERT INTO TTask (IsATask, TaskOrder) VALUES (True, 7)");
  Exec("INSERT INTO TTask (IsATask, TaskOrder) VALUES (False, 3)");
  Exec("INSERT INTO TTask (IsATask, TaskOrder) VALUES (True, 5)");
  // The rows were inserted through separate queries, so the datasets are refreshed before the list
  // is read from Q_Task.
  dm->RefreshAllDatasets();
  TAppointmentList items;
  items.LoadFromDataset(*dm->Q_Task);
  ASSERT_EQ(items.Count(), 3);
  int steps = 0;
  RenumberTaskOrder(*dm, items, [&] { ++steps; });
  EXPECT_EQ(steps, 3);
  // A scheduled item uses up its position without being checked for a number: if it stood second
  // of the three, the tasks around it would get 100 and 300. The old values 7 and 5 play no part
  // in the result.
  for (int i = 0; i < items.Count(); ++i) {
    if (items[i]->IsATask) {
      EXPECT_EQ(items[i]->TaskOrder, (i + 1) * 100.0) << i;
    }
  }
  // The rows hold what the items hold.
  dm->RefreshAllDatasets();
  TAppointmentList stored;
  stored.LoadFromDataset(*dm->Q_Task);
  for (TAppointment* row : stored) {
    if (!row->IsATask) continue;
    // Rows are matched by ID, so the comparison does not depend on the order of the second load.
    const TAppointment* item = items.FindByID(row->ID());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(row->TaskOrder, item->TaskOrder);
  }
}

}  // namespace
}  // namespace zelvane
