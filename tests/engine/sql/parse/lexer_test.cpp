#include "engine/sql/parse/lexer.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/storage/base/engine_error.h"
#include "tests/engine/sql/parse/lexer_test_util.h"

namespace vsx {
namespace {

using testing::Lex;

struct LexCase {
  const char* name;
  const char* text;
  const char* expected;
};

class LexerSplitTest : public ::testing::TestWithParam<LexCase> {};

TEST_P(LexerSplitTest, GivesStatementsAndTokens) {
  const LexCase& c = GetParam();
  EXPECT_EQ(Lex(c.text), c.expected) << c.text;
}

const LexCase kSplitCases[] = {
    {"EmptyStatementsAreDropped", "SELECT 1;;SELECT 2;",
     "R179:SELECT@1:1 I:1@1:8 | R179:SELECT@1:11 I:2@1:18"},
    {"EmptyText", "", ""},
    {"BlankText", " \t\r\n ", ""},
    {"LineCommentOnly", "-- nothing here", ""},
    {"BlockCommentOnly", "/* a ; b */ ; ;", ""},
    {"UnclosedBlockCommentSwallowsRest", "SELECT a /* b; c", "R179:SELECT@1:1 W:a@1:8"},
    {"CommentsEndTokens", "a--x\nb/*y*/c", "W:a@1:1 W:b@2:1 W:c@2:7"},
    {"DoubledSingleQuote", "'It''s'", "Q:It's@1:1"},
    {"DoubledDoubleQuote", "\"say \"\"hi\"\"\"", "Q:say \"hi\"@1:1"},
    {"DoubleQuotedIsLiteral", "\"SELECT\"", "Q:SELECT@1:1"},
    {"DoubledClosingBracket", "[a]]b]", "B:a]b@1:1"},
    {"SemicolonInsideLiteral", "'a;b';c", "Q:a;b@1:1 | W:c@1:7"},
    {"QuoteInsideWordIsOrdinary", "abc'd x", "W:abc'd@1:1 W:x@1:7"},
    {"ExponentWithSign", "1e-5 1.5E+3", "F:1e-5@1:1 F:1.5E+3@1:6"},
    {"MinusBetweenNumbers", "1-2", "I:1@1:1 W:-@1:2 I:2@1:3"},
    {"LeadingDotNumber", ".5", "F:.5@1:1"},
    {"QualifiedName", "t.a", "W:t@1:1 .:.@1:2 W:a@1:3"},
    {"TwoCharacterOperators", "a<>b a<=b a||b c>=d",
     "W:a@1:1 W:<>@1:2 W:b@1:4 W:a@1:6 W:<=@1:7 W:b@1:9 "
     "W:a@1:11 W:||@1:12 W:b@1:14 W:c@1:16 W:>=@1:17 W:d@1:19"},
    {"SingleCharacterOperatorsEndAtOnce", "a<b c>d e|f",
     "W:a@1:1 W:<@1:2 W:b@1:3 W:c@1:5 W:>@1:6 W:d@1:7 "
     "W:e@1:9 W:|@1:10 W:f@1:11"},
    {"BangIsAWordCharacter", "a!=b", "W:a!@1:1 W:=@1:3 W:b@1:4"},
    {"WordsBreakAtPlusAndMinus", "a+b-c", "W:a@1:1 W:+@1:2 W:b@1:3 W:-@1:4 W:c@1:5"},
    {"KeywordsIgnoreCase", "select SELECT Select", "R179:select@1:1 R179:SELECT@1:8 R179:Select@1:15"},
    {"BracketedKeywordHasNoId", "[select]", "B:select@1:1"},
    {"BackQuotedKeywordIsAnyReservedWord", "`select`", "R292:select@1:1"},
    {"BackQuotedBackslash", "`a\\\\b` `c\\`d`", "W:a\\b@1:1 W:c@1:8 W:d`@1:12"},
    {"AbsoluteIsAnOrdinaryWord", "ABSOLUTE absolute", "W:ABSOLUTE@1:1 W:absolute@1:10"},
    {"LastKeyword", "rndup HALFEVEN", "R291:rndup@1:1 R283:HALFEVEN@1:7"},
    {"Punctuation", "f(a,b)", "W:f@1:1 (:(@1:2 W:a@1:3 ,:,@1:4 W:b@1:5 ):)@1:6"},
    {"CloseBeforeOpenPassesAsNetCount", ") (", "):)@1:1 (:(@1:3"},
    {"CarriageReturnMovesNothing", "a\r\n  b\rc", "W:a@1:1 W:b@2:3 W:c@2:4"},
    {"LineFeedsInsideLiteralCountLines", "'x\ny' z", "Q:x\ny@1:1 W:z@2:4"},
    {"StarAndSlash", "a*b/c", "W:a@1:1 W:*@1:2 W:b@1:3 W:/@1:4 W:c@1:5"},
    {"DotAfterNumberIsPartOfIt", "1.2.3", "F:1.2.3@1:1"},
    {"DotThenWord", "..a", ".:.@1:1 .:.@1:2 W:a@1:3"},
};

INSTANTIATE_TEST_SUITE_P(Table, LexerSplitTest, ::testing::ValuesIn(kSplitCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LexerSplitTest, ScriptOfSeveralStatements) {
  const char* script =
      "-- create the table\n"
      "CREATE TABLE [My Table] (\n"
      "  id INTEGER, /* key */ name VARCHAR(20)\n"
      ");\n"
      "INSERT INTO [My Table] VALUES (1, 'O''Neil');\n"
      "\n"
      "SELECT \"x;y\", name FROM [My Table] WHERE id >= 1.5e1";
  EXPECT_EQ(Lex(script),
            "R45:CREATE@2:1 R194:TABLE@2:8 B:My Table@2:14 (:(@2:25 W:id@3:3 R110:INTEGER@3:6 ,:,@3:13 "
            "W:name@3:25 R219:VARCHAR@3:30 (:(@3:37 I:20@3:38 ):)@3:40 ):)@4:1"
            " | R108:INSERT@5:1 R113:INTO@5:8 B:My Table@5:13 R218:VALUES@5:24 (:(@5:31 I:1@5:32 ,:,@5:33 "
            "Q:O'Neil@5:35 ):)@5:44"
            " | R179:SELECT@7:1 Q:x;y@7:8 ,:,@7:13 W:name@7:15 R90:FROM@7:20 B:My Table@7:25 R224:WHERE@7:36 "
            "W:id@7:42 W:>=@7:45 F:1.5e1@7:48");
}

struct LexErrorCase {
  const char* name;
  const char* text;
  int code;
  const char* message;
};

class LexerErrorTest : public ::testing::TestWithParam<LexErrorCase> {};

TEST_P(LexerErrorTest, RaisesWithPosition) {
  const LexErrorCase& c = GetParam();
  try {
    TVSXLexer lexer(c.text, nullptr);
    FAIL() << "no error for " << c.text;
  } catch (const EVSXException& e) {
    EXPECT_EQ(e.NativeError(), c.code);
    EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
  }
}

const LexErrorCase kErrorCases[] = {
    {"LetterInNumber", "12abc", 30062, "Invalid numeric symbol 'a' at line 1, column 3"},
    {"QuoteInNumber", "x\n 1'a'", 30062, "Invalid numeric symbol ''' at line 2, column 3"},
    {"MissingClose", "SELECT ((1)", 30059, "Missing symbol ')' at line 1, column 9"},
    {"MissingCloseInSecondStatement", "a;\nf((b)", 30059, "Missing symbol ')' at line 2, column 3"},
    {"UnexpectedClose", "f(a))", 30060, "Unexpected symbol ')' found at line 1, column 5"},
    {"UnterminatedAtStart", "'abc", 30061, "Unterminated string at line 1, column 1"},
    {"UnterminatedBracket", "a\n  [b", 30061, "Unterminated string at line 2, column 3"},
    {"UnterminatedBackQuoteEndingInBackslash", "`a\\", 30061, "Unterminated string at line 1, column 1"},
    {"DepthBeforeUnterminated", "('a", 30059, "Missing symbol ')' at line 1, column 1"},
    {"NamedParameterWithoutList", "a = :p", 30358, "Value for parameter 'p' not found"},
    {"QuestionMarkWithoutList", "a = ?", 30358, "Value for parameter 'Param1' not found"},
};

INSTANTIATE_TEST_SUITE_P(Table, LexerErrorTest, ::testing::ValuesIn(kErrorCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LexerNavigationTest, WalksStatementsAndPositions) {
  TVSXLexer lexer("a b c; d", nullptr);
  ASSERT_EQ(lexer.CommandCount(), 2);
  EXPECT_EQ(lexer.CurrentCommand(), -1);
  TToken token;
  EXPECT_FALSE(lexer.GetCurrentToken(token));  // before the first NextCommand
  ASSERT_TRUE(lexer.NextCommand());
  ASSERT_TRUE(lexer.GetCurrentToken(token));
  EXPECT_EQ(token.Text, "a");
  ASSERT_TRUE(lexer.PeekNextToken(token));
  EXPECT_EQ(token.Text, "b");
  EXPECT_EQ(lexer.GetPosition(), 0);
  ASSERT_TRUE(lexer.NextToken(token));
  ASSERT_TRUE(lexer.NextToken(token));
  EXPECT_EQ(token.Text, "c");
  EXPECT_FALSE(lexer.PeekNextToken(token));
  EXPECT_FALSE(lexer.NextToken(token));
  EXPECT_EQ(token.Kind, tktNone);
  EXPECT_EQ(token.Text, "");
  EXPECT_EQ(lexer.GetPosition(), 3);
  EXPECT_FALSE(lexer.NextToken(token));
  EXPECT_EQ(lexer.GetPosition(), 4);  // the position still moves on
  ASSERT_TRUE(lexer.GoToPosition(1, token));
  EXPECT_EQ(token.Text, "b");
  EXPECT_FALSE(lexer.SetPosition(3));
  EXPECT_FALSE(lexer.SetPosition(-1));
  EXPECT_FALSE(lexer.GetCurrentToken(token));
  EXPECT_TRUE(lexer.SetPosition(2));
  ASSERT_TRUE(lexer.NextCommand());
  ASSERT_TRUE(lexer.GetCurrentToken(token));
  EXPECT_EQ(token.Text, "d");
  EXPECT_FALSE(lexer.NextCommand());
  EXPECT_FALSE(lexer.GetCurrentToken(token));
}

TEST(LexerNavigationTest, BuildsStatementsInCode) {
  TVSXLexer lexer("", nullptr);
  EXPECT_EQ(lexer.CommandCount(), 0);
  lexer.AddCommand();
  TToken word;
  word.Kind = tktString;
  word.Text = "x";
  lexer.AddToken(word);
  word.Text = "y";
  lexer.AddToken(word);
  EXPECT_EQ(lexer.CommandCount(), 1);
  EXPECT_EQ(lexer.GetPosition(), 1);
  TToken token;
  ASSERT_TRUE(lexer.GetCurrentToken(token));
  EXPECT_EQ(token.Text, "y");
}

}  // namespace
}  // namespace vsx

namespace vsx {
namespace {

TEST(LexerSplitTest, ScriptWithParameters) {
  TVSXSQLParams params;
  TVSXSQLParam* id = params.AddParam();
  id->Name = "id";
  id->SetAsInteger(7);
  params.AddParam()->SetAsString("first ?");
  const char* script =
      "UPDATE [Notes] SET Text = 'don''t' -- a comment with ? and :x\n"
      "WHERE ID = :ID AND Title = ?;\n"
      "/* ; ? */ DELETE FROM \"Notes\" WHERE Tag = ?";
  TVSXLexer lexer(script, &params);
  EXPECT_EQ(
      testing::Describe(lexer),
      "R212:UPDATE@1:1 B:Notes@1:8 R182:SET@1:16 W:Text@1:20 W:=@1:25 Q:don't@1:27"
      " R224:WHERE@2:1 W:ID@2:7 W:=@2:10 P:ID@2:12 R6:AND@2:16 W:Title@2:20 W:=@2:26 P:Param1@2:28"
      " | R62:DELETE@3:11 R90:FROM@3:18 Q:Notes@3:23 R224:WHERE@3:31 W:Tag@3:37 W:=@3:41 P:Param2@3:43");
  EXPECT_EQ(lexer.Command(0).Tokens[9].Value->GetAsInteger(), 7);
  // '?' marks take list items by their own count from 0, whatever names took.
  EXPECT_EQ(lexer.Command(0).Tokens[13].Value->GetAsInteger(), 7);
  EXPECT_EQ(lexer.Command(1).Tokens[6].Value->GetAsString(), "first ?");
}

// A prepared statement run again keeps its tokens and takes the parameters'
// new values; a parameter gone from the list fails as at the first run.
TEST(LexerSplitTest, RebindTakesTheParametersAgainAndStartsOver) {
  TVSXSQLParams params;
  params.AddParam()->SetAsString("first");
  TVSXSQLParam* id = params.AddParam();
  id->Name = "id";
  id->SetAsInteger(7);
  TVSXLexer lexer("SELECT * FROM T WHERE Name = ? AND ID = :ID; DELETE FROM T", &params);
  ASSERT_TRUE(lexer.NextCommand());
  ASSERT_TRUE(lexer.NextCommand());
  params.Items(0)->SetAsString("second");
  id->SetAsInteger(8);
  lexer.Rebind(&params);
  EXPECT_EQ(lexer.CurrentCommand(), -1);
  ASSERT_TRUE(lexer.NextCommand());
  EXPECT_EQ(lexer.GetPosition(), 0);
  EXPECT_EQ(lexer.Command(0).Tokens[7].Value->GetAsString(), "second");
  EXPECT_EQ(lexer.Command(0).Tokens[11].Value->GetAsInteger(), 8);

  TVSXSQLParams renamed;
  TVSXSQLParam* other = renamed.AddParam();
  other->Name = "other";
  other->SetAsInteger(1);
  renamed.AddParam()->SetAsInteger(2);
  try {
    lexer.Rebind(&renamed);
    FAIL() << "a missing parameter was not reported";
  } catch (const EVSXException& e) {
    EXPECT_EQ(e.NativeError(), 30358);
  }
}

}  // namespace
}  // namespace vsx
