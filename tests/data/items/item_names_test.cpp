// Splitting a typed name into the parts of a new contact.
#include "data/items/item_names.h"

#include <gtest/gtest.h>

#include "tests/data/qstring_printer.h"

namespace zelvane {
namespace {

// Shows how the words of a typed name are shared out. Two words are first and last name with no
// middle name; from three words on, the second is the middle name and all that follow form the
// last name.
TEST(SplitContactNameTest, Table) {
  struct Case {
    const char* text;
    const char* first;
    const char* middle;
    const char* last;
    const char* initials;
  };
  const Case cases[] = {
      {"", "", "", "", ""},
      {"Ann", "Ann", "", "", "A"},
      {"Ann Smith", "Ann", "", "Smith", "AS"},
      {"Ann Lee Smith", "Ann", "Lee", "Smith", "ALS"},
      {"Ann Lee Marie Smith", "Ann", "Lee", "Marie Smith", "ALMS"},
      {"Ann Lee Marie van Smith", "Ann", "Lee", "Marie van Smith", "ALMvS"},
      {"  Ann   Smith ", "Ann", "", "Smith", "AS"},
      {"Željka Ørsted", "Željka", "", "Ørsted", "ŽØ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const TContactName name = SplitContactName(QString::fromUtf8(c.text));
    EXPECT_EQ(name.FirstName, QString::fromUtf8(c.first));
    EXPECT_EQ(name.MiddleName, QString::fromUtf8(c.middle));
    EXPECT_EQ(name.LastName, QString::fromUtf8(c.last));
    // Initials take the first character of each word in its own case, so "Ann Lee Marie van Smith"
    // gives "ALMvS".
    EXPECT_EQ(name.Initials, QString::fromUtf8(c.initials));
    // Unlike the parts, DisplayAs keeps the typed spaces.
    EXPECT_EQ(name.DisplayAs, QString::fromUtf8(c.text));
  }
}

}  // namespace
}  // namespace zelvane
