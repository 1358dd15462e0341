#include "exchange/csv/csv_fields.h"

#include <gtest/gtest.h>

#include "tests/data/qstring_printer.h"

namespace zelvane {
namespace {

struct SplitCase {
  const char* record;
  QStringList fields;
};

class CsvSplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(CsvSplitTest, SplitsAndUnquotes) {
  EXPECT_EQ(SplitCsvFields(QString::fromUtf8(GetParam().record)), GetParam().fields) << GetParam().record;
}

INSTANTIATE_TEST_SUITE_P(
    Records, CsvSplitTest,
    ::testing::Values(SplitCase{"a,b,c", {"a", "b", "c"}},
                      SplitCase{"\"a,b\",c", {"a,b", "c"}},                       // quoted comma
                      SplitCase{"\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}},     // doubled quotes
                      SplitCase{"\"one\r\ntwo\",3", {"one\r\ntwo", "3"}},          // line break inside quotes
                      SplitCase{"O'Brien,Pat,x", {"O'Brien", "Pat", "x"}},         // an apostrophe is a letter
                      SplitCase{"'quoted, not',x", {"'quoted", " not'", "x"}},     // apostrophes never quote
                      SplitCase{"a,,b", {"a", "", "b"}},                          // empty field kept
                      SplitCase{"a,b,", {"a", "b", ""}},                          // trailing comma
                      SplitCase{",", {"", ""}},
                      SplitCase{"\"open, never closed,x", {"open, never closed,x"}},  // unclosed quote
                      SplitCase{"\"\"", {""}},
                      SplitCase{"\r\n\"a\",\nb", {"a", "b"}},  // line breaks skipped at a field's start
                      SplitCase{"x\"y,z\"w,v", {"x\"y,z\"w", "v"}},
                      SplitCase{"", {}}));

TEST(CsvRecordReaderTest, JoinsLinesWhileQuotesAreOpenAndStepsOncePerLine) {
  const QStringList lines{"head", "1,\"first", "second\",x", "2,plain", "3,\"never", "closed", "at all"};
  TCsvRecordReader reader(lines, 1);
  int steps = 0;
  auto step = [&steps] { ++steps; };
  EXPECT_EQ(reader.Next(step), "1,\"first\r\nsecond\",x");
  EXPECT_EQ(reader.RecordLine(), 2);
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(reader.Next(step), "2,plain");
  EXPECT_EQ(reader.RecordLine(), 4);
  // A quote that never closes takes the rest of the file.
  EXPECT_EQ(reader.Next(step), "3,\"never\r\nclosed\r\nat all");
  EXPECT_EQ(steps, 6);
  EXPECT_TRUE(reader.AtEnd());
}

TEST(CsvRecordReaderTest, ApostrophesDoNotJoinLines) {
  const QStringList lines{"h", "O'Brien,1", "2"};
  TCsvRecordReader reader(lines, 1);
  EXPECT_EQ(reader.Next(), "O'Brien,1");
  EXPECT_EQ(reader.Next(), "2");
}

TEST(CsvRecordReaderTest, AnUnclosedQuoteOverManyLinesReadsInOnePass) {
  // Each line is looked at once: a count kept from the start would make this
  // quadratic.
  QStringList lines{"h", "\"open"};
  for (int i = 0; i < 200000; ++i) lines << QStringLiteral("line, with text");
  TCsvRecordReader reader(lines, 1);
  const QString record = reader.Next();
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_EQ(record.count(QLatin1String("\r\n")), 200000);
}

TEST(CsvLinesTest, SplitsAtEveryLineBreakWithoutAnEmptyLastLine) {
  EXPECT_EQ(SplitCsvLines("a\r\nb\nc\rd\r\n"), (QStringList{"a", "b", "c", "d"}));
  EXPECT_EQ(SplitCsvLines("a\r\n\r\nb"), (QStringList{"a", "", "b"}));
  EXPECT_TRUE(SplitCsvLines("").isEmpty());
}

TEST(CsvWriteTest, QuotesEveryValueAndDoublesQuotes) {
  EXPECT_EQ(CsvRecord({"a", "", "say \"hi\"", "x,y"}), "\"a\",\"\",\"say \"\"hi\"\"\",\"x,y\"");
  // What is written splits back into the same values.
  const QStringList values{"O'Brien", "line\r\nbreak", "\"", ""};
  EXPECT_EQ(SplitCsvFields(CsvRecord(values)), values);
}

}  // namespace
}  // namespace zelvane
