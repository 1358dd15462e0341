// Comparing without regard to case over all of Unicode, not only the
// Windows-1252 letters.
#include "data/shared/case_fold.h"

#include <gtest/gtest.h>

#include "tests/data/qstring_printer.h"

namespace zelvane {
namespace {

TEST(CaseFoldTest, LettersOfEveryScriptMeet) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case cases[] = {
      {"Garden", "gARDEN", true},
      {"Éclair", "éCLAIR", true},
      {"Дом", "дОМ", true},
      {"Ωμέγα", "ΩΜΈΓΑ", true},
      {"σοφός", "ΣΟΦΌΣ", true},        // final and medial sigma
      {"Straße", "STRASSE", true},     // one upper-case form
      {"\u212A", "k", true},           // the Kelvin sign
      {"Ǆ", "ǅ", true},                // title case
      {"Garden", "Gardens", false},
      {"e", "é", false},               // accents still count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(FoldCase(QString::fromUtf8(c.a)) == FoldCase(QString::fromUtf8(c.b)), c.same);
  }
  EXPECT_TRUE(FoldCase(QStringLiteral("Мой ДОМ на Straße")).contains(FoldCase(QStringLiteral("дом на strasse"))));
}

}  // namespace
}  // namespace zelvane
