/*
 * Reads RTF in one pass: Run takes tokens from the tokenizer, keeps a stack of groups and has the
 * tokens between braces handled according to the destination of the top group. Text is collected
 * first as bytes, then as decoded characters, and reaches the builder only through FlushText,
 * which gives it the character state of the top group at that moment. A change of character state
 * must therefore flush first. Closing a group drops its state and finishes what it collected, such
 * as a font, a link target or a picture.
 */
#include "data/rtf/rtf_reader.h"

#include <QTextDocument>
#include <algorithm>
#include <utility>
#include <vector>

#include "data/rtf/rtf_code_page.h"
#include "data/rtf/rtf_control_words.h"
#include "data/rtf/rtf_document_builder.h"
#include "data/rtf/rtf_format_state.h"
#include "data/rtf/rtf_picture.h"
#include "data/rtf/rtf_table_reader.h"
#include "data/rtf/rtf_tokenizer.h"

namespace zelvane {
namespace {

// What the tokens of a group are read as. A group inherits this from the one around it, so what is
// nested in a skipped or special group is treated alike until a word changes it.
enum class TDestination {
  Normal,
  Skip,
  FontTable,
  ColorTable,
  Numbering,
  Picture,
  FieldInstruction,
  NestedRowEnd,  // {\*\nesttableprops ...}: only its \nestrow counts
};

constexpr int kMaxIndent = 31680;  // 22 inches in twips
constexpr int kMaxUnicodeSkip = 64;

int Clamp(std::int32_t value, int low, int high) {
  return std::clamp<std::int32_t>(value, low, high);
}

// The target of a field instruction "HYPERLINK "target"" (or "HYPERLINK \\l
// "bookmark"", a place in the document); empty for any other field.
QString HyperlinkTarget(const QString& instruction) {
  QString rest = instruction.trimmed();
  const QString kHyperlink = QStringLiteral("HYPERLINK");
  if (!rest.startsWith(kHyperlink, Qt::CaseInsensitive)) return {};
  rest = rest.mid(kHyperlink.size()).trimmed();
  QString prefix;
  // The instruction HYPERLINK \l "top" gives "#top", the form of a link inside the document.
  if (rest.startsWith(QStringLiteral("\\l"))) {
    prefix = QStringLiteral("#");
    rest = rest.mid(2).trimmed();
  }
  if (rest.startsWith(u'"')) {
    // A missing closing quote takes the rest of the instruction; the search starts at 1 to pass
    // the opening quote.
    const qsizetype end = rest.indexOf(u'"', 1);
    rest = end < 0 ? rest.mid(1) : rest.mid(1, end - 1);
  } else {
    rest = rest.section(u' ', 0, 0);
  }
  return rest.isEmpty() ? QString() : prefix + rest;
}

// State that an opening brace copies and the closing brace throws away, which is how \b inside a
// group ends with it.
struct TGroup {
  TDestination destination = TDestination::Normal;
  TRtfCharState chars;
  TRtfParaState para;
  int unicodeSkip = 1;     // \uc
  bool ignorable = false;  // "\*" seen: an unknown destination word is skipped whole
};

// Holds the state of one read and is used once: Run consumes the tokens, and the builder clears
// the document on construction.
class TRtfReader {
 public:
  TRtfReader(QByteArrayView rtf, QTextDocument& document)
      : m_tokens(rtf), m_builder(document), m_tables(m_builder, m_decoder) {}
  TRtfReadResult Run();

 private:
  void OnGroupStart();
  bool OnGroupEnd();  // false once the outermost group has closed
  void OnToken(const TRtfToken& token);
  void OnOverflowToken(const TRtfToken& token);
  bool SkipAfterUnicode(TRtfToken& token);
  void OnNormalWord(TRtfWord word, const TRtfToken& token);
  void OnSymbol(char symbol);
  void OnFontTable(const TRtfToken& token);
  void OnPicture(const TRtfToken& token);
  void OnFieldInstruction(const TRtfToken& token);
  void OnNumbering(TRtfWord word, const TRtfToken& token);
  void ApplyNumbering(TRtfParaState& para, TRtfWord word, const TRtfToken& token);

