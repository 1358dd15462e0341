/*
 * Turns font-table and colour-table tokens into entries of the document builder. Details of an
 * entry gather in the members across calls until a semicolon, or for fonts also the next \f or the
 * caller's CommitFont, hands the entry over and resets them. Font names are kept as raw bytes
 * until then, because the code page that decodes them comes from words of the same entry.
 */
#include "data/rtf/rtf_table_reader.h"

#include <algorithm>

#include "data/rtf/rtf_control_words.h"

namespace zelvane {

bool TRtfTableReader::OnFontToken(const TRtfToken& token, bool ignorable, int ansiCodePage) {
  switch (token.kind) {
    case TRtfTokenKind::ControlWord:
      if (ignorable) return false;
      switch (LookUpRtfWord(token.word)) {
        case TRtfWord::F:
          // Ends an entry that had no semicolon. The commit also clears charset and code page, so
          // those words count only after their \f.
          CommitFont(ansiCodePage);
          m_fontIndex = token.parameter;
          break;
        case TRtfWord::FCharset:
          m_font.charset = token.parameter;
          break;
        case TRtfWord::Cpg:
          m_font.codePage = token.parameter;
          break;
        default:
          break;
      }
      return true;
    case TRtfTokenKind::ControlSymbol:
      // Only the escaped backslash and braces belong to a name; other symbols are dropped.
      if (token.symbol == '\\' || token.symbol == '{' || token.symbol == '}') m_fontName.append(token.symbol);
      return true;
    case TRtfTokenKind::HexByte:
      m_fontName.append(static_cast<char>(token.byte));
      return true;
    case TRtfTokenKind::Text:
      for (char c : token.word) {
        if (c == ';') {
          CommitFont(ansiCodePage);
        } else {
          m_fontName.append(c);
        }
      }
      return true;
    default:
      return true;
  }
}

void TRtfTableReader::CommitFont(int ansiCodePage) {
  if (m_fontIndex >= 0) {
    // \cpg wins over \fcharset, and the document's code page serves when both yield 0.
    int codePage = m_font.codePage > 0 ? m_font.codePage : CodePageOfCharset(m_font.charset);
    if (codePage == 0) codePage = ansiCodePage;
    m_font.name = m_decoder.Decode(m_fontName, codePage).trimmed();
    m_builder.AddFont(m_fontIndex, m_font);
  }
  // Resetting the index makes a second commit, such as one at the group end after ";", do nothing.
  m_fontIndex = -1;
  m_font = TRtfFont{};
  m_fontName.clear();
}

void TRtfTableReader::OnColorToken(const TRtfToken& token) {
  if (token.kind == TRtfTokenKind::ControlWord) {
    // 300 becomes 255 and -5 becomes 0; a word without a number counts as 0.
    const int value = std::clamp<std::int32_t>(token.parameter, 0, 255);
    switch (LookUpRtfWord(token.word)) {
      case TRtfWord::Red:
        m_red = value;
        break;
      case TRtfWord::Green:
        m_green = value;
        break;
      case TRtfWord::Blue:
        m_blue = value;
        break;
      default:
        break;
    }
    return;
  }
  if (token.kind != TRtfTokenKind::Text) return;
  for (char c : token.word) {
    if (c != ';') continue;
    // -1 means the component was not named: "\red255;" gives 255, 0, 0, while a bare ";" gives an
    // invalid colour.
    if (m_red < 0 && m_green < 0 && m_blue < 0) {
      m_builder.AddColor(QColor());  // the automatic colour
    } else {
      m_builder.AddColor(QColor(std::max(m_red, 0), std::max(m_green, 0), std::max(m_blue, 0)));
    }
    m_red = m_green = m_blue = -1;
  }
}

}  // namespace zelvane
