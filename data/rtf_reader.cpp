#include "data/rtf_reader.h"

#include <QTextDocument>
#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "data/rtf_code_page.h"
#include "data/rtf_document_builder.h"
#include "data/rtf_format_state.h"
#include "data/rtf_picture.h"
#include "data/rtf_tokenizer.h"

namespace zelvane {
namespace {

enum class TDestination { Normal, Skip, FontTable, ColorTable, Numbering, Picture };

enum class TWord {
  Unknown,
  // document
  Ansi,
  AnsiCpg,
  Mac,
  Pc,
  Pca,
  Deff,
  Uc,
  U,
  // destinations
  FontTable,
  ColorTable,
  Pn,
  PnText,
  SkipDestination,
  Pict,
  ShpPict,
  // font and colour table entries
  F,
  FCharset,
  Cpg,
  Red,
  Green,
  Blue,
  // characters
  Par,
  Line,
  Tab,
  Cell,
  EmDash,
  EnDash,
  EmSpace,
  EnSpace,
  QmSpace,
  Bullet,
  LQuote,
  RQuote,
  LDblQuote,
  RDblQuote,
  // character format
  Plain,
  B,
  I,
  Ul,
  UlNone,
  Strike,
  FontSize,
  Cf,
  Highlight,
  Super,
  Sub,
  NoSuperSub,
  // paragraph format
  Pard,
  Ql,
  Qc,
  Qr,
  Qj,
  Li,
  Ri,
  Fi,
  Sb,
  Sa,
  Ls,
  // numbering
  PnLvlBlt,
  PnLvlBody,
  PnLvl,
  PnDec,
  PnUcLtr,
  PnLcLtr,
  PnUcRm,
  PnLcRm,
  PnStart,
  PnTxt,
};

const std::unordered_map<std::string_view, TWord>& Words() {
  static const std::unordered_map<std::string_view, TWord> words = {
      {"ansi", TWord::Ansi},
      {"ansicpg", TWord::AnsiCpg},
      {"mac", TWord::Mac},
      {"pc", TWord::Pc},
      {"pca", TWord::Pca},
      {"deff", TWord::Deff},
      {"uc", TWord::Uc},
      {"u", TWord::U},
      {"fonttbl", TWord::FontTable},
      {"colortbl", TWord::ColorTable},
      {"pn", TWord::Pn},
      {"pntext", TWord::PnText},
      {"listtext", TWord::PnText},
      {"info", TWord::SkipDestination},
      {"stylesheet", TWord::SkipDestination},
      {"pict", TWord::Pict},
      {"shppict", TWord::ShpPict},
      {"object", TWord::SkipDestination},
      {"nonshppict", TWord::SkipDestination},
      {"header", TWord::SkipDestination},
      {"headerl", TWord::SkipDestination},
      {"headerr", TWord::SkipDestination},
      {"headerf", TWord::SkipDestination},
      {"footer", TWord::SkipDestination},
      {"footerl", TWord::SkipDestination},
      {"footerr", TWord::SkipDestination},
      {"footerf", TWord::SkipDestination},
      {"footnote", TWord::SkipDestination},
      {"annotation", TWord::SkipDestination},
      {"fldinst", TWord::SkipDestination},
      {"listtable", TWord::SkipDestination},
      {"listoverridetable", TWord::SkipDestination},
      {"revtbl", TWord::SkipDestination},
      {"rsidtbl", TWord::SkipDestination},
      {"filetbl", TWord::SkipDestination},
      {"xmlnstbl", TWord::SkipDestination},
      {"themedata", TWord::SkipDestination},
      {"colorschememapping", TWord::SkipDestination},
      {"latentstyles", TWord::SkipDestination},
      {"datastore", TWord::SkipDestination},
      {"generator", TWord::SkipDestination},
      {"bkmkstart", TWord::SkipDestination},
      {"bkmkend", TWord::SkipDestination},
      {"xe", TWord::SkipDestination},
      {"tc", TWord::SkipDestination},
      {"template", TWord::SkipDestination},
      {"userprops", TWord::SkipDestination},
      {"docvar", TWord::SkipDestination},
      {"f", TWord::F},
      {"fcharset", TWord::FCharset},
      {"cpg", TWord::Cpg},
      {"red", TWord::Red},
      {"green", TWord::Green},
      {"blue", TWord::Blue},
      {"par", TWord::Par},
      {"sect", TWord::Par},
      {"page", TWord::Par},
      {"row", TWord::Par},
      {"line", TWord::Line},
      {"tab", TWord::Tab},
      {"cell", TWord::Cell},
      {"emdash", TWord::EmDash},
      {"endash", TWord::EnDash},
      {"emspace", TWord::EmSpace},
      {"enspace", TWord::EnSpace},
      {"qmspace", TWord::QmSpace},
      {"bullet", TWord::Bullet},
      {"lquote", TWord::LQuote},
      {"rquote", TWord::RQuote},
      {"ldblquote", TWord::LDblQuote},
      {"rdblquote", TWord::RDblQuote},
      {"plain", TWord::Plain},
      {"b", TWord::B},
      {"i", TWord::I},
      {"ul", TWord::Ul},
      {"uld", TWord::Ul},
      {"uldb", TWord::Ul},
      {"uldash", TWord::Ul},
      {"ulw", TWord::Ul},
      {"ulth", TWord::Ul},
      {"ulwave", TWord::Ul},
      {"ulnone", TWord::UlNone},
      {"strike", TWord::Strike},
      {"striked", TWord::Strike},
      {"fs", TWord::FontSize},
      {"cf", TWord::Cf},
      {"highlight", TWord::Highlight},
      {"cb", TWord::Highlight},
      {"chcbpat", TWord::Highlight},
      {"super", TWord::Super},
      {"sub", TWord::Sub},
      {"nosupersub", TWord::NoSuperSub},
      {"pard", TWord::Pard},
      {"ql", TWord::Ql},
      {"qc", TWord::Qc},
      {"qr", TWord::Qr},
      {"qj", TWord::Qj},
      {"li", TWord::Li},
      {"ri", TWord::Ri},
      {"fi", TWord::Fi},
      {"sb", TWord::Sb},
      {"sa", TWord::Sa},
      {"ls", TWord::Ls},
      {"pnlvlblt", TWord::PnLvlBlt},
      {"pnlvlbody", TWord::PnLvlBody},
      {"pnlvl", TWord::PnLvl},
      {"pndec", TWord::PnDec},
      {"pnucltr", TWord::PnUcLtr},
      {"pnlcltr", TWord::PnLcLtr},
      {"pnucrm", TWord::PnUcRm},
      {"pnlcrm", TWord::PnLcRm},
      {"pnstart", TWord::PnStart},
      {"pntxta", TWord::PnTxt},
      {"pntxtb", TWord::PnTxt},
  };
  return words;
}

TWord LookUp(QByteArrayView word) {
  const auto& words = Words();
  const auto found = words.find(std::string_view(word.data(), static_cast<std::size_t>(word.size())));
  return found == words.end() ? TWord::Unknown : found->second;
}

constexpr int kMaxIndent = 31680;  // 22 inches in twips
constexpr int kMaxUnicodeSkip = 64;

int Clamp(std::int32_t value, int low, int high) {
  return std::clamp<std::int32_t>(value, low, high);
}

struct TGroup {
  TDestination destination = TDestination::Normal;
  TRtfCharState chars;
  TRtfParaState para;
  int unicodeSkip = 1;     // \uc
  bool ignorable = false;  // "\*" seen: an unknown destination word is skipped whole
};

class TRtfReader {
 public:
  TRtfReader(QByteArrayView rtf, QTextDocument& document) : m_tokens(rtf), m_builder(document) {}
  TRtfReadResult Run();

