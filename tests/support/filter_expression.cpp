// tests/support/filter_expression.cpp
#include "tests/support/filter_expression.h"

#include <cctype>
#include <string>
#include <vector>

#include "platform/collation.h"
#include "platform/data_access/database_error.h"
#include "platform/data_access/field.h"

namespace platform::testutil {

struct FilterExpression::Node {
  enum Kind { kOr, kAnd, kNot, kCompare, kIsNull, kIsNotNull } kind = kCompare;
  std::unique_ptr<Node> left;
  std::unique_ptr<Node> right;
  std::string field;
  std::string op;
  TPlatformVariant literal;
};

namespace {

using Node = FilterExpression::Node;

struct Token {
  enum Kind { kWord, kText, kNumber, kOperator, kOpen, kClose, kEnd } kind = kEnd;
  std::string text;
};

[[noreturn]] void Invalid(std::string_view what) { DatabaseErrorFmt("Invalid filter: %s", {what}); }

std::vector<Token> Tokenize(std::string_view text) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '(' || c == ')') {
      tokens.push_back({c == '(' ? Token::kOpen : Token::kClose, std::string(1, c)});
      ++i;
    } else if (c == '\'') {
      std::string value;
      ++i;
      for (;;) {
        if (i >= text.size()) DatabaseError("Filter expression incorrectly terminated");
        if (text[i] == '\'') {
          if (i + 1 < text.size() && text[i + 1] == '\'') {
            value += '\'';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        value += text[i++];
      }
      tokens.push_back({Token::kText, value});
    } else if (c == '=' || c == '<' || c == '>') {
      std::string op(1, c);
      if (i + 1 < text.size() && (text[i + 1] == '=' || (c == '<' && text[i + 1] == '>'))) op += text[++i];
      tokens.push_back({Token::kOperator, op});
      ++i;
    } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '.') {
      const std::size_t start = i++;
      while (i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.')) ++i;
      tokens.push_back({Token::kNumber, std::string(text.substr(start, i - start))});
    } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      const std::size_t start = i++;
      while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_')) ++i;
      tokens.push_back({Token::kWord, std::string(text.substr(start, i - start))});
    } else {
      Invalid(text.substr(i));
    }
  }
  tokens.push_back({Token::kEnd, ""});
  return tokens;
}

bool IsKeyword(const Token& token, std::string_view word) {
  return token.kind == Token::kWord && CollateA(token.text, word, true) == 0;
}

class Parser {
 public:
  explicit Parser(std::vector<Token> tokens) : m_tokens(std::move(tokens)) {}

  std::unique_ptr<Node> Parse() {
    auto root = Expression();
    if (Peek().kind != Token::kEnd) DatabaseError("Filter expression incorrectly terminated");
    return root;
  }

 private:
  const Token& Peek() const { return m_tokens[m_pos]; }
  Token Next() { return m_tokens[m_pos++]; }

  std::unique_ptr<Node> Binary(Node::Kind kind, std::unique_ptr<Node> left, std::unique_ptr<Node> right) {
    auto node = std::make_unique<Node>();
    node->kind = kind;
    node->left = std::move(left);
    node->right = std::move(right);
    return node;
  }

  std::unique_ptr<Node> Expression() {
    auto node = Term();
    while (IsKeyword(Peek(), "OR")) {
      Next();
      node = Binary(Node::kOr, std::move(node), Term());
    }
    return node;
  }

  std::unique_ptr<Node> Term() {
    auto node = Factor();
    while (IsKeyword(Peek(), "AND")) {
      Next();
      node = Binary(Node::kAnd, std::move(node), Factor());
    }
    return node;
  }

