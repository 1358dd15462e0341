// Rule texts: the "$" encoding of values in every script, damaged texts, and
// the text form of a rule row for every value control.
#include <gtest/gtest.h>

#include "data/filters/rule_text.h"
#include "data/filters/value_lists.h"
#include "tests/data/qstring_printer.h"

namespace zelvane {
namespace {

// Checks the text form of filter rules in both directions: first the encoding of a single value,
// then whole rows written by GetRuleText and read by ParseRuleText. The tests walk tables of
// cases, and a scoped trace names the row that failed. A written row carries the words of a
// category or assignee but not its ID, so the reading tests pass in value lists where the ID is
// looked up again. They also pass in a day, which the rule keeps when the row gives no usable
// date.
TEST(RuleValueEncodingTest, EncodesAndDecodesEveryScript) {
  struct Case {
    QString text;
    QString encoded;
  };
  // Each UTF-16 unit that needs encoding becomes two escapes, low byte first: the euro sign U+20AC
  // gives $AC$20 and a space U+0020 gives $20$00. A dollar is doubled instead, and so is a double
  // quote, which gets no escape. The plant lies above U+FFFF, so its surrogates D83C and DF31 are
  // encoded one after the other. The tilde (7E) stays as it is, while 7F just above it is encoded.
  const Case cases[] = {
      {QStringLiteral("Garden"), QStringLiteral("Garden")},
      {QStringLiteral("A b"), QStringLiteral("A$20$00b")},
      {QStringLiteral("café"), QStringLiteral("caf$E9$00")},
      {QStringLiteral("5 €"), QStringLiteral("5$20$00$AC$20")},
      {QStringLiteral("Дом"), QStringLiteral("$14$04$3E$04$3C$04")},
      {QStringLiteral("$5"), QStringLiteral("$$5")},
      {QStringLiteral("ends in $"), QStringLiteral("ends$20$00in$20$00$$")},
      {QStringLiteral("$$"), QStringLiteral("$$$$")},
      {QStringLiteral("say \"hi\""), QStringLiteral("say$20$00\"\"hi\"\"")},
      {QStringLiteral("a;b'c"), QStringLiteral("a;b'c")},
      {QStringLiteral("tab\there~"), QStringLiteral("tab$09$00here~")},
      {QStringLiteral("del\x7f"), QStringLiteral("del$7F$00")},
      {QString::fromUtf8("\xF0\x9F\x8C\xB1"), QStringLiteral("$3C$D8$31$DF")},  // a plant, two surrogates
      {QString(), QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_EQ(EncodeRuleValue(c.text), c.encoded);
    // Decoding sees the value after unquoting, with quotes single again.
    QString unquoted = c.encoded;
    // The doubled quotes belong to the quoting of the row, not to the escapes, so they are undone
    // here as a row reader would do. Cases without quotes pass through unchanged.
    unquoted.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    EXPECT_EQ(DecodeRuleValue(unquoted), c.text);
  }
}

TEST(RuleValueEncodingTest, DamagedEscapesDecodeWithoutReadingPastTheEnd) {
  struct Case {
    const char* stored;
    QString decoded;
  };
  // A full escape is "$", two digits, a separator and two more digits. "$41x00" reads 41 as the
  // low byte, skips the x and reads 00 as the high byte, giving U+0041, "A". Each pair fails by
  // itself: in "$41$G1" just the high byte falls to 0, so the "A" survives. Lower-case digits are
  // accepted although the encoder writes capitals. In "$$4" the doubled dollar wins over the
  // length rule, or both dollars would stay.
  const Case cases[] = {
      // Fewer than five characters after "$": taken literally.
      {"$", QStringLiteral("$")},
      {"a$", QStringLiteral("a$")},
      {"$4", QStringLiteral("$4")},
      {"x$41$0", QStringLiteral("x$41$0")},
      {"$41$", QStringLiteral("$41$")},
      // Five are enough: the separator is skipped whatever it is.
      {"$41x00", QStringLiteral("A")},
      {"$e9$00", QStringLiteral("é")},
      // A pair that is not hexadecimal counts 0.
      {"$ZZ$00", QString(QChar(0))},
      {"$41$G1", QStringLiteral("A")},
      {"$-1$00", QString(QChar(0))},
      // "$$" before a short tail is still one dollar.
      {"$$4", QStringLiteral("$4")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(DecodeRuleValue(QString::fromLatin1(c.stored)), c.decoded);
  }
}

TFilterValueLists SampleLists() {
  TFilterValueLists lists;
  // The IDs 7 and 9 match no position in the list, so a lookup that returned an index instead of
  // the ID would fail the reading tests.
  lists.Categories = {{QStringLiteral("Garden"), 7}, {QStringLiteral("Дом"), 9}};
  lists.Assignees = {{QStringLiteral("Ann Lee"), 3}};
  return lists;
}

TEST(RuleTextTest, WritesEachValueControl) {
  struct Case {
    TFilterRule rule;
    const char* text;
  };
  // No colour is set here, so the row shows the default, white, as a decimal number: 16777215 is
  // 0xFFFFFF.
  TFilterRule colour{kFieldColor, kRelSame};
  TFilterRule text{kFieldDescription, kRelContains, QStringLiteral("A b")};
  TFilterRule date{kFieldCreated, kRelGreaterOrEqual};
  date.Day = 45000;
  TFilterRule dateRange{kFieldCreated, kRelPast};  // a date range: no value
  // The ID 7 is set but must not appear in the text; the expected row ends with the quoted name.
  TFilterRule category{kFieldCategories, kRelIs, QStringLiteral("Garden"), 7};
  TFilterRule nothing;
  // A row is field, relation and, if the rule has a value control, a value. The relation counts as
  // well as the field: field 4 writes its day with relation 4 but nothing after relation 7 or 8.
  // Days and colours are bare numbers, while texts, chosen names and the typed 50 are quoted.
  const Case cases[] = {
      {colour, "17;0;16777215"},
      {text, "0;0;\"A$20$00b\""},
      {date, "4;4;45000"},
      {TFilterRule{kFieldCreated, 8}, "4;8"},
      {dateRange, "4;7"},
      {TFilterRule{kFieldFinished, kRelFalse}, "1;1"},
      {category, "10;2;\"Garden\""},
      {TFilterRule{kFieldCompleted, kRelLess, QStringLiteral("50")}, "13;3;\"50\""},
      {nothing, "-1;-1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(GetRuleText(c.rule), QString::fromLatin1(c.text));
  }
}

TEST(RuleTextTest, ReadsBackWhatItWrites) {
  const TFilterValueLists lists = SampleLists();
  // The first text mixes quotes, a separator, a dollar and a character outside ASCII. Between its
  // outer quotes it becomes pay$20$00""bills"";$20$00$$5$20$00$AC$20. "Empty", "High" and
  // "Deferred" are not in the sample lists, so their numbers must come from elsewhere.
  std::vector<TFilterRule> rules = {
      {kFieldDescription, kRelNotContains, QStringLiteral("pay \"bills\"; $5 €")},
      {kFieldNotes, kRelIs, QStringLiteral("Дом; сад")},
      {kFieldDuration, kRelGreater, QStringLiteral("2 hours")},
      {kFieldCategories, kRelContains, QStringLiteral("Дом"), 9},
      {kFieldCategories, kRelIsNot, QStringLiteral("Empty"), 0},
      {kFieldAssignees, kRelContains, QStringLiteral("Ann Lee"), 3},
      {kFieldPriority, kRelGreater, QStringLiteral("High"), 2},
      {kFieldStatus, kRelDifferent, QStringLiteral("Deferred"), 3},
      {kFieldColor, kRelDifferent},
      {kFieldWholeDay, kRelTrue},
  };
  // The index points at the colour rule in the list above; a rule inserted before it shifts the
  // index.
  rules[8].Color = 0x0000FF;
  TFilterRule date{kFieldBeginDate, kRelLessOrEqual};
  date.Day = 45351;
  rules.push_back(date);
  for (const TFilterRule& rule : rules) {
    const QString text = GetRuleText(rule);
    SCOPED_TRACE(text.toStdString());
    // The day passed in, 45000, differs from the stored 45351, so a reader that fell back to today
    // would fail on the date rule.
    TFilterRule back = ParseRuleText(text, lists, 45000);
    // The date control keeps today when the row shows no date.
    if (rule.Control() != TValueControl::Date) back.Day = rule.Day;
    EXPECT_EQ(back, rule);
  }
}

TEST(RuleTextTest, ReadsDamagedAndForeignTexts) {
  const TFilterValueLists lists = SampleLists();
  const int today = 45000;
  struct Case {
    const char* name;
    QString text;
    int field;
    int relation;
    QString value;
    // An empty optional means that nothing is chosen, which differs from 0, the number of the
    // "Empty" entry: "Shed" expects no number, "Empty" expects 0.
    std::optional<int> listValue;
    int day;
    TColor color;
  };
  // A bad field voids the whole row, even a readable relation and value, but a bad relation leaves
  // field and value in place. Which relations are valid depends on the field: 2 is refused for
  // field 1 and accepted for field 11. Empty pieces are dropped before positions count, so
  // ";;0;;2;;" still yields field 0 and relation 2. Single quotes protect a separator but stay in
  // the value.
  const Case cases[] = {
      {"empty text", QString(), -1, -1, {}, {}, today, kWhite},
      {"field not a number", QStringLiteral("x;0;\"a\""), -1, -1, {}, {}, today, kWhite},
      {"field out of range", QStringLiteral("18;0;\"a\""), -1, -1, {}, {}, today, kWhite},
      {"relation not a number", QStringLiteral("0;?;\"a\""), 0, -1, QStringLiteral("a"), {}, today, kWhite},
      {"relation beyond the kind", QStringLiteral("1;2"), 1, -1, {}, {}, today, kWhite},
      {"relation missing", QStringLiteral("0"), 0, -1, {}, {}, today, kWhite},
      {"value missing", QStringLiteral("0;0"), 0, 0, {}, {}, today, kWhite},
      {"empty pieces dropped", QStringLiteral(";;0;;2;;\"a\""), 0, 2, QStringLiteral("a"), {}, today, kWhite},
      {"quoted separator", QStringLiteral("0;0;\"a;b\""), 0, 0, QStringLiteral("a;b"), {}, today, kWhite},
      {"single quotes keep a piece whole", QStringLiteral("0;0;'a;b'"), 0, 0, QStringLiteral("'a;b'"), {}, today,
       kWhite},
      {"unquoted value", QStringLiteral("0;0;plain"), 0, 0, QStringLiteral("plain"), {}, today, kWhite},
      {"incomplete escape", QStringLiteral("0;0;\"50$\""), 0, 0, QStringLiteral("50$"), {}, today, kWhite},
      {"date not a number", QStringLiteral("4;0;soon"), 4, 0, {}, {}, today, kWhite},
      {"date given", QStringLiteral("4;0;44927"), 4, 0, {}, {}, 44927, kWhite},
      {"colour not a number", QStringLiteral("17;0;red"), 17, 0, {}, {}, today, kWhite},
      {"colour given", QStringLiteral("17;1;255"), 17, 1, {}, {}, today, 255},
      {"category gone: text kept, none chosen", QStringLiteral("10;0;\"Shed\""), 10, 0, QStringLiteral("Shed"), {},
       today, kWhite},
      {"category by exact text only", QStringLiteral("10;0;\"garden\""), 10, 0, QStringLiteral("garden"), {}, today,
       kWhite},
      {"Empty entry", QStringLiteral("11;2;\"Empty\""), 11, 2, QStringLiteral("Empty"), 0, today, kWhite},
      {"priority of another language", QStringLiteral("14;0;\"Hoch\""), 14, 0, QStringLiteral("Hoch"), {}, today,
       kWhite},
      {"status", QStringLiteral("15;0;\"Completed\""), 15, 0, QStringLiteral("Completed"), 4, today, kWhite},
      {"duration is typed, not chosen", QStringLiteral("2;0;\"90 minutes\""), 2, 0, QStringLiteral("90 minutes"), {},
       today, kWhite},
      {"yes/no ignores a value", QStringLiteral("12;0;\"x\""), 12, 0, {}, {}, today, kWhite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TFilterRule rule = ParseRuleText(c.text, lists, today);
    EXPECT_EQ(rule.Field, c.field);
    EXPECT_EQ(rule.Relation, c.relation);
    // Qt compares a null and an empty string as equal, so this does not tell a missing value from
    // an empty one.
    EXPECT_EQ(rule.Text, c.value);
    EXPECT_EQ(rule.ListValue, c.listValue);
    EXPECT_EQ(rule.Day, c.day);
    EXPECT_EQ(rule.Color, c.color);
  }
}

}  // namespace
}  // namespace zelvane
