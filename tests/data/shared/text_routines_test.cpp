/*
 * Checks the splitting of text into fields, the conversion between string lists and text, and the
 * unquoting of CSV fields.
 */
#include "data/shared/text_routines.h"

#include <gtest/gtest.h>

#include <ostream>

namespace zelvane {
namespace {

struct FieldsCase {
  const char* name;
  QString separators;
  QString text;
  QStringList fields;
  int count;
};

void PrintTo(const FieldsCase& c, std::ostream* os) {
  *os << c.name;
}

class ExtractWideFieldsTest : public ::testing::TestWithParam<FieldsCase> {};

TEST_P(ExtractWideFieldsTest, FieldsAndCount) {
  // The entry already present shows that fields are appended to the list.
  QStringList strings{"kept"};
  const int count = ExtractWideFields(GetParam().separators, " \t", GetParam().text, strings);
  EXPECT_EQ(strings, QStringList{"kept"} + GetParam().fields);
  EXPECT_EQ(count, GetParam().count);
}

// The count leaves out empty fields: "a;;b" gives three fields but a count of 2. An apostrophe
// opens a quoted run, and without a closing one the run swallows the separator in "O'Brien;Smith".
// White space is dropped before a field but kept after it, as in "b ".
INSTANTIATE_TEST_SUITE_P(
    Texts, ExtractWideFieldsTest,
    ::testing::Values(FieldsCase{"EmptyFieldCounted", ";", "a;;b", {"a", "", "b"}, 2},
                      FieldsCase{"ApostropheRunsToEnd", ";", "O'Brien;Smith", {"O'Brien;Smith"}, 1},
                      FieldsCase{"QuotesStay", ",", "\"a,b\",c", {"\"a,b\"", "c"}, 2},
                      FieldsCase{"TrailingSeparator", ";", "a;", {"a", ""}, 1},
                      FieldsCase{"LeadingWhiteSpace", ";", "  a;\tb ", {"a", "b "}, 2},
                      FieldsCase{"LineBreaksSeparate", ";", "a\nb", {"a", "b"}, 2},
                      FieldsCase{"EmptyText", ";", "", {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextRoutinesTest, StringsAndText) {
  EXPECT_EQ(StringsToText({"one", "", "two"}), "one\r\n\r\ntwo\r\n");
  QStringList lines{"old"};
  TextToStrings("one\r\n\r\ntwo\r\n", lines);
  EXPECT_EQ(lines, (QStringList{"one", "", "two"}));
  // A lone carriage return and a lone line feed both end a line, and the earlier contents of the
  // list are replaced.
  TextToStrings("a\rb\nc", lines);
  EXPECT_EQ(lines, (QStringList{"a", "b", "c"}));
  TextToStrings("", lines);
  EXPECT_TRUE(lines.isEmpty());
}

TEST(TextRoutinesTest, UnquoteCsvField) {
  EXPECT_EQ(UnquoteCsvField("\"say \"\"hi\"\"\""), "say \"hi\"");
  EXPECT_EQ(UnquoteCsvField("plain"), "plain");
  EXPECT_EQ(UnquoteCsvField("\""), "");
  // A missing closing quote is tolerated: the opening one is still removed.
  EXPECT_EQ(UnquoteCsvField("\"open"), "open");
}

}  // namespace
}  // namespace zelvane
