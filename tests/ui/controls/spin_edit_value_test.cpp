/*
 * Checks the number rules behind a spin edit without creating a widget: reading a text, clamping a
 * value or a default, stepping, and filtering typed characters. Range builds a rules object from
 * two limits, and the parameterized suites run it against rows of input and expected result.
 * Reading and clamping are tested apart because ValueOf can return a number outside the range,
 * which TextOf and Step then bring back into it.
 */
#include "ui/controls/spin_edit_value.h"

#include <gtest/gtest.h>

#include <climits>

namespace zelvane {
namespace {

// Sets just the two limits. The increment, the default value and the editor flag keep the initial
// values of the class, so a test that depends on them has to set them itself.
TSpinEditValue Range(int minValue, int maxValue) {
  TSpinEditValue rules;
  rules.minValue = minValue;
  rules.maxValue = maxValue;
  return rules;
}

// The limits matter here for the fallback alone: value equals minValue wherever the text cannot be
// read as a whole number.
struct TValueCase {
  const char* text;
  int minValue, maxValue;
  int value;
};

class SpinEditValueOf : public ::testing::TestWithParam<TValueCase> {};

// The text is added to the failure message because gtest would print the parameter struct as raw
// bytes.
TEST_P(SpinEditValueOf, ReadsTheTextOrGivesTheMinimum) {
  const TValueCase& c = GetParam();
  EXPECT_EQ(Range(c.minValue, c.maxValue).ValueOf(QString::fromUtf8(c.text)), c.value) << '"' << c.text << '"';
}

// A minimum of 0 cannot tell the fallback from a real zero, so "abc" with a minimum of 5, the
// empty text with 3 and "-" with -5 show that the minimum itself comes back. The limits 0 and 0
// let the rows at the ends of 32 bits show that reading ignores the range.
INSTANTIATE_TEST_SUITE_P(
    Texts, SpinEditValueOf,
    ::testing::Values(TValueCase{"42", 0, 100, 42}, TValueCase{"-7", -10, 10, -7}, TValueCase{"+5", 0, 100, 5},
                      TValueCase{"  12", 0, 100, 12},         // leading blanks are read
                      TValueCase{"12 ", 0, 100, 0},           // trailing ones are not
                      TValueCase{"150", 0, 100, 150},         // reading does not clamp
                      TValueCase{"abc", 0, 100, 0}, TValueCase{"abc", 5, 100, 5}, TValueCase{"", 3, 9, 3},
                      TValueCase{"1.5", 0, 100, 0}, TValueCase{"12a", 0, 100, 0}, TValueCase{"-", -5, 5, -5},
                      TValueCase{"2147483647", 0, 0, INT_MAX},
                      TValueCase{"2147483648", 0, 0, 0},  // beyond 32 bits is no integer
                      TValueCase{"-2147483648", 0, 0, INT_MIN}));

struct TCheckCase {
  int minValue, maxValue, value, checked;
};

class SpinEditCheckValue : public ::testing::TestWithParam<TCheckCase> {};

// CheckValue clamps a number that was already read; no text is involved.
TEST_P(SpinEditCheckValue, KeepsTheValueInRangeUnlessThereIsNone) {
  const TCheckCase& c = GetParam();
  EXPECT_EQ(Range(c.minValue, c.maxValue).CheckValue(c.value), c.checked);
}

// Both limits belong to the range: 0 and 100 pass unchanged, while 150 drops to 100 and -1 rises
// to 0. The row 7, 7, 3 shows that equal limits switch the check off whatever their value, not
// just when both are 0.
INSTANTIATE_TEST_SUITE_P(Values, SpinEditCheckValue,
                         ::testing::Values(TCheckCase{0, 100, 50, 50}, TCheckCase{0, 100, 150, 100},
                                           TCheckCase{0, 100, -1, 0}, TCheckCase{0, 100, 0, 0},
                                           TCheckCase{0, 100, 100, 100},
                                           // Min = Max: no range, everything passes.
                                           TCheckCase{0, 0, 12345, 12345}, TCheckCase{0, 0, -99, -99},
                                           TCheckCase{7, 7, 3, 3}));

// Joins the two halves: ValueOf("150") still gives 150, and TextOf turns that into "100".
TEST(SpinEditValue, LettersReadAsTheMinimumAndTypedValuesClampOnShow) {
  const TSpinEditValue rules = Range(0, 100);
  EXPECT_EQ(rules.ValueOf("letters"), 0);
  EXPECT_EQ(rules.TextOf(rules.ValueOf("150")), "100");
}

// A direction of +1 steps up and -1 steps down. The result is a text, since Step takes the shown
// text and returns the one to show next.
struct TStepCase {
  const char* text;
  int minValue, maxValue, increment, defaultValue, direction;
  const char* result;
};

class SpinEditStep : public ::testing::TestWithParam<TStepCase> {};

TEST_P(SpinEditStep, StepsByTheIncrementWithinTheRange) {
  const TStepCase& c = GetParam();
  TSpinEditValue rules = Range(c.minValue, c.maxValue);
  rules.increment = c.increment;
  rules.defaultValue = c.defaultValue;
  EXPECT_EQ(rules.Step(QString::fromUtf8(c.text), c.direction), QString::fromUtf8(c.result));
}

// The sum is clamped, not refused: 95 + 10 = 105 becomes 100. With a default of 40 and an
// increment of 5, an empty text steps down to 35, and "x" is taken as 10 and steps up to 11. In
// the last row 5 + INT_MAX would overflow an int, so the result has to stop at INT_MAX.
INSTANTIATE_TEST_SUITE_P(
    Steps, SpinEditStep,
    ::testing::Values(TStepCase{"5", 0, 100, 1, 0, +1, "6"}, TStepCase{"5", 0, 100, 1, 0, -1, "4"},
                      TStepCase{"100", 0, 100, 1, 0, +1, "100"}, TStepCase{"0", 0, 100, 1, 0, -1, "0"},
                      TStepCase{"95", 0, 100, 10, 0, +1, "100"},
                      // An empty text starts from the default.
                      TStepCase{"", 0, 100, 1, 40, +1, "41"}, TStepCase{"", 0, 100, 5, 40, -1, "35"},
                      // Letters read as the minimum.
                      TStepCase{"x", 10, 100, 1, 0, +1, "11"},
                      // No range: sums stop at the ends of 32 bits instead of wrapping.
                      TStepCase{"2147483647", 0, 0, 1, 0, +1, "2147483647"},
                      TStepCase{"-2147483648", 0, 0, 1, 0, -1, "-2147483648"},
                      TStepCase{"5", 0, 0, INT_MAX, 0, +1, "2147483647"}));

// Unlike CheckValue, ClampDefault also applies equal limits: 99 in 10..10 becomes 10. The order of
// the two clamps shows in the reversed range 50..10, where 0 is first raised to 50 and then
// lowered to 10; the other order would end at 50.
TEST(SpinEditValue, DefaultIsClampedFirstAgainstTheMinimumThenTheMaximum) {
  EXPECT_EQ(Range(0, 100).ClampDefault(150), 100);
  EXPECT_EQ(Range(0, 100).ClampDefault(-5), 0);
  EXPECT_EQ(Range(10, 10).ClampDefault(99), 10);
  EXPECT_EQ(Range(50, 10).ClampDefault(0), 10);  // a reversed range ends at the maximum
}

struct TCharCase {
  char16_t key;
  bool editorEnabled;
  bool valid;
};

class SpinEditValidChar : public ::testing::TestWithParam<TCharCase> {};

// The separator is passed in by the caller. With a comma given, the comma is taken and the full
// stop refused. The key is logged as a number because control characters would not be readable.
TEST_P(SpinEditValidChar, TakesSignsDigitsSeparatorAndControlKeys) {
  const TCharCase& c = GetParam();
  TSpinEditValue rules;
  rules.editorEnabled = c.editorEnabled;
  EXPECT_EQ(rules.IsValidChar(QChar(c.key), u','), c.valid) << int(c.key);
}

// Enter is refused whether or not the editor is enabled. With the editor disabled, codes 3 and 27
// still pass, so that state does not block every control key.
INSTANTIATE_TEST_SUITE_P(
    Keys, SpinEditValidChar,
    ::testing::Values(TCharCase{u'0', true, true}, TCharCase{u'9', true, true}, TCharCase{u'+', true, true},
                      TCharCase{u'-', true, true}, TCharCase{u',', true, true},  // the locale's separator
                      TCharCase{u'.', true, false}, TCharCase{u'a', true, false}, TCharCase{u' ', true, false},
                      TCharCase{u'\u00e9', true, false}, TCharCase{u'\u4e00', true, false},
                      TCharCase{8, true, true},    // backspace
                      TCharCase{3, true, true},    // Ctrl+C
                      TCharCase{22, true, true},   // Ctrl+V
                      TCharCase{13, true, false},  // Enter
                      TCharCase{13, false, false},
                      // The editor disabled: backspace and everything printable are refused.
                      TCharCase{u'5', false, false}, TCharCase{u'-', false, false}, TCharCase{8, false, false},
                      TCharCase{3, false, true}, TCharCase{27, false, true}));

}  // namespace
}  // namespace zelvane
