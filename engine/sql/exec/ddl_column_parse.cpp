// Column lists of CREATE TABLE and ALTER TABLE: columns with their types
// and attributes, and index clauses.
#include <charconv>
#include <limits>

#include "engine/sql/exec/ddl_table_statement.h"
#include "engine/sql/exec/statement_context.h"
#include "engine/sql/parse/expression.h"
#include "engine/storage/base/compression.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"
#include "platform/collation.h"

namespace vsx {

namespace {

constexpr std::string_view kUnexpectedEnd = "Unexpected end of SQL command found at line %d, column %d";
constexpr std::string_view kIntegerExpected = "Integer expected, but '%s' found at line %d, column %d";
constexpr std::string_view kListSeparatorExpected =
    "')' or ',' symbol expected, but '%s' found at line %d, column %d";
// Token kinds that can be a name or an attribute word. Reserved words are among them, so a keyword
// can serve as a column or index name where the parser doesn't give it a meaning first.
constexpr TVSXTokenKinds kEntryKinds{tktString, tktQuotedString, tktBracketedString, tktReservedWord};

// The end of the statement has no token to point at, so the error gives the position of the last
// token read before it.
[[noreturn]] void RaiseEndAfter(int code, const TToken& before) {
  throw EVSXException::CreateFmt(code, kUnexpectedEnd, {before.Line, before.Column});
}

// The AUTOINC type a type name chooses inside AUTOINC( ... ), 0 for none.
std::uint8_t AutoincStorageOf(std::uint8_t advancedType) noexcept {
  switch (advancedType) {
    case atShortint:
      return atAutoincShortint;
    case atSmallint:
      return atAutoincSmallint;
    case atInteger:
      return atAutoinc;
    case atLargeint:
      return atAutoincLargeint;
    case atByte:
      return atAutoincByte;
    case atWord:
      return atAutoincWord;
    case atCardinal:
      return atAutoincCardinal;
    // A name that is already an AUTOINC type stands for itself. The remaining types give 0, which
    // ParseAutoincOptions reports as 30295.
    default:
      return IsAutoincAdvancedType(advancedType) ? advancedType : 0;
  }
}

// Compares in upper case only; ParseDefault converts the word before it asks.
bool IsDefaultKeyword(const std::string& upper) {
  return upper == "NOW" || upper == "CURRENT_TIMESTAMP" || upper == "CURRENT_TIME" ||
         upper == "CURRENT_DATE" || upper == "SYSDATE";
}

// A quoted default stays text in double quotes, so that it is never read
// as an expression of its own; inner double quotes are doubled.
std::string QuotedDefaultText(const std::string& text) {
  // The text say "hi" becomes "say ""hi""".
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

// False means the token is no option and column is unchanged, which tells ParseIndexColumns that
// the options of this column are over. A later option overrides an earlier one of its pair: ASC
// DESC ends as descending.
bool ApplyIndexColumnOption(const TToken& token, TVSXIndexField& column) noexcept {
  if (TokenIsKeyword(token, KeywordId("ASC")))
    column.Descending = false;
  else if (TokenIsKeyword(token, KeywordId("DESC")))
    column.Descending = true;
  else if (TokenIsKeyword(token, KeywordId("CASE")))
    column.CaseInsensitive = false;
  else if (TokenIsKeyword(token, KeywordId("NOCASE")))
    column.CaseInsensitive = true;
  else
    return false;
  return true;
}

// Enters on the option's keyword and returns on the number, so the caller reads on from there. The
// minus sign comes as a token of its own and is put back before the digits are converted.
std::int64_t TVSXDDLTableManipulation::ParseOptionInteger(int endCode) {
  const TToken option = m_token;
  if (!NextToken()) RaiseEndAfter(endCode, option);
  bool negative = false;
  if (IsKind(tktString) && m_token.Text == "-") {
    negative = true;
    const TToken sign = m_token;
    if (!NextToken()) RaiseEndAfter(endCode, sign);
  }
  if (!IsKind(tktInt)) RaiseAtToken(30292, kIntegerExpected);
  std::int64_t value = 0;
  // The sign is converted together with the digits because the smallest value has no positive
  // partner: -9223372036854775808 fits in 64 bits, 9223372036854775808 doesn't. A number out of
  // range gives 30291, a token that is no integer 30292.
  const std::string digits = (negative ? "-" : "") + m_token.Text;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size()) RaiseAtToken(30291, kIntegerExpected);
  return value;
}

// Returns the bound as text, with a separate minus sign joined to it. The kind of token isn't
// checked here; ParseColumn converts the text to a 64-bit integer.
std::string TVSXDDLTableManipulation::ParseBoundText(int endCode) {
  const TToken option = m_token;
  if (!NextToken()) RaiseEndAfter(endCode, option);
  if (IsKind(tktString) && m_token.Text == "-") {
    if (!NextToken()) RaiseEndAfter(endCode, option);
    return "-" + m_token.Text;
  }
  return m_token.Text;
}

// Enters on the opening '(' and returns on the ')' that closes the list. In (a INTEGER, PRIMARY
// KEY (a)), ParseColumn stops on the comma, ParsePrimaryKeyClause stops on the inner ')', and the
// read after it finds the outer one.
void TVSXDDLTableManipulation::ParseColumnList() {
  if (!IsKind(tktLeftParenthesis)) RaiseExpected(30226, "(");
  for (;;) {
    ExpectNextToken(kEntryKinds, 30227, "Field name expected, but '%s' found at line %d, column %d");
    if (IsKeyword(KeywordId("PRIMARY"))) {
      ParsePrimaryKeyClause();
    } else if (IsKeyword(KeywordId("UNIQUE")) || IsKeyword(KeywordId("INDEX"))) {
      ParseIndexClause(IsKeyword(KeywordId("UNIQUE")));
    } else {
      auto def = std::make_unique<TSQLFieldDef>();
      ParseColumn(*def);
      ColumnDefs.push_back(std::move(def));
      // A column leaves the statement on its ',' or ')'.
      if (IsKind(tktRightParenthesis)) return;
      continue;
    }
    // An index clause leaves the statement on the ')' of its columns.
    ExpectNextToken({tktComma, tktRightParenthesis}, 30229, kListSeparatorExpected);
    if (IsKind(tktRightParenthesis)) return;
  }
}

// KEY and the index name are both optional: PRIMARY (a), PRIMARY KEY (a) and PRIMARY KEY pk (a)
// all reach ParseIndexColumns standing on the '('.
void TVSXDDLTableManipulation::ParsePrimaryKeyClause() {
  TSQLIndexDef clause;
  clause.Primary = true;
  ExpectNextToken({}, 0, "");
  if (IsKeyword(KeywordId("KEY"))) ExpectNextToken({}, 0, "");
  if (!IsKind(tktLeftParenthesis)) {
    if (!kEntryKinds.Contains(m_token.Kind))
      RaiseAtToken(30269, "index name expected, but '%s' found at line %d, column %d");
    clause.Name = m_token.Text;
    ExpectNextToken({}, 0, "");
    if (!IsKind(tktLeftParenthesis)) RaiseExpected(30226, "(");
  }
  ParseIndexColumns(clause.Columns);
  IndexClauses.push_back(std::move(clause));
}

// Enters on UNIQUE or INDEX. After UNIQUE the word INDEX is required, so at the start of a list
// entry UNIQUE (a) is refused, though UNIQUE alone is accepted as an attribute after a column's
// type.
void TVSXDDLTableManipulation::ParseIndexClause(bool unique) {
  TSQLIndexDef clause;
  clause.Unique = unique;
  if (unique) {
    ExpectNextToken({tktReservedWord}, 30267,
                    "'INDEX' keyword expected, but '%s' found at line %d, column %d");
    if (!IsKeyword(KeywordId("INDEX")))
      RaiseAtToken(30268, "'INDEX' keyword expected, but '%s' found at line %d, column %d");
  }
  ExpectNextToken({tktLeftParenthesis, tktString, tktQuotedString, tktBracketedString, tktReservedWord},
                  30269, "index name expected, but '%s' found at line %d, column %d");
  if (!IsKind(tktLeftParenthesis)) {
    clause.Name = m_token.Text;
    ExpectNextToken({}, 0, "");
    if (!IsKind(tktLeftParenthesis)) RaiseExpected(30226, "(");
  }
  ParseIndexColumns(clause.Columns);
  IndexClauses.push_back(std::move(clause));
}

// Enters on the '(' and returns on the matching ')', which ParseColumnList relies on to look for
// the next separator. At least one column is needed, since () fails on the ')' with 30274.
void TVSXDDLTableManipulation::ParseIndexColumns(std::vector<TVSXIndexField>& columns) {
  for (;;) {
    const TToken before = m_token;
    if (!NextToken()) RaiseEndAfter(30333, before);
    if (!kEntryKinds.Contains(m_token.Kind))
      RaiseAtToken(30274, "Field name expected, but '%s' found at line %d, column %d");
    TVSXIndexField& column = columns.emplace_back();
    column.Name = m_token.Text;
    // Reads options until a token is none. For a DESC NOCASE, b the first column becomes
    // descending and case-insensitive, and the comma that stopped this loop is checked below.
    for (;;) {
      const TToken last = m_token;
      if (!NextToken()) RaiseEndAfter(30333, last);
      if (!ApplyIndexColumnOption(m_token, column)) break;
    }
    if (IsKind(tktRightParenthesis)) return;
    if (!IsKind(tktComma)) RaiseAtToken(30229, kListSeparatorExpected);
  }
}

// Enters on the column name or on IF and returns on the ',' or ')' after the last attribute,
// without reading past it. Attributes may come in any order; where one sets the same field again,
// as NULL after NOT NULL, the later one counts.
void TVSXDDLTableManipulation::ParseColumn(TSQLFieldDef& def) {
  if (IsKeyword(KeywordId("IF"))) {
    ExpectNextToken({}, 0, "");
    if (!IsKeyword(KeywordId("NOT"))) RaiseExpected(30488, "NOT");
    ExpectNextToken({}, 0, "");
    if (!IsKeyword(KeywordId("EXISTS"))) RaiseExpected(30489, "EXISTS");
    ExpectNextToken(kEntryKinds, 30227, "Field name expected, but '%s' found at line %d, column %d");
    def.IfNotExists = true;
  }
  def.Name = m_token.Text;
  ExpectNextToken({tktString, tktBracketedString, tktReservedWord}, 30228,
                  "Field type expected, but '%s' found at line %d, column %d");
  ParseColumnType(def);

  bool read = false;  // the token after the last attribute is already read
  bool valueDefault = false;
  for (;;) {
    // The type parser stops on its own last token, such as the ')' of VARCHAR(20), so the first
    // pass has to read on; otherwise that ')' would end the column list. Only a DEFAULT expression
    // leaves the next token already read.
    if (!read) ExpectNextToken({}, 0, "");
    read = false;
    if (IsKind(tktComma) || IsKind(tktRightParenthesis)) return;
    // Stops numbers and symbols, as in a INTEGER 5, with 30229, while words the chain below
    // doesn't know go through.
    if (!kEntryKinds.Contains(m_token.Kind)) RaiseAtToken(30229, kListSeparatorExpected);
    if (IsKeyword(KeywordId("NOT"))) {
      const TToken notToken = m_token;
      if (!NextToken() || !IsKind(tktReservedWord)) RaiseEndAfter(30237, notToken);
      if (!IsKeyword(KeywordId("NULL")))
        RaiseAtToken(2011, "'NULL' expected (for NOT NULL), but '%s' found at line %d, column %d");
      def.NotNull = true;
    } else if (IsKeyword(KeywordId("NULL"))) {
      def.NotNull = false;
    } else if (IsKeyword(KeywordId("BLOBBLOCKSIZE"))) {
      def.BLOBBlockSize = static_cast<std::int32_t>(ParseOptionInteger(30237));
    } else if (IsKeyword(KeywordId("BLOBCOMPRESSIONMODE"))) {
      def.CompressionMode = static_cast<std::uint8_t>(ParseOptionInteger(30237));
    } else if (IsKeyword(KeywordId("BLOBCOMPRESSIONALGORITHM"))) {
      ExpectNextToken({}, 0, "");
      def.CompressionAlgorithm = CompressionAlgorithmByName(m_token.Text);
    } else if (IsKeyword(KeywordId("DEFAULT"))) {
      read = ParseDefault(def, valueDefault);
    } else if (IsKeyword(KeywordId("MINVALUE")) || IsKeyword(KeywordId("MAXVALUE"))) {
      const bool minimum = IsKeyword(KeywordId("MINVALUE"));
      TVSXVariant& bound = minimum ? def.MinValue : def.MaxValue;
      bound.SetAsString(ParseBoundText(30300));
      bound.ConvertTo(btLargeint);
      (minimum ? def.MinValueGiven : def.MaxValueGiven) = true;
    } else if (IsKeyword(KeywordId("NOMINVALUE")) || IsKeyword(KeywordId("NOMAXVALUE"))) {
      const bool minimum = IsKeyword(KeywordId("NOMINVALUE"));
      TVSXVariant& bound = minimum ? def.MinValue : def.MaxValue;
      // Stored as an empty bound that counts as given, which keeps NOMINVALUE and NOMAXVALUE apart
      // from a column that says nothing about bounds.
      bound.Clear(btLargeint);
      (minimum ? def.MinValueGiven : def.MaxValueGiven) = true;
    } else if (IsKeyword(KeywordId("PRIMARY")) || IsKeyword(KeywordId("UNIQUE"))) {
      const bool primary = IsKeyword(KeywordId("PRIMARY"));
      // The attribute becomes an unnamed one-column clause in the same list that PRIMARY KEY (a)
      // and INDEX entries fill, so later steps meet a single form.
      TSQLIndexDef& clause = IndexClauses.emplace_back();
      clause.Primary = primary;
      clause.Unique = !primary;
      clause.Columns.push_back(TVSXIndexField{def.Name, false, false});
      TToken next;
      // KEY may be missing, so it is peeked at first. In id INTEGER PRIMARY, b INTEGER the comma
      // must stay unread for the next pass of the loop.
      if (primary && m_lexer.PeekNextToken(next) && TokenIsKeyword(next, KeywordId("KEY"))) NextToken();
    }
    // Any other word is passed over.
  }
}

// Returns on the last token of the type: the type word, or the ')' after a size or after AUTOINC
// options. String and bytes types must have a size; the others get 0.
void TVSXDDLTableManipulation::ParseColumnType(TSQLFieldDef& def) {
  const std::uint8_t type = AdvancedTypeByName(m_token.Text);
  if (type == 0) RaiseAtToken(30232, "Unknown field type '%s' at line %d, column %d");
  def.DataType = type;
  if (IsStringOrBytesAdvancedType(type)) {
    ExpectNextToken({}, 0, "");
    if (!IsKind(tktLeftParenthesis))
      RaiseAtToken(30233, "'(' symbol expected, but '%s' found at line %d, column %d");
    ExpectNextToken({}, 0, "");
    if (!IsKind(tktInt))
      RaiseAtToken(30235, "Decimal constant expected, but '%s' found at line %d, column %d");
    std::int32_t size = 0;
    const auto [end, error] =
        std::from_chars(m_token.Text.data(), m_token.Text.data() + m_token.Text.size(), size);
    // Both checks are needed: a size such as 3000000000 is all digits but overflows 32 bits, and
    // leftover characters show up only in end.
    if (error != std::errc() || end != m_token.Text.data() + m_token.Text.size())
      RaiseAtToken(30235, "Decimal constant expected, but '%s' found at line %d, column %d");
    def.Size = size;
    ExpectNextToken({}, 0, "");
    if (!IsKind(tktRightParenthesis)) RaiseAtToken(30236, kListSeparatorExpected);
    return;
  }
  def.Size = 0;
  TToken next;
  // Peeking leaves a ',' or an attribute after a plain AUTOINC for ParseColumn to read.
  if (IsAutoincAdvancedType(type) && m_lexer.PeekNextToken(next) && next.Kind == tktLeftParenthesis) {
    NextToken();
    ParseAutoincOptions(def);
  }
}

// Enters on the '(' and returns on its ')'. Each option ends on its own last token, so the loop
// can begin every pass with a read.
void TVSXDDLTableManipulation::ParseAutoincOptions(TSQLFieldDef& def) {
  // Taken before the loop changes DataType. After AUTOINC(SMALLINT the type is atAutoincSmallint,
  // yet a further type word is still looked up. For a type that was specific from the start, a
  // type word raises 30294.
  const bool generic = def.DataType == atAutoinc;
  for (;;) {
    const TToken before = m_token;
    if (!NextToken()) RaiseEndAfter(30290, before);
    if (IsKind(tktRightParenthesis)) return;
    // Commas are simply passed over, so options may be parted by commas or by spaces alone.
    if (IsKind(tktComma)) continue;
    if (IsKeyword(KeywordId("INCREMENT"))) {
      def.Increment = ParseOptionInteger(30290);
    } else if (IsKeyword(KeywordId("INITIALVALUE")) || IsKeyword(KeywordId("STARTVALUE"))) {
      def.InitialValue = ParseOptionInteger(30290);
    } else if (IsKeyword(KeywordId("MINVALUE"))) {
      def.Minimum = ParseOptionInteger(30290);
    } else if (IsKeyword(KeywordId("MAXVALUE"))) {
      def.Maximum = ParseOptionInteger(30290);
    } else if (IsKeyword(KeywordId("CYCLED"))) {
      def.Cycled = true;
    } else if (IsKeyword(KeywordId("NOCYCLED"))) {
      def.Cycled = false;
    } else if (IsKeyword(KeywordId("NOMAXVALUE"))) {
      def.Maximum = std::numeric_limits<std::int64_t>::max();
    } else if (IsKeyword(KeywordId("NOMINVALUE"))) {
      def.Minimum = 0;
    } else if (const std::uint8_t named = generic ? AdvancedTypeByName(m_token.Text) : 0; named != 0) {
      const std::uint8_t storage = AutoincStorageOf(named);
      if (storage == 0) RaiseAtToken(30295, "Unsupported Autoinc DataType (%s) found at line %d, column %d");
      def.DataType = storage;
    } else {
      RaiseAtToken(30294, "Unexpected token '%s' found at line %d, column %d");
    }
  }
}

// Returns true when the token after the default has been read already, false when the statement
// still stands on the default itself. ParseColumn uses this to decide whether to read on; a wrong
// answer would skip or repeat a token.
bool TVSXDDLTableManipulation::ParseDefault(TSQLFieldDef& def, bool& valueGiven) {
  const TToken keyword = m_token;
  if (!NextToken()) RaiseEndAfter(30297, keyword);
  def.DefaultGiven = true;
  const std::string upper = platform::AnsiUpperCase(m_token.Text);
  // Quoted words count too, so DEFAULT 'now' is stored as NOW, without the double quotes other
  // quoted text gets.
  if ((IsKind(tktString) || IsKind(tktReservedWord) || IsKind(tktQuotedString)) && IsDefaultKeyword(upper)) {
    def.DefaultValue.SetAsString(upper);
    return false;
  }
  if (IsKind(tktQuotedString)) {
    def.DefaultValue.SetAsString(QuotedDefaultText(m_token.Text));
    return false;
  }
  const TToken start = m_token;
  constexpr std::string_view kParseError = "Error parsing parameter '%s' at line %d, column %d";
  auto raiseParse = [&] {
    throw EVSXException::CreateFmt(30297, kParseError, {start.Text, start.Line, start.Column});
  };
  TVSXExpression expression;
  expression.ParseValue(m_query, m_lexer);
  // The expression parser moves the lexer on its own, so m_token has to catch up with it; this is
  // why the function ends with true.
  ReadToken();
  if (expression.IsEmpty()) raiseParse();
  const TVSXVariant* value = nullptr;
  // The default is worked out while parsing and stored as its result: DEFAULT 2+3 keeps the text
  // 5. An expression that can't be evaluated is reported as 30297 at the token where it starts.
  try {
    value = expression.GetResultValue(true);
  } catch (const std::exception&) {
    raiseParse();
  }
  // The flag lives for one column in ParseColumn, so DEFAULT 1 DEFAULT 2 on the same column raises
  // 30299, while the next column starts afresh.
  if (valueGiven)
    throw EVSXException::CreateFmt(30299, "default value for column '%s' declared twice", {def.Name});
  valueGiven = true;
  // DEFAULT NULL leaves an empty value with DefaultGiven set, which differs from a column without
  // a DEFAULT.
  if (!value || value->IsNull()) {
    def.DefaultValue.Clear(btString);
  } else {
    def.DefaultValue.SetAsString(value->GetAsString());
  }
  return true;
}

}  // namespace vsx
