/*
 * Checks two text helpers with tables of cases: a search that starts from the current selection,
 * and the completion of a typed key from a list of candidates. Both change state passed in by
 * reference. The search moves start and length to the match and leaves them alone when nothing is
 * found; the completion rewrites the edit state and clears the key once it has used it. The name
 * of a table row becomes part of the test's name, so it must be unique and purely alphanumeric.
 */
#include "data/shared/wide_find.h"

#include <gtest/gtest.h>

#include <ostream>

#include "data/shared/autocomplete.h"

namespace zelvane {
namespace {

struct FindCase {
  const char* name;
  const char* text;
  const char* search;
  // A set of flags; without kFindDown the search runs upwards.
  unsigned options;
  int selStart;
  int selLength;
  int expectedStart;  // -1: not found
};

void PrintTo(const FindCase& c, std::ostream* os) {
  *os << c.name;
}

class WideFindTest : public ::testing::TestWithParam<FindCase> {};

TEST_P(WideFindTest, FindsFromTheSelection) {
  const FindCase& c = GetParam();
  int start = c.selStart;
  int length = c.selLength;
  const bool found =
      WideFindText(QString::fromUtf8(c.text), QString::fromUtf8(c.search), c.options, start, length);
  EXPECT_EQ(found, c.expectedStart >= 0);
  if (found) {
    EXPECT_EQ(start, c.expectedStart);
    EXPECT_EQ(length, QString::fromUtf8(c.search).size());
  } else {
    EXPECT_EQ(start, c.selStart);
    EXPECT_EQ(length, c.selLength);
  }
}

// A downward search begins behind the selection: with the first three letters of "Cat cat CAT"
// selected, it finds 4 and not 0. An upward search looks before the selection, so from 8 it also
// finds 4, and from 0 nothing. A selection past the end of the text is accepted: downwards nothing
// is left to search, upwards the whole text is.
INSTANTIATE_TEST_SUITE_P(
    Cases, WideFindTest,
    ::testing::Values(FindCase{"DownIgnoringCase", "Cat cat CAT", "cat", kFindDown, 0, 0, 0},
                      FindCase{"DownAfterSelection", "Cat cat CAT", "cat", kFindDown, 0, 3, 4},
                      FindCase{"MatchCase", "Cat cat CAT", "CAT", kFindDown | kFindMatchCase, 0, 0, 8},
                      FindCase{"Up", "Cat cat CAT", "cat", 0, 8, 3, 4},
                      FindCase{"UpFromStart", "Cat cat CAT", "cat", 0, 0, 0, -1},
                      FindCase{"WholeWord", "concat cat", "cat", kFindDown | kFindWholeWord, 0, 0, 7},
                      FindCase{"WholeWordAtEnd", "cats", "cat", kFindDown | kFindWholeWord, 0, 0, -1},
                      // é is a delimiter (code below 256), 中 is not.
                      FindCase{"LatinLetterDelimits", "écat", "cat", kFindDown | kFindWholeWord, 0, 0, 1},
                      FindCase{"WideLetterDoesNot", "中cat", "cat", kFindDown | kFindWholeWord, 0, 0, -1},
                      FindCase{"EmptySearch", "abc", "", kFindDown, 0, 0, -1},
                      FindCase{"SelectionPastEnd", "abc", "a", kFindDown, 10, 5, -1},
                      FindCase{"UpSelectionPastEnd", "abc", "c", 0, 10, 5, 2}),
    [](const auto& info) { return std::string(info.param.name); });

struct CompleteCase {
  const char* name;
  const char* text;
  int selStart;
  int selLength;
  char key;
  // Whether the text holds several entries separated by semicolons, of which the one being typed
  // is completed.
  bool inList;
  bool completed;
  const char* resultText;
  int resultStart;
  int resultLength;
};

void PrintTo(const CompleteCase& c, std::ostream* os) {
  *os << c.name;
}

class AutocompleteTest : public ::testing::TestWithParam<CompleteCase> {};

TEST_P(AutocompleteTest, CompletesFromCandidates) {
  const CompleteCase& c = GetParam();
  TEditState edit{c.text, c.selStart, c.selLength};
  QChar key = QLatin1Char(c.key);
  // The order of the candidates matters: "pr" fits both Private and Project, and the first one
  // wins.
  const bool completed = AutocompleteOnKeyPress(edit, {"Private", "Project", "Work"}, c.inList, key);
  EXPECT_EQ(completed, c.completed);
  EXPECT_EQ(edit.Text, c.resultText);
  EXPECT_EQ(edit.SelStart, c.resultStart);
  EXPECT_EQ(edit.SelLength, c.resultLength);
  EXPECT_EQ(key.isNull(), c.completed);
}

// After a completion the selection covers the letters that were added, so further typing replaces
// them. Typing 'o' over the selected "ivate" of "Private" gives "Pro", which becomes "Project"
// with four letters selected from 3. In a list, "Work; " takes six characters and "Pr" two more,
// so the selection starts at 8.
INSTANTIATE_TEST_SUITE_P(
    Cases, AutocompleteTest,
    ::testing::Values(CompleteCase{"FirstLetter", "", 0, 0, 'w', false, true, "Work", 1, 3},
                      CompleteCase{"FirstCandidateWins", "p", 1, 0, 'r', false, true, "Private", 2, 5},
                      CompleteCase{"TypingOverSelection", "Private", 2, 5, 'o', false, true, "Project", 3, 4},
                      CompleteCase{"InList", "Work; p", 7, 0, 'r', true, true, "Work; Private", 8, 5},
                      CompleteCase{"WithoutListWholeText", "Work; p", 7, 0, 'r', false, false, "Work; p", 7,
                                   0},
                      CompleteCase{"NoMatch", "x", 1, 0, 'y', false, false, "x", 1, 0},
                      CompleteCase{"ControlKey", "w", 1, 0, '\b', false, false, "w", 1, 0},
                      CompleteCase{"BlankAlone", "Work;", 5, 0, ' ', true, false, "Work;", 5, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zelvane