 private:
  void OnGroupStart();
  bool OnGroupEnd();  // false once the outermost group has closed
  void OnToken(const TRtfToken& token);
  bool SkipAfterUnicode(TRtfToken& token);
  void OnNormalWord(TWord word, const TRtfToken& token);
  void OnSymbol(char symbol);
  void OnFontTable(const TRtfToken& token);
  void OnColorTable(const TRtfToken& token);
  void OnPicture(const TRtfToken& token);
  void OnNumbering(TWord word, const TRtfToken& token);
  void ApplyNumbering(TRtfParaState& para, TWord word, const TRtfToken& token);

  void AppendBytes(QByteArrayView bytes);
  void AppendChars(const QString& text);
  void FlushBytes();
  void FlushText();
  void EndParagraph();
  void CommitFont();
  int CodePageOfFont(int index) const;

  TGroup& Top() { return m_groups.back(); }

  TRtfTokenizer m_tokens;
  TRtfDocumentBuilder m_builder;
  TRtfByteDecoder m_decoder;
  std::vector<TGroup> m_groups;
  TRtfParaState m_lastPara;
  int m_ansiCodePage = kCodePage1252;
  int m_defaultFont = -1;
  int m_skipLeft = 0;            // characters still to skip after a \uN
  bool m_numberingSeen = false;  // the paragraph defines its numbering itself

