#include "engine/sql/parse/sql_params.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "engine/sql/parse/lexer.h"
#include "engine/storage/base/engine_error.h"
#include "platform/exception.h"
#include "tests/engine/sql/parse/lexer_test_util.h"

namespace vsx {
namespace {

constexpr std::uint8_t kInteger = 7;

void SetInteger(TVSXVariant& v, std::int32_t x) {
  std::byte bytes[4];
  for (int i = 0; i < 4; ++i)
    bytes[i] = static_cast<std::byte>((static_cast<std::uint32_t>(x) >> (8 * i)) & 0xFF);
  v.SetData(bytes, 4, kInteger, true);
}

std::int32_t GetInteger(const TVSXVariant& v) {
  std::uint32_t x = 0;
  for (int i = 0; i < 4; ++i) x |= static_cast<std::uint32_t>(v.Data()[i]) << (8 * i);
  return static_cast<std::int32_t>(x);
}

TEST(SqlParamsTest, FindParamIgnoresCaseByAnsiRules) {
  TVSXSQLParams params;
  TVSXSQLParam* first = params.AddParam();
  EXPECT_TRUE(first->IsNull());
  EXPECT_EQ(first->DataType(), 0);
  first->Name = "Amount";
  TVSXSQLParam* second = params.AddParam();
  second->Name = "\xE9t\xE9";  // été in Windows-1252
  TVSXSQLParam* third = params.AddParam();
  third->Name = "AMOUNT";
  EXPECT_EQ(params.Count(), 3);
  EXPECT_EQ(params.FindParam("aMOUNT"), first);
  EXPECT_EQ(params.FindParam("\xC9T\xC9"), second);
  EXPECT_EQ(params.FindParam("missing"), nullptr);
  EXPECT_EQ(params.Items(2), third);
  EXPECT_THROW(params.Items(3), platform::Exception);
  params.Clear();
  EXPECT_EQ(params.Count(), 0);
}

TEST(SqlParamsTest, NamedParameterTakesCopyOfValue) {
  TVSXSQLParams params;
  TVSXSQLParam* p = params.AddParam();
  p->Name = "P";
  SetInteger(*p, 42);
  TVSXLexer lexer("SELECT * FROM t WHERE a = :p OR b = :'P'", &params);
  SetInteger(*p, 7);  // later changes do not reach the tokens
  EXPECT_EQ(testing::Describe(lexer),
            "R179:SELECT@1:1 W:*@1:8 R90:FROM@1:10 W:t@1:15 R224:WHERE@1:17 W:a@1:23 W:=@1:25 P:p@1:27 "
            "R150:OR@1:30 W:b@1:33 W:=@1:35 P:P@1:37");
  const TSQLCommand& command = lexer.Command(0);
  for (int index : {7, 11}) {
    const TToken& token = command.Tokens[static_cast<std::size_t>(index)];
    ASSERT_NE(token.Value, nullptr);
    EXPECT_NE(token.Value, p);
    EXPECT_EQ(token.Value->DataType(), kInteger);
    EXPECT_EQ(GetInteger(*token.Value), 42);
  }
}

TEST(SqlParamsTest, QuestionMarksCountAcrossStatements) {
  TVSXSQLParams params;
  SetInteger(*params.AddParam(), 10);
  params.AddParam();  // stays NULL
  TVSXLexer lexer("SELECT ?; SELECT (?)", &params);
  EXPECT_EQ(testing::Describe(lexer),
            "R179:SELECT@1:1 P:Param1@1:8 | R179:SELECT@1:11 (:(@1:18 P:Param2@1:19 ):)@1:20");
  EXPECT_EQ(GetInteger(*lexer.Command(0).Tokens[1].Value), 10);
  EXPECT_TRUE(lexer.Command(1).Tokens[2].Value->IsNull());
}

TEST(SqlParamsTest, MissingParameters) {
  TVSXSQLParams params;
  params.AddParam()->Name = "a";
  try {
    TVSXLexer lexer("x = :b", &params);
    FAIL();
  } catch (const EVSXException& e) {
    EXPECT_EQ(e.NativeError(), 30358);
  }
  EXPECT_THROW(TVSXLexer("?, ?", &params), platform::Exception);  // the list's index error
}

}  // namespace
}  // namespace vsx
