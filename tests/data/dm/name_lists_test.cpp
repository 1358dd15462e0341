// Category and assignee names read from the data file for lists.
#include "data/dm/name_lists.h"

#include <gtest/gtest.h>

#include "tests/data/dm/data_module_fixture.h"

namespace zelvane::dmtest {
namespace {

// Checks the two fill functions against rows inserted through Exec: each test passes in a list
// that already holds an entry and compares the whole result, so order, omissions and leftovers all
// count.
class NameListsTest : public DataModuleTest {};

TEST_F(NameListsTest, CategoryNamesInNameOrderWithoutEmptyOnes) {
  // Inserted with 'work' first, so insertion order would not pass; the empty string and NULL must
  // both be skipped.
  Exec("INSERT INTO TCategory (Name) VALUES ('work');\nINSERT INTO TCategory (Name) VALUES ('');\n"
       "INSERT INTO TCategory (Name) VALUES (NULL);\nINSERT INTO TCategory (Name) VALUES ('Home')");
  QStringList names{QStringLiteral("stale")};
  FillCategoryNames(names);
  EXPECT_EQ(names, (QStringList{QStringLiteral("Home"), QStringLiteral("work")}));
}

TEST_F(NameListsTest, AssigneesByTheirInitialsWhenLongEnoughElseByTheirDisplayName) {
  // ' K ' is three characters stored but one once trimmed, so Kate's display name is expected; its
  // leading space still sorts it before 'JS'. 'x' is too short and has no display name to fall
  // back on, so that row yields nothing.
  Exec("INSERT INTO TContact (Assignee, Initials, DisplayAs) VALUES (True, 'JS', 'John Smith');\n"
       "INSERT INTO TContact (Assignee, Initials, DisplayAs) VALUES (True, ' K ', 'Kate');\n"
       "INSERT INTO TContact (Assignee, Initials, DisplayAs) VALUES (True, NULL, 'Ann');\n"
       "INSERT INTO TContact (Assignee, Initials, DisplayAs) VALUES (True, 'x', '');\n"
       "INSERT INTO TContact (Assignee, Initials, DisplayAs) VALUES (False, 'NO', 'Not assignee');\n"
       "INSERT INTO TContact (Assignee, Deleted, Initials, DisplayAs) VALUES (True, True, 'DL', 'Deleted')");
  QStringList names{QStringLiteral("stale")};
  FillAssigneeNames(names);
  // In order of initials (none first), then display name.
  EXPECT_EQ(names, (QStringList{QStringLiteral("Ann"), QStringLiteral("Kate"), QStringLiteral("JS")}));
}

}  // namespace
}  // namespace zelvane::dmtest
