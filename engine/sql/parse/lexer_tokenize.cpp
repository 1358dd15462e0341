// Splitting of an SQL text into statements of tokens; see lexer.h for the
// contract. The text is read byte by byte as Windows-1252 characters.
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sql/parse/lexer.h"
#include "engine/sql/parse/parameter_bindings.h"
#include "engine/storage/base/engine_error.h"

namespace vsx {
namespace {

constexpr bool IsDigit(char c) noexcept {
  return c >= '0' && c <= '9';
}
constexpr bool IsWhiteSpace(char c) noexcept {
  return c == '\t' || c == '\r' || c == '\n' || c == ' ';
}
// Characters that always end an open token and start a new one.
constexpr bool IsBreakChar(char c) noexcept {
  switch (c) {
    case '>':
    case '<':
    case '=':
    case '(':
    case ')':
    case ',':
    case '/':
    case '*':
    case ':':
    case '?':
    case '|':
      return true;
    default:
      return false;
  }
}
constexpr bool IsNumberChar(char c) noexcept {
  return IsDigit(c) || c == '.' || c == 'E' || c == 'e' || c == '+' || c == '-';
}

class Tokenizer {
 public:
  Tokenizer(std::string_view text, const TVSXSQLParams* params, std::vector<TSQLCommand>& commands,
            std::vector<std::unique_ptr<TVSXVariant>>& values, std::vector<TSQLParameterSource>& sources)
      : m_text(text), m_params(params), m_commands(commands), m_values(values), m_sources(sources) {}

  void Run() {
    while (m_pos < m_text.size()) {
      const char c = m_text[m_pos];
      if (c == ';') {
        Advance();
        EndStatement();
      } else if (c == '-' && Next() == '-') {
        CloseToken();
        while (m_pos < m_text.size() && m_text[m_pos] != '\n') Advance();
        if (m_pos < m_text.size()) Advance();
      } else if (c == '/' && Next() == '*') {
        CloseToken();
        Advance();
        Advance();
        while (m_pos < m_text.size() && !(m_text[m_pos] == '*' && Next() == '/')) Advance();
        if (m_pos < m_text.size()) {
          Advance();
          Advance();
        }
      } else if (IsWhiteSpace(c)) {
        CloseToken();
        Advance();
      } else if (!m_tokenOpen || EndsOpenToken(c)) {
        CloseToken();
        StartToken(c);
      } else {
        AppendToOpenToken(c);
      }
    }
    EndStatement();
  }

 private:
  char Next() const noexcept { return m_pos + 1 < m_text.size() ? m_text[m_pos + 1] : '\0'; }

  void Advance() noexcept {
    const char c = m_text[m_pos++];
    if (c == '\n') {
      ++m_line;
      m_column = 1;
    } else if (c != '\r') {
      ++m_column;
    }
  }

  bool EndsOpenToken(char c) const noexcept {
    if (IsBreakChar(c)) return true;
    switch (m_token.Kind) {
      case tktDot:
        return !IsDigit(c);
      case tktInt: {
        const char last = m_token.Text.back();
        return (c == '+' || c == '-') && last != 'E' && last != 'e';
      }
      default:
        return c == '.' || c == '+' || c == '-';
    }
  }

  void AppendToOpenToken(char c) {
    if (m_token.Kind == tktInt && !IsNumberChar(c)) {
      throw EVSXException::CreateFmt(30062, "Invalid numeric symbol '%s' at line %d, column %d",
                                     {std::string(1, c), m_line, m_column});
    }
    if (m_token.Kind == tktDot) m_token.Kind = tktInt;  // ".5"
    m_token.Text += c;
    Advance();
  }

  void OpenStatement() {
    if (m_statementOpen) return;
    m_commands.emplace_back();
    m_statementOpen = true;
    m_depth = 0;
  }

