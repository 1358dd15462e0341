// engine/storage/base/text_match.cpp
#include "engine/storage/base/text_match.h"

#include <array>
#include <cstdint>
#include <vector>

#include "platform/collation.h"

namespace vsx {
namespace {

enum class TokenKind : std::uint8_t { Literal, AnyOne, AnyRun, Never };

template <class Unit>
struct Token {
  TokenKind kind;
  Unit ch;
};

// The pattern as tokens, with a trailing run of two or more "%" rewritten as
// "_%": the matcher then follows the standard rules exactly.
// Token storage that stays on the stack for the usual short patterns.
template <class Unit>
class TokenList {
 public:
  static constexpr std::size_t kInline = 64;

  void push_back(const Token<Unit>& token) {
    if (m_size < kInline) {
      m_inline[m_size] = token;
    } else {
      if (m_heap.empty()) m_heap.assign(m_inline.begin(), m_inline.end());
      m_heap.push_back(token);
    }
    ++m_size;
  }
  void resize(std::size_t size) {
    m_size = size;
    if (!m_heap.empty()) m_heap.resize(size);
  }
  std::size_t size() const noexcept { return m_size; }
  const Token<Unit>& operator[](std::size_t i) const noexcept {
    return m_heap.empty() ? m_inline[i] : m_heap[i];
  }

 private:
  std::array<Token<Unit>, kInline> m_inline;
  std::vector<Token<Unit>> m_heap;
  std::size_t m_size = 0;
};

template <class Unit>
TokenList<Unit> Tokenize(std::basic_string_view<Unit> pattern, bool hasEscape, Unit escapeChar) {
  TokenList<Unit> tokens;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const Unit c = pattern[i];
    if (c == Unit('%')) {
      tokens.push_back({TokenKind::AnyRun, c});
    } else if (c == Unit('_')) {
      tokens.push_back({TokenKind::AnyOne, c});
    } else if (hasEscape && c == escapeChar) {
      if (++i < pattern.size()) {
        tokens.push_back({TokenKind::Literal, pattern[i]});
      } else {
        tokens.push_back({TokenKind::Never, c});
      }
    } else {
      tokens.push_back({TokenKind::Literal, c});
    }
  }
  std::size_t trailing = 0;
  while (trailing < tokens.size() && tokens[tokens.size() - 1 - trailing].kind == TokenKind::AnyRun)
    ++trailing;
  if (trailing >= 2) {
    tokens.resize(tokens.size() - trailing);
    tokens.push_back({TokenKind::AnyOne, Unit('_')});
    tokens.push_back({TokenKind::AnyRun, Unit('%')});
  }
  return tokens;
}

bool SameChar(char a, char b, bool ignoreCase) noexcept {
  return platform::SameCharA(a, b, ignoreCase);
}
bool SameChar(char16_t a, char16_t b, bool ignoreCase) noexcept {
  return platform::SameCharW(a, b, ignoreCase);
}

// Standard wildcard matching: on a mismatch, the last "%" seen takes one more
// character and the match resumes after it. Earlier "%"s never need to
// retry, because the last one can absorb whatever they would.
template <class Unit>
bool Match(std::basic_string_view<Unit> text, const TokenList<Unit>& tokens, bool ignoreCase) {
  std::size_t t = 0;
  std::size_t p = 0;
  std::size_t starToken = SIZE_MAX;
  std::size_t starText = 0;
  while (t < text.size()) {
    if (p < tokens.size()) {
      const Token<Unit>& token = tokens[p];
      if (token.kind == TokenKind::AnyRun) {
        starToken = p++;
        starText = t;
        continue;
      }
      if (token.kind == TokenKind::AnyOne ||
          (token.kind == TokenKind::Literal && SameChar(token.ch, text[t], ignoreCase))) {
        ++p;
        ++t;
        continue;
      }
    }
    if (starToken == SIZE_MAX) return false;
    p = starToken + 1;
    t = ++starText;
  }
  while (p < tokens.size() && tokens[p].kind == TokenKind::AnyRun) ++p;
  return p == tokens.size();
}

}  // namespace

bool MatchLikePattern(std::string_view text, std::string_view pattern, bool hasEscape, char escapeChar,
                      bool ignoreCase) {
  return Match(text, Tokenize(pattern, hasEscape, escapeChar), ignoreCase);
}

bool MatchLikePatternW(std::u16string_view text, std::u16string_view pattern, bool hasEscape,
                       char16_t escapeChar, bool ignoreCase) {
  return Match(text, Tokenize(pattern, hasEscape, escapeChar), ignoreCase);
}

std::u16string UnicodeUpperCase(std::u16string_view text) {
  std::u16string result(text);
  platform::CharUpperBuffW(result.data(), result.size());
  return result;
}

std::u16string UnicodeLowerCase(std::u16string_view text) {
  std::u16string result(text);
  platform::CharLowerBuffW(result.data(), result.size());
  return result;
}

}  // namespace vsx