  void AppendBytes(QByteArrayView bytes);
  void AppendChars(const QString& text);
  void FlushBytes();
  void FlushText();
  void EndParagraph();
  int CodePageOfFont(int index) const;

  TGroup& Top() { return m_groups.back(); }

  TRtfTokenizer m_tokens;
  TRtfDocumentBuilder m_builder;
  TRtfByteDecoder m_decoder;
  std::vector<TGroup> m_groups;
  // Paragraph state of the group closed last; Finish needs it once the stack is empty.
  TRtfParaState m_lastPara;
  int m_ansiCodePage = kCodePage1252;
  int m_defaultFont = -1;
  int m_skipLeft = 0;            // characters still to skip after a \uN
  bool m_numberingSeen = false;  // the paragraph defines its numbering itself

  // Bytes wait here undecoded so that a character split over several tokens is decoded whole;
  // m_pendingText holds what comes before them.
  QByteArray m_pendingBytes;
  int m_pendingCodePage = 0;
  QString m_pendingText;

  TRtfTableReader m_tables;

  QString m_fieldInstruction;  // the {\fldinst} group being read
  // Stack size at which the instruction group was opened, so that the end of a group nested in it
  // is not taken for its own.
  std::size_t m_fieldDepth = 0;
  QString m_fieldLink;  // the hyperlink target of the field being read

  TRtfPicture m_picture;  // the {\pict} group being read
  std::size_t m_pictureDepth = 0;