  void StartToken(char c) {
    OpenStatement();
    m_token = TToken{};
    m_token.Kind = tktString;
    m_token.Line = m_line;
    m_token.Column = m_column;
    m_token.Text.assign(1, c);
    const char next = Next();
    Advance();
    switch (c) {
      case '\'':
      case '"':
        m_token.Kind = tktQuotedString;
        m_token.Text = ReadQuoted(c, false);
        Push();
        return;
      case '[':
        m_token.Kind = tktBracketedString;
        m_token.Text = ReadQuoted(']', false);
        Push();
        return;
      case '`':
        m_token.Text = ReadQuoted('`', true);
        FinishWord();
        m_token.KeywordId = kNoKeyword;
        Push();
        return;
      case ':':
        if (next == '\'' || next == '"' || next == '[') {
          Advance();
          m_token.Text = ":" + ReadQuoted(next == '[' ? ']' : next, false);
          FinishWord();
          Push();
          return;
        }
        break;
      case '(':
        m_token.Kind = tktLeftParenthesis;
        ++m_depth;
        m_openLine = m_token.Line;
        m_openColumn = m_token.Column;
        Push();
        return;
      case ')':
        m_token.Kind = tktRightParenthesis;
        --m_depth;
        m_closeLine = m_token.Line;
        m_closeColumn = m_token.Column;
        Push();
        return;
      case ',':
        m_token.Kind = tktComma;
        Push();
        return;
      case '.':
        m_token.Kind = tktDot;
        m_tokenOpen = true;
        return;
      case '-':
      case '+':
      case '*':
      case '/':
      case '=':
        FinishWord();
        Push();
        return;
      case '|':
      case '<':
      case '>':
        // Operators are complete tokens, so "a<b" stays three tokens.
        if ((c == '|' && next == '|') || (c == '<' && (next == '=' || next == '>')) ||
            (c == '>' && next == '=')) {
          m_token.Text += next;
          Advance();
        }
        FinishWord();
        Push();
        return;
      default:
        break;
    }
    if (IsDigit(c)) m_token.Kind = tktInt;
    m_tokenOpen = true;
  }

  // Reads up to the closing character, the opening one already consumed. A
  // doubled closing character stands for one. With backslashEscapes a
  // backslash is dropped and the next character is read as any other.
  std::string ReadQuoted(char closing, bool backslashEscapes) {
    std::string content;
    const std::int32_t startLine = m_token.Line;
    const std::int32_t startColumn = m_token.Column;
    for (;;) {
      if (m_pos < m_text.size() && backslashEscapes && m_text[m_pos] == '\\') Advance();
      if (m_pos >= m_text.size()) {
        m_unterminated = true;
        m_quoteLine = startLine;
        m_quoteColumn = startColumn;
        return content;
      }
      const char c = m_text[m_pos];
      if (c == closing) {
        if (Next() == closing) {
          content += c;
          Advance();
          Advance();
          continue;
        }
        Advance();
        return content;
      }
      content += c;
      Advance();
    }
  }

  // Word rules: a leading ':' or '?' makes a parameter, a known keyword
  // (above id 0) a reserved word.
  void FinishWord() {
    const std::string& text = m_token.Text;
    if (!text.empty() && text[0] == ':') {
      const std::string name = text.substr(1);
      const TVSXSQLParam* param = m_params ? m_params->FindParam(name) : nullptr;
      if (param == nullptr) {
        throw EVSXException::CreateFmt(30358, "Value for parameter '%s' not found", {name});
      }
      TakeParameter(*param, name);
      m_sources.push_back({name, -1});
    } else if (!text.empty() && text[0] == '?') {
      const std::int32_t index = m_questionCount++;
      const std::string name = "Param" + std::to_string(index + 1);
      if (m_params == nullptr) {
        throw EVSXException::CreateFmt(30358, "Value for parameter '%s' not found", {name});
      }
      TakeParameter(*m_params->Items(index), name);
      m_sources.push_back({name, index});
    } else {
      const int id = KeywordIdOf(text);
      if (id > 0) {
        m_token.Kind = tktReservedWord;
        m_token.KeywordId = static_cast<std::uint16_t>(id);
      }
    }
  }

  void TakeParameter(const TVSXVariant& param, const std::string& name) {
    auto value = std::make_unique<TVSXVariant>();
    value->Assign(param, true);
    m_values.push_back(std::move(value));
    m_token.Kind = tktParameter;
    m_token.Text = name;
    m_token.Value = m_values.back().get();
  }

