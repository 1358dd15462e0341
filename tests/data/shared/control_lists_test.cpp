/*
 * Checks the fixed texts and order of the reminder and status lists, and the lookup from a status
 * name to its index.
 */
#include "data/shared/control_lists.h"

#include <gtest/gtest.h>

namespace zelvane {
namespace {

TEST(ControlListsTest, ReminderAndStatusLists) {
  QStringList list{"old"};
  FillReminderList(list, false);
  // Filling replaces what the list held, so "old" is not counted.
  ASSERT_EQ(list.size(), 14);
  EXPECT_EQ(list.first(), "5 minutes");
  EXPECT_EQ(list.last(), "3 days");
  FillReminderList(list, true);
  EXPECT_EQ(list.size(), 15);
  EXPECT_EQ(list.first(), "0 minutes");
  FillStatusList(list);
  EXPECT_EQ(list, (QStringList{"Active", "Inactive", "Delegated", "Deferred", "Completed"}));
  EXPECT_EQ(StatusIndexFromName("Deferred"), 3);
  // Matching is case-sensitive, and a name that is not found gives 0, the same index as "Active".
  EXPECT_EQ(StatusIndexFromName("deferred"), 0);
}

}  // namespace
}  // namespace zelvane
