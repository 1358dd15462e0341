/*
 * Cuts a byte buffer into tokens with a single forward cursor that Next, ReadText and ReadControl
 * share. Next looks at one byte and either returns a brace token or hands over to one of the two
 * readers, which leave the cursor just behind what they took. Words, text and binary data are
 * views into the buffer, so nothing is copied. No group depth is kept here; matching braces is
 * left to the caller.
 */
#include "data/rtf/rtf_tokenizer.h"

#include <limits>

namespace zelvane {
namespace {

bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

TRtfToken TRtfTokenizer::Next() {
  while (m_pos < m_bytes.size()) {
    const char c = m_bytes[m_pos];
    // A line break also splits text: "ab", CR, LF, "cd" comes out as two Text tokens, so users of
    // text have to append.
    if (c == '\r' || c == '\n') {
      ++m_pos;
      continue;
    }
    TRtfToken token;
    switch (c) {
      case '{':
        ++m_pos;
        token.kind = TRtfTokenKind::GroupStart;
        return token;
      case '}':
        ++m_pos;
        token.kind = TRtfTokenKind::GroupEnd;
        return token;
      case '\\':
        return ReadControl();
      default:
        return ReadText();
    }
  }
  return {};
}

// Next calls this only on a byte that is ordinary text, so the run has at least one byte.
TRtfToken TRtfTokenizer::ReadText() {
  const qsizetype start = m_pos;
  while (m_pos < m_bytes.size()) {
    const char c = m_bytes[m_pos];
    if (c == '\\' || c == '{' || c == '}' || c == '\r' || c == '\n') break;
    ++m_pos;
  }
  TRtfToken token;
  token.kind = TRtfTokenKind::Text;
  token.word = m_bytes.sliced(start, m_pos - start);
  return token;
}

TRtfToken TRtfTokenizer::ReadControl() {
  TRtfToken token;
  ++m_pos;  // the backslash
  // A backslash as the last byte yields the default token, which is End.
  if (m_pos >= m_bytes.size()) return token;
  const char first = m_bytes[m_pos];
  if (!IsLetter(first)) {
    ++m_pos;
    if (first == '\'') {
      // A byte in hex; a malformed escape yields what its valid digits give.
      int value = 0;
      // "\'e9" gives 233; "\'4z" gives 4 and leaves the "z" to be read as text.
      for (int i = 0; i < 2 && m_pos < m_bytes.size(); ++i) {
        const int digit = HexValue(m_bytes[m_pos]);
        if (digit < 0) break;
        value = value * 16 + digit;
        ++m_pos;
      }
      token.kind = TRtfTokenKind::HexByte;
      token.byte = static_cast<unsigned char>(value);
      return token;
    }
    // "\<CR>" and "\<LF>" stand for a paragraph end.
    token.kind = TRtfTokenKind::ControlSymbol;
    // After a backslash and CR, a following LF is dropped by Next, so the pair gives one paragraph
    // end.
    token.symbol = (first == '\r' || first == '\n') ? '\n' : first;
    return token;
  }
  const qsizetype start = m_pos;
  while (m_pos < m_bytes.size() && IsLetter(m_bytes[m_pos])) ++m_pos;
  // An over-long word names nothing we know; keep its first letters only.
  token.word = m_bytes.sliced(start, std::min<qsizetype>(m_pos - start, kMaxWordLength));
  token.kind = TRtfTokenKind::ControlWord;
  bool negative = false;
  // A minus is a sign only before a digit; in "\b-x" it stays in the text.
  if (m_pos < m_bytes.size() && m_bytes[m_pos] == '-' && m_pos + 1 < m_bytes.size() &&
      IsDigit(m_bytes[m_pos + 1])) {
    negative = true;
    ++m_pos;
  }
  if (m_pos < m_bytes.size() && IsDigit(m_bytes[m_pos])) {
    std::int64_t value = 0;
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    while (m_pos < m_bytes.size() && IsDigit(m_bytes[m_pos])) {
      // Digits past the limit are consumed but no longer added. The largest value multiplied is
      // 2147483647, so the 64-bit product cannot overflow.
      if (value < kLimit) value = value * 10 + (m_bytes[m_pos] - '0');
      ++m_pos;
    }
    if (value > kLimit) value = kLimit;
    // The limit is 2147483648: negated it is the lowest 32-bit value, while positive numbers stop
    // one below it.
    value = negative ? -value : std::min<std::int64_t>(value, kLimit - 1);
    token.hasParameter = true;
    token.parameter = static_cast<std::int32_t>(value);
  }
  // Only one blank is taken; a second one is text.
  if (m_pos < m_bytes.size() && m_bytes[m_pos] == ' ') ++m_pos;
  if (token.word == QByteArrayView("bin") && token.hasParameter) {
    // Raw bytes may hold braces and backslashes, so they are stepped over here. A negative count
    // becomes 0, and "\bin5" with 3 bytes left takes 3.
    const qsizetype count = std::min<qsizetype>(std::max(token.parameter, 0), m_bytes.size() - m_pos);
    token.kind = TRtfTokenKind::Binary;
    token.word = m_bytes.sliced(m_pos, count);
    m_pos += count;
  }
  return token;
}

}  // namespace zelvane