  void CloseToken() {
    if (!m_tokenOpen) return;
    m_tokenOpen = false;
    if (m_token.Kind == tktInt) {
      if (m_token.Text.find_first_of(".Ee") != std::string::npos) m_token.Kind = tktFloat;
    } else if (m_token.Kind == tktString) {
      FinishWord();
    }
    Push();
  }

  void Push() {
    m_tokenOpen = false;
    m_commands.back().Tokens.push_back(std::move(m_token));
    m_token = TToken{};
  }

  void EndStatement() {
    CloseToken();
    if (!m_statementOpen) return;
    m_statementOpen = false;
    if (m_depth > 0) {
      throw EVSXException::CreateFmt(30059, "Missing symbol ')' at line %d, column %d",
                                     {m_openLine, m_openColumn});
    }
    if (m_depth < 0) {
      throw EVSXException::CreateFmt(30060, "Unexpected symbol ')' found at line %d, column %d",
                                     {m_closeLine, m_closeColumn});
    }
    if (m_unterminated) {
      throw EVSXException::CreateFmt(30061, "Unterminated string at line %d, column %d",
                                     {m_quoteLine, m_quoteColumn});
    }
  }

  std::string_view m_text;
  const TVSXSQLParams* m_params;
  std::vector<TSQLCommand>& m_commands;
  std::vector<std::unique_ptr<TVSXVariant>>& m_values;
  std::vector<TSQLParameterSource>& m_sources;

  std::size_t m_pos = 0;
  std::int32_t m_line = 1;
  std::int32_t m_column = 1;
  bool m_tokenOpen = false;
  TToken m_token;
  bool m_statementOpen = false;
  std::int32_t m_depth = 0;
  std::int32_t m_openLine = 0, m_openColumn = 0;
  std::int32_t m_closeLine = 0, m_closeColumn = 0;
  bool m_unterminated = false;
  std::int32_t m_quoteLine = 0, m_quoteColumn = 0;
  std::int32_t m_questionCount = 0;
};

}  // namespace

void TVSXLexer::Tokenize(const TVSXSQLParams* params) {
  Tokenizer(m_text, params, m_commands, m_values, m_parameterSources).Run();
}

void TVSXLexer::Rebind(const TVSXSQLParams* params) {
  RebindParsed(params);
}

bool TVSXLexer::RebindParsed(const TVSXSQLParams* params) {
  std::vector<const TVSXVariant*> fresh(m_parameterSources.size());
  bool kept = m_bindings && m_bindings->Sealed();
  for (std::size_t i = 0; i < m_parameterSources.size(); ++i) {
    const TSQLParameterSource& source = m_parameterSources[i];
    const TVSXVariant* value = nullptr;
    if (source.QuestionIndex < 0) {
      value = params ? params->FindParam(source.Name) : nullptr;
    } else if (params) {
      value = params->Items(source.QuestionIndex);
    }
    if (value == nullptr)
      throw EVSXException::CreateFmt(30358, "Value for parameter '%s' not found", {source.Name});
    fresh[i] = value;
    kept = kept && m_bindings->Accepts(static_cast<std::int32_t>(i), *value);
  }
  for (std::size_t i = 0; i < fresh.size(); ++i) {
    m_values[i]->Assign(*fresh[i], true);
    if (kept) m_bindings->Give(static_cast<std::int32_t>(i), *fresh[i]);
  }
  if (m_bindings && !kept) m_bindings->Unseal();
  m_currentCommand = -1;
  for (TSQLCommand& command : m_commands) command.Position = 0;
  return kept;
}

void TVSXLexer::RecordParameterConstants() {
  if (!m_bindings) m_bindings = std::make_shared<TVSXParameterBindings>();
}

std::int32_t TVSXLexer::ParameterIndex(const TVSXVariant* value) const noexcept {
  for (std::size_t i = 0; i < m_parameterSources.size() && i < m_values.size(); ++i)
    if (m_values[i].get() == value) return static_cast<std::int32_t>(i);
  return -1;
}

void TVSXLexer::SealParameterConstants() {
  if (!m_bindings) return;
  // The parameter values come first.
  m_bindings->Seal(m_values, std::min(m_parameterSources.size(), m_values.size()));
}

}  // namespace vsx
