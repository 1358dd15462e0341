/*
 * Walks a source text once from start to end and collects its include directives with their line
 * numbers. Each step looks at the current character and either consumes it or hands over to a
 * reader for a directive, a string or a character literal. Block comments and raw strings can span
 * lines, so they are kept as state between steps, while ordinary literals are skipped in one go.
 * Newlines are handled before that state is looked at, which keeps the line count right inside
 * comments and raw strings.
 */
#include "tools/include_check/include_scan.h"

#include <cctype>

namespace include_check {
namespace {

bool IsIdentifierChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Start of the identifier or number that ends just before position `end`.
std::size_t TokenStart(std::string_view text, std::size_t end) {
  std::size_t start = end;
  while (start > 0 && IsIdentifierChar(text[start - 1])) --start;
  return start;
}

class Scanner {
 public:
  explicit Scanner(std::string_view text) : m_text(text) {}

  std::vector<IncludeDirective> Run() {
    while (m_pos < m_text.size()) Step();
    // The list is moved out, so a Scanner serves for one run.
    return std::move(m_found);
  }

 private:
  bool At(std::string_view s) const { return m_text.substr(m_pos, s.size()) == s; }

  void Step() {
    const char c = m_text[m_pos];
    if (c == '\n') {
      ++m_line;
      ++m_pos;
      // A line that begins inside a raw string cannot open a directive, even after the string
      // closes on it; the next newline outside sets the flag again.
      m_lineStart = !m_inRawString;
      return;
    }
    if (m_inBlockComment) {
      if (At("*/")) {
        m_inBlockComment = false;
        m_pos += 2;
      } else {
        ++m_pos;
      }
      return;
    }
    if (m_inRawString) {
      if (At(m_rawEnd)) {
        m_inRawString = false;
        m_pos += m_rawEnd.size();
      } else {
        ++m_pos;
      }
      return;
    }
    if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
      ++m_pos;
    } else if (At("//")) {
      while (m_pos < m_text.size() && m_text[m_pos] != '\n') ++m_pos;
    } else if (At("/*")) {
      m_inBlockComment = true;
      m_pos += 2;
    } else if (c == '#' && m_lineStart) {
      ReadDirective();
    } else if (c == '"') {
      ReadString();
    } else if (c == '\'') {
      ReadQuote();
    } else {
      m_lineStart = false;
      ++m_pos;
    }
  }

  void SkipBlanks() {
    while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t')) ++m_pos;
  }

  // Reads the head of a directive; whatever follows is scanned as code.
  void ReadDirective() {
    m_lineStart = false;
    ++m_pos;
    SkipBlanks();
    // The character after the 7 letters must not continue the word, so include_next is passed
    // over.
    if (!At("include") || (m_pos + 7 < m_text.size() && IsIdentifierChar(m_text[m_pos + 7]))) return;
    m_pos += 7;
    SkipBlanks();
    if (m_pos >= m_text.size()) return;
    const char open = m_text[m_pos];
    if (open != '"' && open != '<') return;
    const char close = open == '"' ? '"' : '>';
    // The search also stops at a newline, so an unclosed name cannot run into the next line; the
    // position then stays on the opening delimiter.
    const std::size_t end = m_text.find_first_of(std::string{close, '\n'}, m_pos + 1);
    if (end == std::string_view::npos || m_text[end] != close) return;
    m_found.push_back({m_line, open == '<', std::string(m_text.substr(m_pos + 1, end - m_pos - 1))});
    m_pos = end + 1;
  }

  void ReadString() {
    m_lineStart = false;
    // The prefix has already been stepped over, so it is read backwards. The whole token is
    // compared: fooR before a quote does not open a raw string.
    const std::size_t prefixStart = TokenStart(m_text, m_pos);
    const std::string_view prefix = m_text.substr(prefixStart, m_pos - prefixStart);
    if (prefix == "R" || prefix == "u8R" || prefix == "LR" || prefix == "uR" || prefix == "UR") {
      const std::size_t open = m_text.find('(', m_pos + 1);
      if (open != std::string_view::npos) {
        // For R"x( the end mark becomes )x" and a bare )" inside the text does not close it.
        m_rawEnd = ")" + std::string(m_text.substr(m_pos + 1, open - m_pos - 1)) + "\"";
        m_inRawString = true;
        m_pos = open + 1;
        return;
      }
    }
    SkipLiteral('"');
  }

  // A character literal, unless the quote separates digits of a number.
  void ReadQuote() {
    m_lineStart = false;
    // In 1'000'000 the tokens before the quotes are 1 and 000, which start with a digit, so only
    // the quote is passed. In u'a' the token is u, and a literal is skipped.
    const std::size_t tokenStart = TokenStart(m_text, m_pos);
    if (tokenStart < m_pos && std::isdigit(static_cast<unsigned char>(m_text[tokenStart]))) {
      ++m_pos;
      return;
    }
    SkipLiteral('\'');
  }

  void SkipLiteral(char quote) {
    ++m_pos;
    while (m_pos < m_text.size() && m_text[m_pos] != '\n') {
      const char c = m_text[m_pos++];
      // An escaped quote does not close the literal. A newline is never consumed here, even after
      // a backslash, because Step has to count it.
      if (c == '\\' && m_pos < m_text.size() && m_text[m_pos] != '\n') {
        ++m_pos;
      } else if (c == quote) {
        return;
      }
    }
  }

  std::string_view m_text;
  std::size_t m_pos = 0;
  int m_line = 1;
  bool m_lineStart = true;
  bool m_inBlockComment = false;
  bool m_inRawString = false;
  std::string m_rawEnd;
  std::vector<IncludeDirective> m_found;
};

}  // namespace

std::vector<IncludeDirective> ScanIncludes(std::string_view text) {
  return Scanner(text).Run();
}

}  // namespace include_check