  // Groups opened past kMaxRtfGroupDepth are only counted: they share the
  // deepest kept group's state (OnOverflowToken).
  std::size_t m_overflowDepth = 0;
  std::size_t m_overflowSkipFrom = 0;  // the counted group being skipped; 0 none
  bool m_overflowIgnorable = false;    // "\*" seen in a counted group
};

TRtfReadResult TRtfReader::Run() {
  for (;;) {
    TRtfToken token = m_tokens.Next();
    if (token.kind == TRtfTokenKind::End) break;
    if (token.kind == TRtfTokenKind::GroupStart) {
      // The stack stops growing at the limit and further groups only raise a counter, so deeper
      // nesting costs no memory per level.
      if (m_groups.size() >= static_cast<std::size_t>(kMaxRtfGroupDepth)) {
        ++m_overflowDepth;
        m_skipLeft = 0;
        m_overflowIgnorable = false;
        Top().ignorable = false;  // "\*" counts only before a word
      } else {
        OnGroupStart();
      }
      continue;
    }
    if (token.kind == TRtfTokenKind::GroupEnd) {
      if (m_overflowDepth > 0) {
        // With a skip begun at counted depth 2, closing depth 3 leaves it on and closing depth 2
        // ends it.
        if (m_overflowSkipFrom == m_overflowDepth) m_overflowSkipFrom = 0;
        --m_overflowDepth;
        m_skipLeft = 0;
        m_overflowIgnorable = false;
      } else if (!OnGroupEnd()) {
        break;
      }
      continue;
    }
    if (m_groups.empty()) continue;
    if (m_skipLeft > 0 && SkipAfterUnicode(token)) continue;
    if (m_overflowDepth > 0) {
      OnOverflowToken(token);
    } else {
      OnToken(token);
    }
  }
  FlushText();
  // An empty stack has no top, so the state saved by the last OnGroupEnd is used; groups still
  // open mean that the input ended early.
  m_builder.Finish(m_groups.empty() ? m_lastPara : Top().para);
  return {};
}

void TRtfReader::OnGroupStart() {
  FlushText();
  m_skipLeft = 0;
  if (m_groups.empty()) {
    m_groups.emplace_back();
  } else {
    m_groups.push_back(Top());
    Top().ignorable = false;
  }
}

bool TRtfReader::OnGroupEnd() {
  if (m_groups.empty()) return false;
  // The text belongs to the closing group's formatting, so it goes out before the group is popped.
  FlushText();
  m_skipLeft = 0;
  // Groups inside the font table inherit its destination, so this runs at the brace of an inner
  // entry as well as at the table's own.
  if (Top().destination == TDestination::FontTable) m_tables.CommitFont(m_ansiCodePage);
  if (Top().destination == TDestination::FieldInstruction && m_groups.size() == m_fieldDepth) {
    // The target is worked out only now because the instruction can arrive in pieces, through
    // nested groups and several tokens.
    m_fieldLink = HyperlinkTarget(m_fieldInstruction);
    m_fieldDepth = 0;
  }
  if (Top().destination == TDestination::Picture && m_groups.size() == m_pictureDepth) {
    if (m_picture.IsImage()) m_builder.AppendImage(m_picture);
    m_pictureDepth = 0;
  }
  m_lastPara = Top().para;
  m_groups.pop_back();
  return !m_groups.empty();
}

bool TRtfReader::SkipAfterUnicode(TRtfToken& token) {
  if (token.kind == TRtfTokenKind::Text) {
    const qsizetype skipped = std::min<qsizetype>(m_skipLeft, token.word.size());
    m_skipLeft -= static_cast<int>(skipped);
    token.word = token.word.sliced(skipped);
    return token.word.isEmpty();
  }
  --m_skipLeft;
  return true;
}

void TRtfReader::OnToken(const TRtfToken& token) {
  const TDestination destination = Top().destination;
  if (destination == TDestination::Skip) return;
  if (destination == TDestination::FontTable) return OnFontTable(token);
  if (destination == TDestination::ColorTable) return m_tables.OnColorToken(token);
  if (destination == TDestination::Picture) return OnPicture(token);
  if (destination == TDestination::FieldInstruction) return OnFieldInstruction(token);
  if (destination == TDestination::NestedRowEnd) {
    // A nested table's row ends here; its cells were separated by \nestcell.
    if (token.kind == TRtfTokenKind::ControlWord && LookUpRtfWord(token.word) == TRtfWord::NestRow) {
      EndParagraph();
    }
    return;
  }

  if (token.kind == TRtfTokenKind::ControlWord) {
    const TRtfWord word = LookUpRtfWord(token.word);
    const bool ignorable = std::exchange(Top().ignorable, false);
    // This word, \pn, \shppict and \fldinst are tested before the \* mark takes effect, since they
    // are understood even when marked as ignorable.
    if (word == TRtfWord::NestTableProps) {
      FlushText();
      Top().destination = TDestination::NestedRowEnd;
      return;
    }
    if (word == TRtfWord::Pn) {
      FlushText();
      Top().destination = TDestination::Numbering;
      // Passed on at the paragraph's end, where it makes the builder begin a new list.
      m_numberingSeen = true;
      return;
    }
    if (word == TRtfWord::ShpPict) return;  // {\*\shppict {\pict ...}}: the picture inside counts
    if (word == TRtfWord::FldInst) {
      FlushText();
      Top().destination = TDestination::FieldInstruction;
      m_fieldInstruction.clear();
      // The group was pushed at its brace, so the size now is its own depth; OnGroupEnd compares
      // with it.
      m_fieldDepth = m_groups.size();
      return;
    }
    if (ignorable) {
      // The first word after "\*" names a destination we do not know.
      FlushText();
      Top().destination = TDestination::Skip;
      return;
    }
    if (destination == TDestination::Numbering) return OnNumbering(word, token);
    return OnNormalWord(word, token);
  }
  if (destination == TDestination::Numbering) return;
  switch (token.kind) {
    case TRtfTokenKind::ControlSymbol:
      return OnSymbol(token.symbol);
    case TRtfTokenKind::HexByte:
      return AppendBytes(QByteArrayView(&token.byte, 1));
    case TRtfTokenKind::Text:
      return AppendBytes(token.word);
    default:
      return;  // binary data outside a picture carries no text
  }
}

// A group past the depth limit keeps the deepest kept group's formatting, so
// that closing it restores nothing: its words that would change formatting or
// state are ignored, and a destination in it is skipped whole. Its text,
// characters, cells and paragraph ends are read as anywhere else.
void TRtfReader::OnOverflowToken(const TRtfToken& token) {
  // When the deepest kept group is a picture, a table or another special destination, counted
  // groups are ignored altogether.
  if (m_overflowSkipFrom != 0 || Top().destination != TDestination::Normal) return;
  if (token.kind == TRtfTokenKind::ControlSymbol && token.symbol == '*') {
    m_overflowIgnorable = true;
    return;
  }
  if (token.kind != TRtfTokenKind::ControlWord) return OnToken(token);
  const bool ignorable = std::exchange(m_overflowIgnorable, false);
  switch (LookUpRtfWord(token.word)) {
    case TRtfWord::U:
    case TRtfWord::Tab:
    case TRtfWord::Cell:
    case TRtfWord::Line:
    case TRtfWord::EmDash:
    case TRtfWord::EnDash:
    case TRtfWord::EmSpace:
    case TRtfWord::EnSpace:
    case TRtfWord::QmSpace:
    case TRtfWord::Bullet:
    case TRtfWord::LQuote:
    case TRtfWord::RQuote:
    case TRtfWord::LDblQuote:
    case TRtfWord::RDblQuote:
    case TRtfWord::Par:
      if (!ignorable) OnToken(token);
      return;
    case TRtfWord::FontTable:
    case TRtfWord::ColorTable:
    case TRtfWord::Pn:
    case TRtfWord::PnText:
    case TRtfWord::PnTxt:
    case TRtfWord::SkipDestination:
    case TRtfWord::Pict:
    case TRtfWord::ShpPict:
    case TRtfWord::FldInst:
    case TRtfWord::NestTableProps:
      // Remembers the counted depth, because changing the top group's destination would also
      // silence the kept group after this one closes.
      m_overflowSkipFrom = m_overflowDepth;
      return;
    default:
      if (ignorable) m_overflowSkipFrom = m_overflowDepth;
      return;
  }
}

void TRtfReader::OnSymbol(char symbol) {
  switch (symbol) {
    case '*':
      Top().ignorable = true;
      return;
    case '\\':
    case '{':
    case '}':
      return AppendBytes(QByteArrayView(&symbol, 1));
    case '~':
      return AppendChars(QString(QChar(0x00A0)));
    case '_':
      return AppendChars(QString(QChar(0x2011)));
    case '\n':
      return EndParagraph();
    default:
      return;  // \- (optional hyphen), \: and the rest show nothing
  }
}

void TRtfReader::OnNormalWord(TRtfWord word, const TRtfToken& token) {
  const std::int32_t value = token.parameter;
  // \b and \b1 switch on, \b0 switches off.
  const bool on = !token.hasParameter || value != 0;
  // Words that only add characters keep the pending run open.
  switch (word) {
    case TRtfWord::U: {
      const auto unit = static_cast<char16_t>(static_cast<std::uint16_t>(value));
      AppendChars(QString(QChar(unit)));
      m_skipLeft = Top().unicodeSkip;
      return;
    }
    case TRtfWord::Tab:
    case TRtfWord::Cell:
      return AppendChars(QStringLiteral("\t"));
    case TRtfWord::Line:
      return AppendChars(QString(QChar(QChar::LineSeparator)));
    case TRtfWord::EmDash:
      return AppendChars(QString(QChar(0x2014)));
    case TRtfWord::EnDash:
      return AppendChars(QString(QChar(0x2013)));
    case TRtfWord::EmSpace:
      return AppendChars(QString(QChar(0x2003)));
    case TRtfWord::EnSpace:
      return AppendChars(QString(QChar(0x2002)));
    case TRtfWord::QmSpace:
      return AppendChars(QString(QChar(0x2005)));
    case TRtfWord::Bullet:
      return AppendChars(QString(QChar(0x2022)));
    case TRtfWord::LQuote:
      return AppendChars(QString(QChar(0x2018)));
    case TRtfWord::RQuote:
      return AppendChars(QString(QChar(0x2019)));
    case TRtfWord::LDblQuote:
      return AppendChars(QString(QChar(0x201C)));
    case TRtfWord::RDblQuote:
      return AppendChars(QString(QChar(0x201D)));
    case TRtfWord::Unknown:
      return;
    default:
      break;
  }
  // From here on words may change the state, and the text collected so far still belongs to the
  // old one: in "ab\b cd" the "ab" is written before bold is set.
  FlushText();
  TRtfCharState& chars = Top().chars;
  TRtfParaState& para = Top().para;
  switch (word) {
    case TRtfWord::Ansi:
      m_ansiCodePage = kCodePage1252;
      break;
    case TRtfWord::AnsiCpg:
      m_ansiCodePage = value > 0 ? value : kCodePage1252;
      break;
    case TRtfWord::Mac:
      m_ansiCodePage = 10000;
      break;
    case TRtfWord::Pc:
      m_ansiCodePage = 437;
      break;
    case TRtfWord::Pca:
      m_ansiCodePage = 850;
      break;
    case TRtfWord::Deff:
      m_defaultFont = value;
      // Text that comes before any \f or \plain is thus read with the default font and its code
      // page.
      chars.font = value;
      break;
    case TRtfWord::Uc:
      Top().unicodeSkip = Clamp(value, 0, kMaxUnicodeSkip);
      break;
    case TRtfWord::FontTable:
      Top().destination = TDestination::FontTable;
      m_tables.CommitFont(m_ansiCodePage);
      break;
    case TRtfWord::ColorTable:
      Top().destination = TDestination::ColorTable;
      break;
    case TRtfWord::Field:
      // Without this, a field that is no hyperlink would take over the target of the field before
      // it.
      m_fieldLink.clear();
      break;
    case TRtfWord::FldRslt:
      // Kept in this group's state, the link ends with the result group.
      if (!m_fieldLink.isEmpty()) chars.link = m_builder.AddLink(m_fieldLink);
      break;
    case TRtfWord::Pict:
      Top().destination = TDestination::Picture;
      m_picture = TRtfPicture{};
      m_pictureDepth = m_groups.size();
      break;
    case TRtfWord::PnText:
    case TRtfWord::SkipDestination:
    case TRtfWord::PnTxt:
      Top().destination = TDestination::Skip;
      break;
    case TRtfWord::Par:
      EndParagraph();
      break;
    case TRtfWord::Plain:
      chars = TRtfCharState{};
      // A fresh state has font -1, so the \deff font is put in again.
      chars.font = m_defaultFont;
      break;
    case TRtfWord::F:
      chars.font = value;
      break;
    case TRtfWord::B:
      chars.bold = on;
      break;
    case TRtfWord::I:
      chars.italic = on;
      break;
    case TRtfWord::Ul:
      chars.underline = on;
      break;
    case TRtfWord::UlNone:
      chars.underline = false;
      break;
    case TRtfWord::Strike:
      chars.strike = on;
      break;
    case TRtfWord::FontSize:
      // A bare \fs means 24 half points; a given size is kept between 1 and 1638 pt.
      chars.halfPoints = token.hasParameter ? Clamp(value, 2, 3276) : TRtfCharState::kDefaultHalfPoints;
      break;
    case TRtfWord::Cf:
      chars.foreground = value;
      break;
    case TRtfWord::Highlight:
      chars.background = value;
      break;
    case TRtfWord::Super:
      chars.position = TRtfVerticalPosition::Super;
      break;
    case TRtfWord::Sub:
      chars.position = TRtfVerticalPosition::Sub;
      break;
    case TRtfWord::NoSuperSub:
      chars.position = TRtfVerticalPosition::Normal;
      break;
    case TRtfWord::Pard:
      // This also sets the list kind to none, so a paragraph after \pard is no list item unless
      // numbering words follow.
      para = TRtfParaState{};
      break;
    case TRtfWord::Ql:
      para.alignment = Qt::AlignLeft;
      break;
    case TRtfWord::Qc:
      para.alignment = Qt::AlignHCenter;
      break;
    case TRtfWord::Qr:
      para.alignment = Qt::AlignRight;
      break;
    case TRtfWord::Qj:
      para.alignment = Qt::AlignJustify;
      break;
    case TRtfWord::Li:
      para.leftIndent = Clamp(value, -kMaxIndent, kMaxIndent);
      break;
    case TRtfWord::Ri:
      para.rightIndent = Clamp(value, -kMaxIndent, kMaxIndent);
      break;
    case TRtfWord::Fi:
      para.firstIndent = Clamp(value, -kMaxIndent, kMaxIndent);
      break;
    case TRtfWord::Sb:
      para.spaceBefore = Clamp(value, 0, kMaxIndent);
      break;
    case TRtfWord::Sa:
      para.spaceAfter = Clamp(value, 0, kMaxIndent);
      break;
    case TRtfWord::Ls:
      // The word itself tells no list kind here, so a bullet stands in unless numbering words have
      // already chosen one.
      if (para.list == TRtfListStyle::None) para.list = TRtfListStyle::Bullet;
      break;
    default:
      // Numbering words outside a {\pn} group (the older flat form) act the same.
      ApplyNumbering(para, word, token);
      break;
  }
}

void TRtfReader::OnNumbering(TRtfWord word, const TRtfToken& token) {
  if (word == TRtfWord::PnTxt) {
    Top().destination = TDestination::Skip;
    return;
  }
  // The {\*\pn} group describes the paragraph of the group around it.
  TGroup& owner = m_groups.size() >= 2 ? m_groups[m_groups.size() - 2] : Top();
  // The state of this group is lost at its closing brace, so the paragraph around it must be
  // changed directly; the group's own copy is kept in step.
  ApplyNumbering(owner.para, word, token);
  ApplyNumbering(Top().para, word, token);
}

void TRtfReader::ApplyNumbering(TRtfParaState& para, TRtfWord word, const TRtfToken& token) {
  switch (word) {
    case TRtfWord::PnLvlBlt:
      para.list = TRtfListStyle::Bullet;
      break;
    case TRtfWord::PnLvlBody:
    case TRtfWord::PnLvl:
      // The level word asks for numbers but must not undo a finer choice: after \pnlcltr the list
      // stays in lower-case letters, and in the other order \pnlcltr replaces the decimal.
      if (para.list == TRtfListStyle::None || para.list == TRtfListStyle::Bullet) {
        para.list = TRtfListStyle::Decimal;
      }
      break;
    case TRtfWord::PnDec:
      para.list = TRtfListStyle::Decimal;
      break;
    case TRtfWord::PnUcLtr:
      para.list = TRtfListStyle::UpperAlpha;
      break;
    case TRtfWord::PnLcLtr:
      para.list = TRtfListStyle::LowerAlpha;
      break;
    case TRtfWord::PnUcRm:
      para.list = TRtfListStyle::UpperRoman;
      break;
    case TRtfWord::PnLcRm:
      para.list = TRtfListStyle::LowerRoman;
      break;
    case TRtfWord::PnStart:
      para.listStart = Clamp(token.parameter, 0, 32767);
      break;
    default:
      break;
  }
}

void TRtfReader::OnFontTable(const TRtfToken& token) {
  if (token.kind == TRtfTokenKind::ControlSymbol && token.symbol == '*') {
    Top().ignorable = true;
    return;
  }
  const bool ignorable = token.kind == TRtfTokenKind::ControlWord && std::exchange(Top().ignorable, false);
  if (!m_tables.OnFontToken(token, ignorable, m_ansiCodePage)) Top().destination = TDestination::Skip;
}

void TRtfReader::OnPicture(const TRtfToken& token) {
  switch (token.kind) {
    case TRtfTokenKind::ControlWord:
      // {\*\picprop ...}, {\*\blipuid ...}: not picture data
      if (std::exchange(Top().ignorable, false)) {
        Top().destination = TDestination::Skip;
      } else {
        m_picture.OnWord(token.word, token.hasParameter, token.parameter);
      }
      return;
    case TRtfTokenKind::ControlSymbol:
      if (token.symbol == '*') Top().ignorable = true;
      return;
    case TRtfTokenKind::Text:
      return m_picture.OnHexText(token.word);
    case TRtfTokenKind::Binary:
      return m_picture.OnBinary(token.word);
    default:
      return;
  }
}

void TRtfReader::OnFieldInstruction(const TRtfToken& token) {
  switch (token.kind) {
    case TRtfTokenKind::ControlWord:
      if (std::exchange(Top().ignorable, false)) {  // {\*\datafield ...}
        Top().destination = TDestination::Skip;
      } else if (LookUpRtfWord(token.word) == TRtfWord::U) {
        m_fieldInstruction.append(QChar(static_cast<char16_t>(static_cast<std::uint16_t>(token.parameter))));
        m_skipLeft = Top().unicodeSkip;
      }
      return;
    case TRtfTokenKind::ControlSymbol:
      if (token.symbol == '*') Top().ignorable = true;
      // RTF writes the switch \l as two backslashes and an l; the backslash is put back here so
      // that HyperlinkTarget finds "\l".
      if (token.symbol == '\\' || token.symbol == '{' || token.symbol == '}')
        m_fieldInstruction.append(token.symbol);
      return;
    case TRtfTokenKind::HexByte:
      m_fieldInstruction.append(
          m_decoder.Decode(QByteArray(1, static_cast<char>(token.byte)), m_ansiCodePage));
      return;
    case TRtfTokenKind::Text:
      m_fieldInstruction.append(m_decoder.Decode(token.word.toByteArray(), m_ansiCodePage));
      return;
    default:
      return;
  }
}

// An explicit \cpg wins over the charset, and the charset over the document. Charset 204 gives
// 1251, charset 0 stays 1252 in any document, and a font that is not in the table or has no usable
// charset gets the document's page.
int TRtfReader::CodePageOfFont(int index) const {
  if (const TRtfFont* font = m_builder.FindFont(index); font != nullptr) {
    if (font->codePage > 0) return font->codePage;
    if (const int codePage = CodePageOfCharset(font->charset); codePage != 0) return codePage;
  }
  return m_ansiCodePage;
}

void TRtfReader::AppendBytes(QByteArrayView bytes) {
  const int codePage = CodePageOfFont(Top().chars.font);
  // Bytes of one code page are kept together, so \'82\'a0 in page 932 decodes to one Japanese
  // character; a new page closes the run, for bytes of two pages cannot be decoded in one go.
  if (!m_pendingBytes.isEmpty() && codePage != m_pendingCodePage) FlushBytes();
  m_pendingCodePage = codePage;
  m_pendingBytes.append(bytes);
}

void TRtfReader::AppendChars(const QString& text) {
  // Bytes already waiting come before this text, so they are decoded first to keep the order.
  FlushBytes();
  m_pendingText.append(text);
}

void TRtfReader::FlushBytes() {
  if (m_pendingBytes.isEmpty()) return;
  m_pendingText.append(m_decoder.Decode(m_pendingBytes, m_pendingCodePage));
  m_pendingBytes.clear();
}

void TRtfReader::FlushText() {
  FlushBytes();
  // Top() below needs a group; the end of the outermost one has already flushed its text.
  if (m_pendingText.isEmpty() || m_groups.empty()) return;
  // Characters the document would take for structure (paragraph separators,
  // frame markers, control codes) never reach it as text.
  QString text;
  text.reserve(m_pendingText.size());
  for (QChar c : std::as_const(m_pendingText)) {
    const char16_t unit = c.unicode();
    if (unit == u'\t' || unit == QChar::LineSeparator) {
      text.append(c);
    } else if (unit == QChar::ParagraphSeparator) {
      // As a line separator it breaks the line without adding a block that the builder does not
      // know of.
      text.append(QChar(QChar::LineSeparator));
    } else if (unit < 0x20 || unit == 0x7F || unit == 0xFDD0 || unit == 0xFDD1 || unit >= 0xFFFE ||
               unit == QChar::ObjectReplacementCharacter) {
      continue;
    } else {
      text.append(c);
    }
  }
  m_pendingText.clear();
  m_builder.AppendText(text, Top().chars);
}

void TRtfReader::EndParagraph() {
  FlushText();
  m_builder.EndParagraph(Top().para, m_numberingSeen);
  // The following paragraph can join the same list unless it brings its own \pn group.
  m_numberingSeen = false;
}

}  // namespace

bool IsRtf(QByteArrayView bytes) {
  // Only the exact lower-case prefix counts; a blank before the brace makes the answer false.
  return bytes.startsWith(QByteArrayView("{\\rtf"));
}

TRtfReadResult ReadRtf(QByteArrayView rtf, QTextDocument& document) {
  if (!IsRtf(rtf)) {
    // The old content is cleared here too, so that the caller does not find it after a failed
    // read.
    document.clear();
    return {TRtfReadStatus::NotRtf, QStringLiteral("Text is not rich text")};
  }
  TRtfReader reader(rtf, document);
  return reader.Run();
}

}  // namespace zelvane