  std::unique_ptr<Node> Factor() {
    if (IsKeyword(Peek(), "NOT")) {
      Next();
      return Binary(Node::kNot, Factor(), nullptr);
    }
    if (Peek().kind == Token::kOpen) {
      Next();
      auto node = Expression();
      if (Next().kind != Token::kClose) DatabaseError("Filter expression incorrectly terminated");
      return node;
    }
    const Token field = Next();
    if (field.kind != Token::kWord) Invalid(field.text);
    auto node = std::make_unique<Node>();
    node->field = field.text;
    if (IsKeyword(Peek(), "IS")) {
      Next();
      node->kind = Node::kIsNull;
      if (IsKeyword(Peek(), "NOT")) {
        Next();
        node->kind = Node::kIsNotNull;
      }
      if (!IsKeyword(Next(), "NULL")) Invalid("IS without NULL");
      return node;
    }
    const Token op = Next();
    if (op.kind != Token::kOperator) Invalid(op.text);
    node->op = op.text;
    const Token literal = Next();
    if (literal.kind == Token::kText) {
      node->literal = VarFromString(literal.text);
    } else if (literal.kind == Token::kNumber) {
      node->literal = VarFromDouble(std::stod(literal.text));
    } else if (IsKeyword(literal, "TRUE") || IsKeyword(literal, "FALSE")) {
      node->literal = VarFromBoolean(IsKeyword(literal, "TRUE"));
    } else if (IsKeyword(literal, "NULL")) {
      node->literal = VarNull();
    } else {
      Invalid(literal.text);
    }
    return node;
  }

  std::vector<Token> m_tokens;
  std::size_t m_pos = 0;
};

bool IsTextType(TFieldType type) {
  return type == ftString || type == ftFixedChar || type == ftWideString || type == ftGuid || type == ftMemo ||
         type == ftFmtMemo;
}

// -1, 0 or 1 comparing the field's value with the literal.
int CompareWith(const TField& field, const TPlatformVariant& literal, TFilterOptions options, bool& partialMatch) {
  partialMatch = false;
  if (IsTextType(field.DataType())) {
    std::u16string key = VarToWideStr(literal);
    const std::u16string text = field.GetAsWideString();
    const bool ignoreCase = (options & foCaseInsensitive) != 0;
    if ((options & foNoPartialCompare) == 0 && !key.empty() && key.back() == u'*') {
      key.pop_back();
      partialMatch = key.size() <= text.size() &&
                     CollateW(std::u16string_view(text).substr(0, key.size()), key, ignoreCase) == 0;
    }
    return CollateW(text, key, ignoreCase);
  }
  double a = 0;
  double b = 0;
  switch (field.DataType()) {
    case ftBoolean:
      a = field.GetAsBoolean() ? 1 : 0;
      b = VarAsBoolean(literal) ? 1 : 0;
      break;
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
      a = field.GetAsDateTime();
      b = VarAsDateTime(literal);
      break;
    default:
      a = field.GetAsFloat();
      b = VarAsDouble(literal);
      break;
  }
  return a < b ? -1 : (a > b ? 1 : 0);
}

bool Evaluate(const Node& node, const TDataSet& dataSet, TFilterOptions options) {
  switch (node.kind) {
    case Node::kOr:
      return Evaluate(*node.left, dataSet, options) || Evaluate(*node.right, dataSet, options);
    case Node::kAnd:
      return Evaluate(*node.left, dataSet, options) && Evaluate(*node.right, dataSet, options);
    case Node::kNot:
      return !Evaluate(*node.left, dataSet, options);
    case Node::kIsNull:
      return dataSet.FieldByName(node.field)->IsNull();
    case Node::kIsNotNull:
      return !dataSet.FieldByName(node.field)->IsNull();
    case Node::kCompare:
      break;
  }
  const TField& field = *dataSet.FieldByName(node.field);
  if (field.IsNull() || VarIsNull(node.literal)) return false;
  bool partialMatch = false;
  const int order = CompareWith(field, node.literal, options, partialMatch);
  if (node.op == "=") return order == 0 || partialMatch;
  if (node.op == "<>") return order != 0 && !partialMatch;
  if (node.op == "<") return order < 0;
  if (node.op == ">") return order > 0;
  if (node.op == "<=") return order <= 0;
  return order >= 0;
}

}  // namespace

FilterExpression::FilterExpression(std::string_view text, TFilterOptions options)
    : m_root(Parser(Tokenize(text)).Parse()), m_options(options) {}

FilterExpression::~FilterExpression() = default;

bool FilterExpression::Matches(const TDataSet& dataSet) const { return Evaluate(*m_root, dataSet, m_options); }

}  // namespace platform::testutil
