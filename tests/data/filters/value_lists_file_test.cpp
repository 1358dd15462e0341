// The rule rows' category and assignee lists read from a data file the
// program made, and a rule read against them.
#include <gtest/gtest.h>

#include "data/filters/rule_text.h"
#include "data/filters/value_lists.h"
#include "tests/data/dm/data_module_fixture.h"

namespace zelvane {
namespace {

// Fills the category and contact tables of a test database, loads the filter value lists from them
// and parses rule rows against the result, so that names in a row lead back to the stored IDs.
class ValueListsFileTest : public dmtest::DataModuleTest {};

TEST_F(ValueListsFileTest, CategoriesByNameAndAssigneesWithTheirIDs) {
  Exec("INSERT INTO TCategory (Name) VALUES ('Work')");
  Exec("INSERT INTO TCategory (Name) VALUES ('Garden')");
  Exec("INSERT INTO TContact (DisplayAs, Assignee) VALUES ('Zoe Park', True)");
  Exec("INSERT INTO TContact (DisplayAs, Assignee) VALUES ('Ann Lee', True)");
  Exec("INSERT INTO TContact (DisplayAs, Assignee) VALUES ('Not assigned', False)");
  // This contact is an assignee but deleted, and the one above is no assignee; both must stay out
  // of the list.
  Exec("INSERT INTO TContact (DisplayAs, Assignee, Deleted) VALUES ('Gone', True, True)");
  const TFilterValueLists lists = LoadFilterValueLists();
  ASSERT_EQ(lists.Categories.size(), 2u);
  EXPECT_EQ(lists.Categories[0].Text, QString("Garden"));
  // Garden was inserted second, so its ID is 2, yet it comes first because the list is sorted by
  // name.
  EXPECT_EQ(lists.Categories[0].Value, 2);
  EXPECT_EQ(lists.Categories[1].Value, 1);
  ASSERT_EQ(lists.Assignees.size(), 2u);
  EXPECT_EQ(lists.Assignees[0].Text, QString("Ann Lee"));
  EXPECT_EQ(lists.Assignees[0].Value, 2);
  EXPECT_EQ(lists.Assignees[1].Text, QString("Zoe Park"));

  const TFilterValueList entries = ValueListFor(TFilterKind::Categories, lists);
  // The "Empty" entry is put in front of the two loaded categories.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].Text, QString("Empty"));
  EXPECT_EQ(entries[0].Value, 0);
  EXPECT_EQ(ParseRuleText("11;0;\"Ann$20$00Lee\"", lists, 0).ListValue, 2);
  EXPECT_EQ(ParseRuleText("10;0;\"Work\"", lists, 0).ListValue, 1);
}

}  // namespace
}  // namespace zelvane