  QByteArray m_pendingBytes;
  int m_pendingCodePage = 0;
  QString m_pendingText;

  int m_fontIndex = -1;  // the font table entry being read
  TRtfFont m_font;
  QByteArray m_fontName;
  int m_red = -1, m_green = -1, m_blue = -1;

  TRtfPicture m_picture;  // the {\pict} group being read
  std::size_t m_pictureDepth = 0;
};

TRtfReadResult TRtfReader::Run() {
  TRtfReadResult result;
  for (;;) {
    TRtfToken token = m_tokens.Next();
    if (token.kind == TRtfTokenKind::End) break;
    if (token.kind == TRtfTokenKind::GroupStart) {
      if (m_groups.size() >= static_cast<std::size_t>(kMaxRtfGroupDepth)) {
        result.status = TRtfReadStatus::TooDeep;
        result.message = QStringLiteral("Rich text is nested too deeply");
        break;
      }
      OnGroupStart();
      continue;
    }
    if (token.kind == TRtfTokenKind::GroupEnd) {
      if (!OnGroupEnd()) break;
      continue;
    }
    if (m_groups.empty()) continue;
    if (m_skipLeft > 0 && SkipAfterUnicode(token)) continue;
    OnToken(token);
  }
  FlushText();
  m_builder.Finish(m_groups.empty() ? m_lastPara : Top().para);
  return result;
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
  FlushText();
  m_skipLeft = 0;
  if (Top().destination == TDestination::FontTable) CommitFont();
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
  if (destination == TDestination::ColorTable) return OnColorTable(token);
  if (destination == TDestination::Picture) return OnPicture(token);

  if (token.kind == TRtfTokenKind::ControlWord) {
    const TWord word = LookUp(token.word);
    const bool ignorable = std::exchange(Top().ignorable, false);
    if (word == TWord::Pn) {
      FlushText();
      Top().destination = TDestination::Numbering;
      m_numberingSeen = true;
      return;
    }
    if (word == TWord::ShpPict) return;  // {\*\shppict {\pict ...}}: the picture inside counts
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

void TRtfReader::OnNormalWord(TWord word, const TRtfToken& token) {
  const std::int32_t value = token.parameter;
  const bool on = !token.hasParameter || value != 0;
  // Words that only add characters keep the pending run open.
  switch (word) {
    case TWord::U: {
      const auto unit = static_cast<char16_t>(static_cast<std::uint16_t>(value));
      AppendChars(QString(QChar(unit)));
      m_skipLeft = Top().unicodeSkip;
      return;
    }
    case TWord::Tab:
    case TWord::Cell:
      return AppendChars(QStringLiteral("\t"));
    case TWord::Line:
      return AppendChars(QString(QChar(QChar::LineSeparator)));
    case TWord::EmDash:
      return AppendChars(QString(QChar(0x2014)));
    case TWord::EnDash:
      return AppendChars(QString(QChar(0x2013)));
    case TWord::EmSpace:
      return AppendChars(QString(QChar(0x2003)));
    case TWord::EnSpace:
      return AppendChars(QString(QChar(0x2002)));
    case TWord::QmSpace:
      return AppendChars(QString(QChar(0x2005)));
    case TWord::Bullet:
      return AppendChars(QString(QChar(0x2022)));
    case TWord::LQuote:
      return AppendChars(QString(QChar(0x2018)));
    case TWord::RQuote:
      return AppendChars(QString(QChar(0x2019)));
    case TWord::LDblQuote:
      return AppendChars(QString(QChar(0x201C)));
    case TWord::RDblQuote:
      return AppendChars(QString(QChar(0x201D)));
    case TWord::Unknown:
      return;
    default:
      break;
  }
  FlushText();
  TRtfCharState& chars = Top().chars;
  TRtfParaState& para = Top().para;
  switch (word) {
    case TWord::Ansi:
      m_ansiCodePage = kCodePage1252;
      break;
    case TWord::AnsiCpg:
      m_ansiCodePage = value > 0 ? value : kCodePage1252;
      break;
    case TWord::Mac:
      m_ansiCodePage = 10000;
      break;
    case TWord::Pc:
      m_ansiCodePage = 437;
      break;
    case TWord::Pca:
      m_ansiCodePage = 850;
      break;
    case TWord::Deff:
      m_defaultFont = value;
      chars.font = value;
      break;
    case TWord::Uc:
      Top().unicodeSkip = Clamp(value, 0, kMaxUnicodeSkip);
      break;
    case TWord::FontTable:
      Top().destination = TDestination::FontTable;
      m_fontIndex = -1;
      break;
    case TWord::ColorTable:
      Top().destination = TDestination::ColorTable;
      break;
    case TWord::Pict:
      Top().destination = TDestination::Picture;
      m_picture = TRtfPicture{};
      m_pictureDepth = m_groups.size();
      break;
    case TWord::PnText:
    case TWord::SkipDestination:
    case TWord::PnTxt:
      Top().destination = TDestination::Skip;
      break;
    case TWord::Par:
      EndParagraph();
      break;
    case TWord::Plain:
      chars = TRtfCharState{};
      chars.font = m_defaultFont;
      break;
    case TWord::F:
      chars.font = value;
      break;
    case TWord::B:
      chars.bold = on;
      break;
    case TWord::I:
      chars.italic = on;
      break;
    case TWord::Ul:
      chars.underline = on;
      break;
    case TWord::UlNone:
      chars.underline = false;
      break;
    case TWord::Strike:
      chars.strike = on;
      break;
    case TWord::FontSize:
      chars.halfPoints = token.hasParameter ? Clamp(value, 2, 3276) : TRtfCharState::kDefaultHalfPoints;
      break;
    case TWord::Cf:
      chars.foreground = value;
      break;
    case TWord::Highlight:
      chars.background = value;
      break;
    case TWord::Super:
      chars.position = TRtfVerticalPosition::Super;
      break;
    case TWord::Sub:
      chars.position = TRtfVerticalPosition::Sub;
      break;
    case TWord::NoSuperSub:
      chars.position = TRtfVerticalPosition::Normal;
      break;
    case TWord::Pard:
      para = TRtfParaState{};
      break;
    case TWord::Ql:
      para.alignment = Qt::AlignLeft;
      break;
    case TWord::Qc:
      para.alignment = Qt::AlignHCenter;
      break;
    case TWord::Qr:
      para.alignment = Qt::AlignRight;
      break;
    case TWord::Qj:
      para.alignment = Qt::AlignJustify;
      break;
    case TWord::Li:
      para.leftIndent = Clamp(value, -kMaxIndent, kMaxIndent);
      break;
    case TWord::Ri:
      para.rightIndent = Clamp(value, -kMaxIndent, kMaxIndent);
      break;
    case TWord::Fi:
      para.firstIndent = Clamp(value, -kMaxIndent, kMaxIndent);
      break;
    case TWord::Sb:
      para.spaceBefore = Clamp(value, 0, kMaxIndent);
      break;
    case TWord::Sa:
      para.spaceAfter = Clamp(value, 0, kMaxIndent);
      break;
    case TWord::Ls:
      if (para.list == TRtfListStyle::None) para.list = TRtfListStyle::Bullet;
      break;
    default:
      // Numbering words outside a {\pn} group (the older flat form) act the same.
      ApplyNumbering(para, word, token);
      break;
  }
}

void TRtfReader::OnNumbering(TWord word, const TRtfToken& token) {
  if (word == TWord::PnTxt) {
    Top().destination = TDestination::Skip;
    return;
  }
  // The {\*\pn} group describes the paragraph of the group around it.
  TGroup& owner = m_groups.size() >= 2 ? m_groups[m_groups.size() - 2] : Top();
  ApplyNumbering(owner.para, word, token);
  ApplyNumbering(Top().para, word, token);
}

void TRtfReader::ApplyNumbering(TRtfParaState& para, TWord word, const TRtfToken& token) {
  switch (word) {
    case TWord::PnLvlBlt:
      para.list = TRtfListStyle::Bullet;
      break;
    case TWord::PnLvlBody:
    case TWord::PnLvl:
      if (para.list == TRtfListStyle::None || para.list == TRtfListStyle::Bullet) {
        para.list = TRtfListStyle::Decimal;
      }
      break;
    case TWord::PnDec:
      para.list = TRtfListStyle::Decimal;
      break;
    case TWord::PnUcLtr:
      para.list = TRtfListStyle::UpperAlpha;
      break;
    case TWord::PnLcLtr:
      para.list = TRtfListStyle::LowerAlpha;
      break;
    case TWord::PnUcRm:
      para.list = TRtfListStyle::UpperRoman;
      break;
    case TWord::PnLcRm:
      para.list = TRtfListStyle::LowerRoman;
      break;
    case TWord::PnStart:
      para.listStart = Clamp(token.parameter, 0, 32767);
      break;
    default:
      break;
  }
}

void TRtfReader::OnFontTable(const TRtfToken& token) {
  if (token.kind == TRtfTokenKind::ControlWord) {
    const TWord word = LookUp(token.word);
    if (std::exchange(Top().ignorable, false)) {  // {\*\panose ...}, {\*\falt ...}
      Top().destination = TDestination::Skip;
      return;
    }
    switch (word) {
      case TWord::F:
        CommitFont();
        m_fontIndex = token.parameter;
        break;
      case TWord::FCharset:
        m_font.charset = token.parameter;
        break;
      case TWord::Cpg:
        m_font.codePage = token.parameter;
        break;
      default:
        break;
    }
    return;
  }
  if (token.kind == TRtfTokenKind::ControlSymbol) {
    if (token.symbol == '*') Top().ignorable = true;
    if (token.symbol == '\\' || token.symbol == '{' || token.symbol == '}') m_fontName.append(token.symbol);
    return;
  }
  if (token.kind == TRtfTokenKind::HexByte) {
    m_fontName.append(static_cast<char>(token.byte));
    return;
  }
  if (token.kind != TRtfTokenKind::Text) return;
  for (char c : token.word) {
    if (c == ';') {
      CommitFont();
    } else {
      m_fontName.append(c);
    }
  }
}

void TRtfReader::CommitFont() {
  if (m_fontIndex >= 0 || !m_fontName.isEmpty()) {
    if (m_fontIndex >= 0) {
      int codePage = m_font.codePage > 0 ? m_font.codePage : CodePageOfCharset(m_font.charset);
      if (codePage == 0) codePage = m_ansiCodePage;
      m_font.name = m_decoder.Decode(m_fontName, codePage).trimmed();
      m_builder.AddFont(m_fontIndex, m_font);
    }
  }
  m_fontIndex = -1;
  m_font = TRtfFont{};
  m_fontName.clear();
}

void TRtfReader::OnColorTable(const TRtfToken& token) {
  if (token.kind == TRtfTokenKind::ControlWord) {
    const int value = Clamp(token.parameter, 0, 255);
    switch (LookUp(token.word)) {
      case TWord::Red:
        m_red = value;
        break;
      case TWord::Green:
        m_green = value;
        break;
      case TWord::Blue:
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
    if (m_red < 0 && m_green < 0 && m_blue < 0) {
      m_builder.AddColor(QColor());  // the automatic colour
    } else {
      m_builder.AddColor(QColor(std::max(m_red, 0), std::max(m_green, 0), std::max(m_blue, 0)));
    }
    m_red = m_green = m_blue = -1;
  }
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

int TRtfReader::CodePageOfFont(int index) const {
  if (const TRtfFont* font = m_builder.FindFont(index); font != nullptr) {
    if (font->codePage > 0) return font->codePage;
    if (const int codePage = CodePageOfCharset(font->charset); codePage != 0) return codePage;
  }
  return m_ansiCodePage;
}

void TRtfReader::AppendBytes(QByteArrayView bytes) {
  const int codePage = CodePageOfFont(Top().chars.font);
  if (!m_pendingBytes.isEmpty() && codePage != m_pendingCodePage) FlushBytes();
  m_pendingCodePage = codePage;
  m_pendingBytes.append(bytes);
}

void TRtfReader::AppendChars(const QString& text) {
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
  m_numberingSeen = false;
}

}  // namespace

bool IsRtf(QByteArrayView bytes) {
  return bytes.startsWith(QByteArrayView("{\\rtf"));
}

TRtfReadResult ReadRtf(QByteArrayView rtf, QTextDocument& document) {
  if (!IsRtf(rtf)) {
    document.clear();
    return {TRtfReadStatus::NotRtf, QStringLiteral("Text is not rich text")};
  }
  TRtfReader reader(rtf, document);
  return reader.Run();
}

}  // namespace zelvane
