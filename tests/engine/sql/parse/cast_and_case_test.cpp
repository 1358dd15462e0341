// CAST, CASE and COALESCE: conversions and cuts (wide texts kept whole, as
// the organiser casts its note texts), NULL inputs, the columns they
// describe and the CASTs a result column adds, MIMETOBIN, and every syntax
// error.
#include <gtest/gtest.h>

#include <string>

#include "engine/sql/parse/case_node.h"
#include "engine/sql/parse/cast_node.h"
#include "engine/sql/parse/sql_params.h"
#include "engine/storage/table/record_forms.h"
#include "tests/engine/sql/parse/function_test_row.h"

namespace vsx {
namespace {

using testing::ColumnOf;
using testing::FunctionCase;
using testing::ParsedValue;
using testing::Render;
using testing::Row;
using testing::TreeText;
using testing::ValueOf;

// Tables of SQL texts drive one parametrised test here. Each text is parsed and evaluated against
// a shared test row, then compared as one string that gives type and value, "NULL", "none" when no
// expression is parsed, or "#" and the error code. The separate tests below cover what such a
// string can't show: raw bytes, the type a NULL carries, the described column and the rewritten
// tree. Long texts come in as parameters or through a cursor that supplies its own memo content.
class CastAndCaseCases : public testing::FunctionCases {};
TEST_P(CastAndCaseCases, Evaluate) {
  EXPECT_EQ(ValueOf(GetParam().text), GetParam().expected) << GetParam().text;
}

const FunctionCase kCast[] = {
    {"CAST(12345 AS VARCHAR(3))", "STRING:123"},
    {"CAST(12345 AS VARCHAR)", "STRING:12345"},
    {"CAST(12345, VARCHAR)", "STRING:12345"},
    {"CAST(12345 VARCHAR)", "STRING:12345"},
    {"CAST(S AS CHAR(2))", "CHAR:Sm"},
    {"CAST(S AS VARCHAR(0))", "NULL"},
    {"CAST(S AS VARCHAR(-1))", "NULL"},
    {"CAST(S AS VARCHAR(I - 9))", "STRING:Smi"},
    {"CAST(S AS VARCHAR(N))", "#30016"},
    {"CAST('12' AS INTEGER)", "INTEGER:12"},
    {"CAST('x' AS INTEGER)", "#30051"},
    {"CAST(NULL AS INTEGER)", "NULL"},
    {"CAST(N AS VARCHAR)", "NULL"},
    {"CAST(E AS INTEGER)", "NULL"},
    {"CAST(D AS INTEGER)", "INTEGER:2"},
    {"CAST(I AS FLOAT)", "FLOAT:12"},
    {"CAST(I AS LOGICAL)", "TRUE"},
    {"CAST(I AS LARGEINT) * 1000000000", "LARGEINT:12000000000"},
    {"CAST(DT AS VARCHAR)", "STRING:2/29/2004"},
    {"CAST('2004-02-29' AS DATE)", "DATE:2/29/2004"},
    {"CAST(TS AS DATE)", "DATE:2/29/2004"},
    {"CAST(I AS WIDESTRING)", "WIDESTRING:12"},
    {"CAST(S AS WIDESTRING(2))", "WIDESTRING:Sm"},
    {"CAST(S AS WIDECHAR(10))", "WIDECHAR:Smith"},
    {"CAST(S AS MEMO)", "STRING:Smith"},
    {"CAST(S AS FORMATTEDMEMO)", "STRING:Smith"},
    {"CAST(W AS WIDEMEMO)", "WIDESTRING:Wide"},
    {"CAST(S AS VARCHAR(2)) || '!'", "STRING:Sm!"},
    {"CAST(I AS BLOB)", "#30077"},
    {"CAST(I AS BYTES)", "#30077"},
    {"CAST(I AS GRAPHIC)", "#30077"},
    {"CAST(I AS GUID)", "#30077"},
    {"CAST(I AS NOTATYPE)", "#30077"},
    {"CAST(I AS)", "#30077"},
    {"CAST(I AS VARCHAR(3) 1)", "#30076"},
    {"CAST(I AS VARCHAR 1)", "#30076"},
    {"CAST(I AS VARCHAR(3 4))", "#30465"},
    {"CAST(I AS VARCHAR())", "#30528"},
    // Without '(' or a value it is no CAST, and nothing else either.
    {"CAST I", "none"},
    {"CAST()", "none"},
};
// Every table runs through the same test body, so the first argument has to differ per
// instantiation to keep the test names apart.
INSTANTIATE_TEST_SUITE_P(Cast, CastAndCaseCases, ::testing::ValuesIn(kCast));

// With an operand after CASE, NULL matches WHEN NULL, text matches regardless of case and the
// first match wins. Without an operand, each WHEN is a condition: N > 1 with a NULL N counts as
// not met and goes on to ELSE, but a bare BN raises 30016. No match and no ELSE gives NULL. The
// two forms have separate codes for the same mistake, for example 30472 and 30478 for a missing
// END.
const FunctionCase kCase[] = {
    {"CASE NULL WHEN NULL THEN 1 ELSE 2 END", "INTEGER:1"},
    {"CASE I WHEN 11 THEN 'a' WHEN 12 THEN 'b' ELSE 'c' END", "STRING:b"},
    {"CASE I WHEN 12 THEN 'first' WHEN 12 THEN 'second' END", "STRING:first"},
    {"CASE I WHEN 1 THEN 'a' END", "NULL"},
    {"CASE I WHEN 1 THEN 'a' ELSE NULL END", "NULL"},
    {"CASE S WHEN 'SMITH' THEN 1 ELSE 0 END", "INTEGER:1"},
    {"CASE N WHEN 1 THEN 'one' ELSE 'other' END", "STRING:other"},
    {"CASE N WHEN NULL THEN 'null' END", "STRING:null"},
    {"CASE E WHEN S THEN 1 WHEN NULL THEN 2 END", "INTEGER:2"},
    {"CASE I + 1 WHEN 13 THEN UPPER(S) END", "STRING:SMITH"},
    {"CASE WHEN I > 10 THEN 'big' ELSE 'small' END", "STRING:big"},
    {"CASE WHEN I > 20 THEN 'big' WHEN I > 5 THEN 'mid' END", "STRING:mid"},
    {"CASE WHEN I > 20 THEN 'big' END", "NULL"},
    {"CASE WHEN N > 1 THEN 1 ELSE 2 END", "INTEGER:2"},
    {"CASE WHEN BT THEN 1 END", "INTEGER:1"},
    {"CASE WHEN I = 12 AND S LIKE 'S%' THEN LENGTH(S) END", "INTEGER:5"},
    {"CASE WHEN BN THEN 1 ELSE 2 END", "#30016"},
    {"CASE WHEN I = 12 THEN CASE S WHEN 'Smith' THEN 'nested' END END", "STRING:nested"},
    {"(CASE WHEN BT THEN 2 END) * 3", "INTEGER:6"},
    {"CASE END", "#30467"},
    {"CASE I 1 THEN 2 END", "#30468"},
    {"CASE I WHEN THEN 2 END", "#30469"},
    {"CASE I WHEN 1 2 END", "#30470"},
    {"CASE I WHEN 1 THEN END", "#30469"},
    {"CASE I WHEN 1 THEN 2 ELSE END", "#30471"},
    {"CASE I WHEN 1 THEN 2", "#30472"},
    {"CASE WHEN THEN 1 END", "#30474"},
    {"CASE WHEN I > 1 1 END", "#30475"},
    {"CASE WHEN I > 1 THEN END", "#30476"},
    {"CASE WHEN I > 1 THEN 1 ELSE END", "#30477"},
    {"CASE WHEN I > 1 THEN 1 ELSE 2", "#30478"},
};
INSTANTIATE_TEST_SUITE_P(Case, CastAndCaseCases, ::testing::ValuesIn(kCase));

const FunctionCase kCoalesce[] = {
    {"COALESCE(NULL, NULL)", "NULL"},
    {"COALESCE(N, E, 3)", "INTEGER:3"},
    {"COALESCE(E, S)", "STRING:Smith"},
    {"COALESCE(S, E)", "STRING:Smith"},
    {"COALESCE(I)", "INTEGER:12"},
    {"COALESCE(N)", "NULL"},
    {"COALESCE(N 5)", "INTEGER:5"},
    {"COALESCE(N, I * 2) + 1", "INTEGER:25"},
    {"COALESCE 1", "#20275"},
    {"COALESCE()", "#20276"},
    {"COALESCE(1, AND)", "#30521"},
    {"COALESCE(1, =)", "#30521"},
};
INSTANTIATE_TEST_SUITE_P(Coalesce, CastAndCaseCases, ::testing::ValuesIn(kCoalesce));

// White space inside the base64 text is skipped and padding shortens the result, so 'QUI=' gives
// two characters. Text that yields no bytes gives NULL instead of an error. The argument has to be
// a literal: the field S raises 30480.
const FunctionCase kMimeToBin[] = {
    {"MIMETOBIN('QUJD')", "STRING:ABC"},
    {"MIMETOBIN(' QU\nJD ')", "STRING:ABC"},
    {"MIMETOBIN('QUI=')", "STRING:AB"},
    {"MIMETOBIN('')", "NULL"},
    {"MIMETOBIN('!!')", "NULL"},
    {"MIMETOBIN 'QUJD'", "#30479"},
    {"MIMETOBIN(S)", "#30480"},
    {"MIMETOBIN('QUJD' 1)", "#30481"},
};
INSTANTIATE_TEST_SUITE_P(MimeToBin, CastAndCaseCases, ::testing::ValuesIn(kMimeToBin));

// Zero bytes inside the data must not end the value early, so the size and the raw bytes are
// compared instead of rendered text.
TEST(MimeToBinTest, KeepsEveryByteOfBinaryData) {
  ParsedValue parsed("MIMETOBIN('AAECAA==')");
  const TVSXVariant* value = parsed.expression.GetResultValue(true);
  ASSERT_EQ(value->DataType(), btString);
  // ASSERT rather than EXPECT, because the loop below reads five bytes and must not run on a
  // shorter value.
  ASSERT_EQ(value->Size(), 5);  // 00 01 02 00 and the terminator
  const unsigned char expected[] = {0, 1, 2, 0, 0};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(static_cast<unsigned char>(value->Data()[i]), expected[i]) << i;
  EXPECT_EQ(ColumnOf("MIMETOBIN('AAECAA==')"), "STRING(0)");
}

// The rendered form of a NULL is just "NULL", so the tables above can't tell whether the target
// type survived. This test asks the variant itself.
TEST(CastTest, ANullKeepsTheTargetType) {
  ParsedValue parsed("CAST(NULL AS VARCHAR)");
  const TVSXVariant* value = parsed.expression.GetResultValue(true);
  EXPECT_TRUE(value->IsNull());
  EXPECT_EQ(value->DataType(), btString);
}

// The column text has the form that ColumnOf returns, the type name followed by the size in
// brackets.
struct ColumnCase {
  const char* text;
  const char* column;
};

// Without a length, the size is the widest text the source type can need: 11 for an INTEGER, as in
// "-2147483648", and 5 for a logical, as in "FALSE". A text source keeps its own declared size,
// and an explicit length replaces either. MEMO stays MEMO in the column, although the table above
// shows its value as a STRING.
TEST(CastTest, ResultColumns) {
  const ColumnCase cases[] = {
      {"CAST(I AS VARCHAR)", "STRING(11)"},
      {"CAST(S AS VARCHAR)", "STRING(20)"},
      {"CAST(D AS VARCHAR)", "STRING(26)"},
      {"CAST(DT AS WIDESTRING)", "WIDESTRING(26)"},
      {"CAST(BT AS CHAR)", "CHAR(5)"},
      {"CAST(LG AS VARCHAR)", "STRING(20)"},
      {"CAST(I AS VARCHAR(5))", "STRING(5)"},
      {"CAST(I AS INTEGER)", "INTEGER(0)"},
      {"CAST(S AS MEMO)", "MEMO(0)"},
      {"CAST(12345 AS VARCHAR(3))", "STRING(3)"},
  };
  for (const ColumnCase& c : cases) EXPECT_EQ(ColumnOf(c.text), c.column) << c.text;
}

// Describing the column wraps each result of another type in a CAST to the
// column's type, so the values then have it too.
TEST(CaseTest, DescribingTheColumnCastsTheResults) {
  // Both parsed expressions below read the same row, so the cursor is kept by reference.
  auto& cursor = *Row().table.cursor;
  ParsedValue mixed("CASE WHEN BT THEN 1 ELSE 2.5 END", &cursor);
  // This has to come before the type is asked for. Until then the tree is as parsed and the THEN
  // value is still an INTEGER.
  EXPECT_EQ(Render(mixed.expression.GetResultValue(true)), "INTEGER:1");
  // Asking for the type is what rewrites the tree: INTEGER and FLOAT results meet in FLOAT.
  EXPECT_EQ(mixed.expression.GetDataType(), atFloat);
  EXPECT_EQ(mixed.expression.GetSize(), 0);
  // Only the INTEGER result is wrapped. The condition isn't a result, and 2.5 already has the
  // column's type.
  EXPECT_EQ(TreeText(mixed.expression.Root()), "CASE(BT,CAST(INTEGER:1),FLOAT:2.5)");
  EXPECT_EQ(Render(mixed.expression.GetResultValue(true)), "FLOAT:1");

  ParsedValue texts("COALESCE(E, I, S)", &cursor);
  EXPECT_EQ(ColumnOf("COALESCE(E, I, S)"), "STRING(20)");
  EXPECT_EQ(texts.expression.GetSize(), 20);
  EXPECT_EQ(Render(texts.expression.GetResultValue(true)), "STRING:12");
  // Asked again, nothing more is wrapped.
  EXPECT_EQ(texts.expression.GetSize(), 20);
  // One CAST around I, not two, shows that a second request for the size leaves the tree alone.
  EXPECT_EQ(TreeText(texts.expression.Root()), "COALESCE(E,CAST(I),S)");

  EXPECT_EQ(ColumnOf("CASE WHEN BT THEN W ELSE S END"), "WIDESTRING(20)");
  EXPECT_EQ(ColumnOf("CASE I WHEN 1 THEN 'a' ELSE 'abc' END"), "STRING(3)");
  EXPECT_EQ(ColumnOf("CASE S WHEN 'x' THEN I END"), "INTEGER(0)");
  EXPECT_EQ(ColumnOf("COALESCE(CAST(I AS INTEGER), 2.5)"), "FLOAT(0)");
}

// The organiser lists deleted notes with CAST(Content, WideString) over a
// formatted-memo column: the whole text comes back, letters beyond 8-bit
// text included, with no 4096-character cut.
TEST(CastTest, WideTargetsKeepEveryCharacter) {
  TVSXSQLParams params;
  // 6000 characters is past the 4096 limit of 8-bit targets. The first and last characters lie
  // outside 8-bit text, so a cut or a narrowing would show at one end or the other.
  std::u16string longWide(6000, u'a');
  longWide[0] = u'\u03A9';
  longWide[5999] = u'\u20AC';
  TVSXSQLParam* wide = params.AddParam();
  wide->Name = "w";
  wide->SetAsWideString(longWide);
  TVSXSQLParam* ansi = params.AddParam();
  ansi->Name = "a";
  ansi->SetAsString(std::string(5000, 'b'));

  // The expression reads only parameters, so no cursor is needed.
  ParsedValue whole("CAST(:w AS WIDESTRING)", nullptr, &params);
  EXPECT_EQ(whole.expression.GetResultValue(true)->GetAsWideString(), longWide);
  ParsedValue widened("CAST(:a, WideString)", nullptr, &params);
  EXPECT_EQ(widened.expression.GetResultValue(true)->GetAsWideString(), std::u16string(5000, u'b'));
  // An explicit length still cuts a wide target: 3 keeps the first letter and two of the "a"s.
  ParsedValue cut("CAST(:w AS WIDESTRING(3))", nullptr, &params);
  EXPECT_EQ(cut.expression.GetResultValue(true)->GetAsWideString(), std::u16string(u"\u03A9aa"));
  // 8-bit targets keep 4096 characters without a length.
  ParsedValue narrow("CAST(:a AS VARCHAR)", nullptr, &params);
  EXPECT_EQ(narrow.expression.GetResultValue(true)->GetAsString().size(), 4096u);
}

// Lengths count UTF-16 units. The text has four: x, the two halves of the emoji, and y. A cut at 2
// would leave half a pair, so only "x" remains; a cut at 3 takes the pair whole.
TEST(CastTest, AWideCutNeverSplitsASurrogatePair) {
  TVSXSQLParams params;
  TVSXSQLParam* emoji = params.AddParam();
  emoji->Name = "e";
  emoji->SetAsWideString(u"x\U0001F600y");
  ParsedValue one("CAST(:e AS WIDESTRING(2))", nullptr, &params);
  EXPECT_EQ(one.expression.GetResultValue(true)->GetAsWideString(), u"x");
  ParsedValue pair("CAST(:e AS WIDESTRING(3))", nullptr, &params);
  EXPECT_EQ(pair.expression.GetResultValue(true)->GetAsWideString(), u"x\U0001F600");
}

// A formatted-memo field read through its cursor, as the note list reads it.
class NoteCursor : public contract::ContractCursor {
 public:
  using ContractCursor::ContractCursor;
  // The field number and the record buffer are ignored: whatever is asked for, the whole of
  // content comes back.
  void ReadBLOBValue(std::int32_t, std::byte*, std::string& value) override { value = content; }
  std::string content;
};

TEST(CastTest, AFormattedMemoCastToWideStringComesBackWhole) {
  fakes::FakeTableKind kind;
  // The table has to exist in the session before a cursor can open it by name.
  testing::CreateTestTable(kind, "TNote", {{"Content", atFormattedMemo, 0}});
  NoteCursor cursor(static_cast<contract::ContractSession&>(kind.Session()), "TNote");
  cursor.Open();
  std::byte* row = cursor.AllocRecordBuffer();
  cursor.InitRecord(row, false);
  // The memo text never enters the record, so the field is marked as not NULL by hand.
  SetFieldNull(0, row, false);
  cursor.CurrentRecord = row;
  // The text is 7 + 9000 + 2 = 9009 characters long, well past the 4096 at which an 8-bit target
  // is cut.
  cursor.content = "{\\rtf1 " + std::string(9000, 'n') + "\xE9}";  // ends in e-acute
  ParsedValue parsed("CAST(Content, WideString)", &cursor);
  const std::u16string text = parsed.expression.GetResultValue(true)->GetAsWideString();
  // Each 8-bit character becomes one UTF-16 unit, so the two sizes must be equal.
  EXPECT_EQ(text.size(), cursor.content.size());
  EXPECT_EQ(text.substr(text.size() - 2), u"\u00E9}");
  EXPECT_EQ(parsed.expression.GetDataType(), atWideString);
  // The buffer came from this cursor's AllocRecordBuffer and goes back to the same cursor, after
  // the last evaluation that reads it.
  cursor.FreeRecordBuffer(row);
}

}  // namespace
}  // namespace vsx
