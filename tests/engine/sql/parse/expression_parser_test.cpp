// The expression grammar: tree shapes, precedence, the rewrites the parser
// makes (partial LIKE, null tests, flattened ANDs), its errors, and its
// bounds on nesting and backtracking.
#include "engine/sql/parse/expression_parser.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/sql/parse/comparison_node.h"
#include "engine/sql/parse/expression.h"
#include "tests/engine/sql/parse/expression_test_table.h"
#include "engine/sql/parse/function_syntax.h"
#include "engine/sql/parse/keywords.h"
#include "engine/sql/parse/sql_params.h"
#include "tests/support/engine_error_util.h"

namespace vsx {
namespace {

using testing::ParsedCondition;
using testing::ParsedValue;
using testing::TreeText;

// TreeText writes a node as its operator with the operands in parentheses, a literal as TYPE:text
// and a field by its bare name, so operand order and nesting both show in the expected string.
struct ShapeCase {
  const char* text;
  const char* tree;  // TreeText of the root; "#code" for an error
};
void PrintTo(const ShapeCase& c, std::ostream* os) {
  *os << c.text;
}

// Parsed selects the grammar, since its constructor does the parsing. Nothing is evaluated and no
// cursor is given, so the texts may name fields that exist in no table.
template <class Parsed>
std::string Shape(const char* text) {
  try {
    Parsed parsed(text);
    return TreeText(parsed.expression.Root());
  } catch (const EVSXException& e) {
    return "#" + std::to_string(e.NativeError());
  }
}

// The condition and value grammars get a suite each because the same text can parse differently in
// them.
class ConditionShapes : public ::testing::TestWithParam<ShapeCase> {};
class ValueShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ConditionShapes, Parse) {
  EXPECT_EQ(Shape<ParsedCondition>(GetParam().text), GetParam().tree);
}
TEST_P(ValueShapes, Parse) {
  EXPECT_EQ(Shape<ParsedValue>(GetParam().text), GetParam().tree);
}

// A parenthesised AND is merged into the AND around it, and its terms land behind the outer ones:
// (a AND b) AND c lists c first. A parenthesised OR stays nested. LIKE becomes the partial
// comparison =~ only for a literal start followed by one closing %; another wildcard, a lone % or
// an ESCAPE clause keeps LIKE. A reserved word is a field name only in brackets or after a dot.
// TRUE = x yields just TRUE, as the parser stops before the equals sign.
const ShapeCase kConditions[] = {
    // One n-ary OR per chain (evaluated left to right, as binary nodes would).
    {"a = 1 OR b = 2 OR c = 3", "OR(=(a,INTEGER:1),=(b,INTEGER:2),=(c,INTEGER:3))"},
    {"(a = 1 OR b = 2) OR c = 3", "OR(OR(=(a,INTEGER:1),=(b,INTEGER:2)),=(c,INTEGER:3))"},
    {"a = 1 AND b = 2 AND c = 3", "AND(=(a,INTEGER:1),=(b,INTEGER:2),=(c,INTEGER:3))"},
    {"(a = 1 AND b = 2) AND c = 3", "AND(=(c,INTEGER:3),=(a,INTEGER:1),=(b,INTEGER:2))"},
    {"a = 1 OR b = 2 AND c = 3", "OR(=(a,INTEGER:1),AND(=(b,INTEGER:2),=(c,INTEGER:3)))"},
    {"NOT a = 1 AND b", "AND(NOT(=(a,INTEGER:1)),b)"},
    {"x IS NOT TRUE", "NOT(x)"},
    {"x IS TRUE", "x"},
    {"x IS FALSE", "NOT(x)"},
    {"x IS UNKNOWN", "IS NULL(x)"},
    {"x IS NOT UNKNOWN", "IS NOT NULL(x)"},
    {"x IS MAYBE", "#30067"},
    {"x IS NULL", "IS NULL(x)"},
    {"x NOT BETWEEN 1 AND 2", "NOT BETWEEN(x,INTEGER:1,INTEGER:2)"},
    {"Name LIKE 'Jo%'", "=~(Name,STRING:Jo)"},
    {"Name NOT LIKE 'Jo%'", "<>~(Name,STRING:Jo)"},
    {"Name LIKE 'J%n%'", "LIKE(Name,STRING:J%n%)"},
    {"Name LIKE 'J_%'", "LIKE(Name,STRING:J_%)"},
    {"Name LIKE '%'", "LIKE(Name,STRING:%)"},
    {"Name LIKE 'Jo%' ESCAPE '!'", "LIKE(Name,STRING:Jo%)"},
    {"Name LIKE 'Jo%' ESCAPE 'ab'", "#20294"},
    {"City = NULL", "=(City,NULL)"},
    {"x IN (1 2 3)", "IN(x,INTEGER:1,INTEGER:2,INTEGER:3)"},
    {"x NOT IN (1, 'a')", "NOT IN(x,INTEGER:1,STRING:a)"},
    {"T.select = 1", "=(T.select,INTEGER:1)"},
    {"[select] = 1", "=(select,INTEGER:1)"},
    {"order = 1", "#30066"},
    {"select = 1", "#30510"},  // a subquery, which needs the statement layer
    {"x = TRUE", "=(x,TRUE)"},
    {"TRUE = x", "TRUE"},
    {"a < b + 1", "<(a,+(b,INTEGER:1))"},
    {"a || 'x' = 'yx'", "=(||(a,STRING:x),STRING:yx)"},
    {"NOW > DATE '2004-02-29'", ">(NOW(),DATE:2/29/2004)"},
    {"=", "#30066"},
    {"a = 1 OR", "#30070"},
    {"a = 1 AND", "#30069"},
    {"a = 1 AND OR", "#30069"},
    {"AVG(a) = 1", "=(AVG(a),INTEGER:1)"},
};
INSTANTIATE_TEST_SUITE_P(Table, ConditionShapes, ::testing::ValuesIn(kConditions));

// Subtraction is stored as addition of negated operands, so 2 - 3 - 4 is one flat sum of 2, -3 and
// -4. Division has no such form and nests to the left: in 2 * 3 * 4 / 5 * 6 the product of the
// first three is divided by 5, and that quotient opens a new product with 6. A + between two texts
// turns into a concatenation, but a text minus NOW remains a sum.
const ShapeCase kValues[] = {
    {"2 - 3 - 4", "+(INTEGER:2,-(INTEGER:3),-(INTEGER:4))"},
    {"8 / 4 / 2", "/(/(INTEGER:8,INTEGER:4),INTEGER:2)"},
    {"-2 * 3", "*(-(INTEGER:2),INTEGER:3)"},
    {"2 * 3 * 4 / 5 * 6", "*(/(*(INTEGER:2,INTEGER:3,INTEGER:4),INTEGER:5),INTEGER:6)"},
    {"1 + 2 * 3", "+(INTEGER:1,*(INTEGER:2,INTEGER:3))"},
    {"(1 + 2) * 3", "*(+(INTEGER:1,INTEGER:2),INTEGER:3)"},
    {"'a' || 'b' || 'c'", "||(STRING:a,STRING:b,STRING:c)"},
    {"'x' + 'y'", "||(STRING:x,STRING:y)"},
    {"NOW - 1", "+(NOW(),-(INTEGER:1))"},
    {"'2004-01-01' - NOW", "+(STRING:2004-01-01,-(NOW()))"},
    {"UPPER(a) || b", "||(UPPER(a),b)"},
    {"1.5", "FLOAT:1.5"},
    {"NULL", "NULL"},
    {"TRUE", "TRUE"},
};
INSTANTIATE_TEST_SUITE_P(Table, ValueShapes, ::testing::ValuesIn(kValues));

// The token after the expression has to stay current, because a statement parser goes on from
// there, for example with ORDER BY.
TEST(ExpressionParserTest, LeavesTheLexerAfterWhatItParsed) {
  ParsedCondition truth("TRUE = x");
  TToken token;
  truth.lexer.GetCurrentToken(token);
  // TRUE is a complete condition by itself, so the equals sign is left unread and no error is
  // raised.
  EXPECT_EQ(token.Text, "=");
  ParsedCondition condition("a = 1 ORDER BY a");
  condition.lexer.GetCurrentToken(token);
  EXPECT_EQ(token.Text, "ORDER");
}

TEST(ExpressionParserTest, EndOfStatementErrorsPointAtTheLastToken) {
  // Nothing follows AND, so there is no offending token to point at. The position is that of AND
  // itself: a is column 1, the equals sign 3, the number 5 and AND 7.
  const testutil::Raised raised = testutil::RaisedBy([] { ParsedCondition("a = 1 AND"); });
  EXPECT_EQ(raised.code, 30069);
  EXPECT_NE(raised.message.find("line 1, column 7"), std::string::npos) << raised.message;
}

TEST(ExpressionParserTest, IntegerLiteralsNarrowBelowTheIntegerMaximum) {
  // The limit is exclusive: 2147483646 is still INTEGER, while 2147483647, though it would fit,
  // already becomes LARGEINT. An exponent makes the literal a FLOAT even when its value is whole.
  EXPECT_EQ(ParsedValue("2147483646").expression.GetDataType(), atInteger);
  EXPECT_EQ(ParsedValue("2147483647").expression.GetDataType(), atLargeint);
  EXPECT_EQ(ParsedValue("1e3").expression.GetDataType(), atFloat);
}

TEST(ExpressionParserTest, ComparisonsAgainstTextOrNullAreNotStrict) {
  auto strictOf = [](const char* text) {
    ParsedCondition parsed(text);
    // The cast is unchecked, so a text handed to this helper must have a comparison as its root;
    // an AND or a rewritten null test would be read as the wrong type.
    return static_cast<TVSXExprNodeComparison*>(parsed.expression.Root())->StrictNulls();
  };
  EXPECT_TRUE(strictOf("a = 1"));
  EXPECT_TRUE(strictOf("a = b"));
  // Two text literals still compare strictly. The cases below, where a field or function call
  // meets a text, date or NULL constant, do not.
  EXPECT_TRUE(strictOf("'a' = 'b'"));
  EXPECT_FALSE(strictOf("a = 'x'"));
  EXPECT_FALSE(strictOf("a = NULL"));
  EXPECT_FALSE(strictOf("a = DATE '2004-01-01'"));
  EXPECT_FALSE(strictOf("UPPER(a) = 'X'"));
}

// Parameter values are built into the tree while parsing, which is why the text is parsed again
// after each change of p instead of evaluating one tree repeatedly.
TEST(ExpressionParserTest, ANullTextParameterAsksForANullTest) {
  TVSXSQLParams params;
  TVSXSQLParam* p = params.AddParam();
  p->Name = "p";
  // Clear leaves the parameter NULL but typed, and the type matters: a NULL text turns = into IS
  // NULL and <> into IS NOT NULL.
  p->Clear(btString);
  EXPECT_EQ(TreeText(ParsedCondition("City = :p", nullptr, &params).expression.Root()), "IS NULL(City)");
  EXPECT_EQ(TreeText(ParsedCondition("City <> :p", nullptr, &params).expression.Root()), "IS NOT NULL(City)");
  // With an INTEGER type the same NULL stays an ordinary comparison with a NULL constant.
  p->Clear(btInteger);
  EXPECT_EQ(TreeText(ParsedCondition("City = :p", nullptr, &params).expression.Root()), "=(City,NULL)");
  // A logical parameter can be a whole condition on its own and appears in the tree as the
  // constant it holds.
  p->Clear(btLogical);
  p->SetAsBoolean(true);
  EXPECT_EQ(TreeText(ParsedCondition(":p", nullptr, &params).expression.Root()), "TRUE");
  // The type is switched back to text before the value is set. An escape character taken from a
  // parameter blocks the partial rewrite just as a literal one does, so 'x%' stays a LIKE pattern.
  p->Clear(btString);
  p->SetAsString("!");
  EXPECT_EQ(TreeText(ParsedCondition("a LIKE 'x%' ESCAPE :p", nullptr, &params).expression.Root()),
            "LIKE(a,STRING:x%)");
}

TEST(ExpressionParserTest, AFilterWithPartialCompareCutsTheStar) {
  testing::ExpressionTable table({{"NAME", atString, 20}});
  table.Fill({"Jones"});
  TVSXExpression partial;
  // The last argument turns on partial comparison: the star is cut off and the rest is matched as
  // a prefix, so Jo finds Jones.
  partial.ParseFilter(*table.cursor, "NAME = 'Jo*'", false, true);
  EXPECT_EQ(TreeText(partial.Root()), "=~(NAME,STRING:Jo)");
  EXPECT_TRUE(partial.EvaluateAsBoolean());
  TVSXExpression whole;
  // Without that flag the star is an ordinary character, and Jones is not equal to the text Jo*.
  whole.ParseFilter(*table.cursor, "NAME = 'Jo*'", false, false);
  EXPECT_EQ(TreeText(whole.Root()), "=(NAME,STRING:Jo*)");
  EXPECT_FALSE(whole.EvaluateAsBoolean());
  // A filter is one condition; what follows it is ignored.
  TVSXExpression trailing;
  trailing.ParseFilter(*table.cursor, "NAME = 'Jones' garbage; NAME = 'x'", false, false);
  EXPECT_TRUE(trailing.EvaluateAsBoolean());
  TVSXExpression caseless;
  // The third argument makes the comparison ignore case, so JONES equals the stored Jones.
  caseless.ParseFilter(*table.cursor, "NAME = 'JONES'", true, false);
  EXPECT_TRUE(caseless.EvaluateAsBoolean());
}

TEST(ExpressionParserTest, FilterErrors) {
  // The table gets no row, because both errors are raised while the filter is parsed, before a
  // value is read.
  testing::ExpressionTable table({{"NAME", atString, 20}});
  TVSXExpression expression;
  // A filter made of nothing but a comment has no token to parse and is an error; it does not
  // become an empty filter that accepts each row.
  EXPECT_EQ(testutil::NativeErrorOf([&] { expression.ParseFilter(*table.cursor, " -- nothing", false, false); }),
            30119);
  // The expression object that has just failed is used again: a failed ParseFilter does not
  // prevent a later one.
  const testutil::Raised missing =
      testutil::RaisedBy([&] { expression.ParseFilter(*table.cursor, "CITY = 'x'", false, false); });
  EXPECT_EQ(missing.code, 30115);
  EXPECT_NE(missing.message.find("Field 'CITY' not found"), std::string::npos);
}

// The method answers with a bool even for text the lexer cannot read, such as the unclosed string
// below, so callers need no exception handling. One extra token is accepted, two are not, and
// empty text is no expression.
TEST(ExpressionParserTest, TryParseExpressionToleratesOneTrailingToken) {
  TVSXExpression e;
  EXPECT_TRUE(e.TryParseExpression("NOW"));
  EXPECT_TRUE(e.TryParseExpression("1 + 2"));
  EXPECT_TRUE(e.TryParseExpression("NOW x"));
  EXPECT_FALSE(e.TryParseExpression("NOW x y"));
  EXPECT_FALSE(e.TryParseExpression("NOW; 1"));
  EXPECT_FALSE(e.TryParseExpression("'open"));
  EXPECT_FALSE(e.TryParseExpression(""));
}

TEST(ExpressionParserTest, DefaultValuesThatMustBeComputed) {
  // The text is wrapped in a variant because the routine also looks at the value's type: the
  // INTEGER 5 at the end of the test is never taken for an expression.
  auto isComputed = [](const char* text) {
    TVSXVariant value;
    value.SetAsString(text);
    return IsDefaultValueExpression(value);
  };
  // What counts is whether the text must be worked out when the default is applied: NOW and 1 + 2
  // must, while the plain literal 5 can be stored as it is.
  EXPECT_TRUE(isComputed("NOW"));
  EXPECT_TRUE(isComputed("CURRENT_DATE"));
  EXPECT_TRUE(isComputed("1 + 2"));
  EXPECT_FALSE(isComputed("5"));
  EXPECT_FALSE(isComputed("Smith"));  // a field reference
  EXPECT_FALSE(isComputed("1 / 0"));  // cannot be evaluated: stays a constant
  EXPECT_FALSE(isComputed(""));
  TVSXVariant number;
  number.SetAsInteger(5);
  EXPECT_FALSE(IsDefaultValueExpression(number));
}

TEST(ExpressionParserTest, FreeRoutines) {
  // Type names are found regardless of case, and an unknown name gives 0 instead of an error, so a
  // caller has to check for it.
  EXPECT_EQ(AdvancedTypeByName("varchar"), atString);
  EXPECT_EQ(AdvancedTypeByName("nothing"), 0);
  // Names are trimmed and put in upper case. The empty name between two semicolons is kept, but
  // the final semicolon adds none, giving four entries.
  EXPECT_EQ(SplitFieldNameList(" a ;b;;c;"), (std::vector<std::string>{"A", "B", "", "C"}));
  EXPECT_EQ(OperatorText(ekAggCountStar), "COUNT(*)");
  // An operator kind without a text of its own yields a placeholder word, not an empty string or
  // an error.
  EXPECT_EQ(OperatorText(ekIn), "unknown");
}

TEST(ExpressionParserTest, TheGenericStepNamesWhatItFound) {
  TVSXLexer lexer("f ( x )", nullptr);
  // The lexer must stand on a command before the parser is constructed on it; SkipExpecting then
  // moves on from f and looks at the token after it.
  lexer.NextCommand();
  TVSXExpression expression;
  TVSXExpressionParser parser(expression, lexer);
  EXPECT_TRUE(parser.SkipExpecting({tktLeftParenthesis}, true));
  // The second argument chooses how a mismatch is reported: false returns it as a result, true
  // raises an error.
  EXPECT_FALSE(parser.SkipExpecting({tktInt}, false));
  // Restore sets the parser back to a given position, so both calls fail on the same expected
  // token from different places. The two codes differ by what was found there.
  EXPECT_EQ(testutil::NativeErrorOf([&] { parser.Restore(1); parser.SkipExpecting({tktInt}, true); }), 30064);
  EXPECT_EQ(testutil::NativeErrorOf([&] { parser.Restore(3); parser.SkipExpecting({tktInt}, true); }), 30063);
}

// Deep nesting is an error, not a stack overflow.
TEST(ExpressionParserTest, DeepNestingIsRefused) {
  // The parentheses are balanced and the text is valid SQL, so the error can only come from the
  // depth limit.
  const std::string deepValue = std::string(5000, '(') + "1" + std::string(5000, ')');
  EXPECT_EQ(testutil::NativeErrorOf([&] { ParsedValue parsed(deepValue); }), 30508);
  std::string deepCondition;
  // NOT reaches the nesting through the condition rules, which need the limit as much as the value
  // rules do.
  for (int i = 0; i < 3000; ++i) deepCondition += "NOT (";
  deepCondition += "a = 1" + std::string(3000, ')');
  EXPECT_EQ(testutil::NativeErrorOf([&] { ParsedCondition parsed(deepCondition); }), 30508);
  // Signs do not nest: one per factor, so a run of them is no deep tree.
  std::string signs;
  for (int i = 0; i < 3000; ++i) signs += "- ";
  // After one sign the parser needs a value and meets another sign. It gives up without an error
  // and leaves no tree, so Root() is null.
  EXPECT_EQ(ParsedValue(signs + "1").expression.Root(), nullptr);
}

// Long chains stay flat where they can, and a chain that cannot (divisions)
// is bounded like nesting: evaluating and freeing a tree recurse through it.
TEST(ExpressionParserTest, LongChainsDoNotMakeDeepTrees) {
  std::string ors = "ID = 0";
  // The loop adds 19999 terms to the first, making 20000 operands. The parentheses around single
  // comparisons add no level: the depth of 3 is the OR, the comparison and its leaves.
  for (int i = 1; i < 20000; ++i) ors += " OR (ID = " + std::to_string(i) + ")";
  ParsedCondition parsed(ors);
  EXPECT_EQ(parsed.expression.Root()->OperandCount(), 20000);
  EXPECT_EQ(parsed.expression.Root()->Depth(), 3);
  std::string products = "1";
  // A chain of products is one node with its literals below it, hence a depth of 2 however long it
  // gets.
  for (int i = 0; i < 20000; ++i) products += " * 1";
  ParsedValue product(products);
  EXPECT_EQ(product.expression.Root()->Depth(), 2);
  EXPECT_EQ(product.expression.GetResultValue(true)->GetAsInteger(), 1);
  std::string quotients = "1";
  // Each division takes the one before it as its left operand, so 20000 of them would be a tree as
  // deep as the chain is long; it is refused with the same code as deep parentheses.
  for (int i = 0; i < 20000; ++i) quotients += " / 1";
  EXPECT_EQ(testutil::NativeErrorOf([&] { ParsedValue parsed(quotients); }), 30508);
  std::string fewQuotients = "1000";
  // 400 divisions remain under the limit and still evaluate, so the bound does not reach chains of
  // moderate length.
  for (int i = 0; i < 400; ++i) fewQuotients += " / 1";
  EXPECT_EQ(ParsedValue(fewQuotients).expression.GetResultValue(true)->GetAsInteger(), 1000);
}

// Backtracking retries no rule at a token where it failed before: nested
// parentheses around a condition, each of which the value rules first try
// and fail to read, parse in time linear in the nesting.
TEST(ExpressionParserTest, NestedConditionsParseWithinTheBound) {
  // If each level were parsed twice, depth 30 would take 2 to the power of 30, over a billion,
  // attempts. A lost bound therefore shows as a test that does not finish rather than as a wrong
  // tree.
  for (int depth : {1, 10, 30}) {
    // The inner (b + (c)) opens a value, whereas the outer parentheses open a condition. The
    // parser cannot tell them apart at the parenthesis and has to try.
    const std::string text = std::string(depth, '(') + "a = 1 OR (b + (c)) > 2" + std::string(depth, ')');
    ParsedCondition parsed(text);
    EXPECT_EQ(TreeText(parsed.expression.Root()), "OR(=(a,INTEGER:1),>(+(b,c),INTEGER:2))") << depth;
  }
  // Here the 60 parentheses belong to a value, which becomes clear only at the equals sign after
  // the last of them.
  const std::string values = std::string(60, '(') + "1" + std::string(60, ')') + " = 1";
  EXPECT_EQ(TreeText(ParsedCondition(values).expression.Root()), "=(INTEGER:1,INTEGER:1)");
}

// A parse routine is entered with the parser on the function's own word, so it first skips that.
// This one returns its argument without a node around it, so a tree shows x instead of AVG(x) when
// this routine was the one called.
TVSXExprNodePtr ParseFakeLength(TVSXExpressionParser& parser) {
  parser.Skip();
  parser.ExpectAndSkip(tktLeftParenthesis, 1, "(");
  TVSXExprNodePtr argument = parser.ParseStringExpression();
  parser.ExpectAndSkip(tktRightParenthesis, 2, ")");
  return argument;
}

// A function registered at the numeric place is a numeric primary, not a
// string operand: the concatenation ends before it.
TEST(ExpressionParserTest, FunctionsTakeTheirPlace) {
  ParsedValue concat("'a' || LENGTH(x)");
  EXPECT_EQ(TreeText(concat.expression.Root()), "||(STRING:a)");
  TToken token;
  // LENGTH is still the current token: the concatenation did not consume it, and whoever called
  // the parser decides what to make of it.
  concat.lexer.GetCurrentToken(token);
  EXPECT_EQ(token.Text, "LENGTH");
  // At the start of a value the same function is accepted and can take part in arithmetic.
  EXPECT_EQ(TreeText(ParsedValue("LENGTH(x) + 1").expression.Root()), "+(LENGTH(x),INTEGER:1)");
  // An operator with no value after it is an error, not a concatenation of
  // one operand.
  for (const char* text : {"1 +", "'a' ||", "x + FROM", "'a' || 'b' ||"})
    EXPECT_EQ(testutil::NativeErrorOf([&] { ParsedValue parsed(text); }), 30550) << text;
  // The argument of a numeric function may itself be a string function, so the two places combine
  // in this direction.
  EXPECT_EQ(TreeText(ParsedValue("LENGTH(UPPER(x))").expression.Root()), "LENGTH(UPPER(x))");
}

// A routine registered for a word takes effect at once; without one the
// word is reported as unavailable.
TEST(ExpressionParserTest, RegisteredRoutinesCanComeAndGo) {
  // Registrations outlast this test, and other cases in this program parse AVG. The original
  // routine is therefore saved first and put back at the end.
  const std::uint16_t avg = KeywordId("AVG");
  const TVSXFunctionParse aggregate = FindFunctionSyntax(avg, fpPrimary);
  // Without a saved routine nothing could be restored, so the test stops before it changes the
  // registration.
  ASSERT_NE(aggregate, nullptr);
  // Registering nullptr removes the routine. The word itself stays known, so using it reports an
  // unavailable function instead of a missing field.
  RegisterFunctionSyntax(avg, fpPrimary, nullptr);
  EXPECT_EQ(testutil::NativeErrorOf([] { ParsedValue("AVG(x) + 1"); }), 30509);
  // The fake goes in at a different place than the one just emptied, which shows that the parser
  // asks both places for the word.
  RegisterFunctionSyntax(avg, fpNumericFunction, &ParseFakeLength);
  EXPECT_EQ(TreeText(ParsedValue("AVG(x) + 1").expression.Root()), "+(x,INTEGER:1)");
  // The fake's place is cleared as well as the old one refilled; otherwise AVG would stay
  // registered twice. The last check proves that the original tree is back.
  RegisterFunctionSyntax(avg, fpNumericFunction, nullptr);
  RegisterFunctionSyntax(avg, fpPrimary, aggregate);
  EXPECT_EQ(TreeText(ParsedValue("AVG(x) + 1").expression.Root()), "+(AVG(x),INTEGER:1)");
}

}  // namespace
}  // namespace vsx
