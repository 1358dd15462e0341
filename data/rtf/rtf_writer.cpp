/*
 * Writes a text document as RTF in two passes over its blocks. The first pass gathers fonts and
 * colours, because their tables stand in the header before the text that refers to them by index;
 * the second writes each block as paragraph words, list marks, character runs and pictures.
 * Character formatting is written as differences from the state last written, which therefore has
 * to be restored when a group that changed it closes. The output is ASCII: other characters become
 * escapes.
 */
#include "data/rtf/rtf_writer.h"

#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextList>
#include <QTextListFormat>
#include <QUrl>
#include <cmath>
#include <optional>
#include <vector>

#include "data/rtf/rtf_code_page.h"
#include "data/rtf/rtf_format_state.h"

namespace zelvane {
namespace {

// 18 points, used as the left indent of list paragraphs and, negated, as the hanging indent of
// their first line.
constexpr int kListIndentTwips = 360;

// Only the first family of the format's list is used, since a font table entry here holds one
// name.
QString FamilyOf(const QTextCharFormat& format, const QString& fallback) {
  const QStringList families = format.fontFamilies().toStringList();
  if (!families.isEmpty() && !families.first().isEmpty()) return families.first();
  return fallback;
}

// An unset property and an empty brush both give an invalid colour, which ColorIndex maps to entry
// 0.
QColor BrushColor(const QTextCharFormat& format, QTextFormat::Property property) {
  if (!format.hasProperty(property)) return {};
  const QBrush brush = format.brushProperty(property);
  return brush.style() == Qt::NoBrush ? QColor() : brush.color();
}

TRtfListStyle ListStyleOf(const QTextListFormat& format) {
  switch (format.style()) {
    case QTextListFormat::ListDecimal:
      return TRtfListStyle::Decimal;
    case QTextListFormat::ListLowerAlpha:
      return TRtfListStyle::LowerAlpha;
    case QTextListFormat::ListUpperAlpha:
      return TRtfListStyle::UpperAlpha;
    case QTextListFormat::ListLowerRoman:
      return TRtfListStyle::LowerRoman;
    case QTextListFormat::ListUpperRoman:
      return TRtfListStyle::UpperRoman;
    // Disc, circle, square and any style not listed above become a plain bullet.
    default:
      return TRtfListStyle::Bullet;
  }
}

// A twip is a twentieth of a point: 10.5 points give 210.
int Twips(qreal points) {
  return static_cast<int>(std::lround(points * 20.0));
}

// Good for one Run: the tables and the output only grow and are not cleared.
class TRtfWriter {
 public:
  explicit TRtfWriter(const QTextDocument& document) : m_document(document) {}
  QByteArray Run();

 private:
  void CollectTables();
  int FontIndex(const QString& family);
  int ColorIndex(const QColor& color);
  TRtfCharState CharState(const QTextCharFormat& format);
  void WriteHeader();
  void WriteBlock(const QTextBlock& block, const QTextBlock& previous);
  void WriteParagraphFormat(const QTextBlockFormat& format, bool inList, bool absolute);
  void WriteListText(const QTextBlock& block, QTextList& list);
  void WriteNumbering(QTextList& list);
  void WriteCharState(const TRtfCharState& state);
  void WritePicture(const QTextImageFormat& image);
  void SetLink(const QString& href);
  void Word(const char* word);
  void Word(const char* word, int value);
  void Text(QStringView text, bool inFontName = false);

  const QTextDocument& m_document;
  QString m_defaultFamily;
  std::vector<QString> m_fonts;
  std::vector<QColor> m_colors;  // entry 0 is the automatic colour
  // Stays -1 until CollectTables meets a bulleted list.
  int m_symbolFont = -1;
  // The character state in force at the end of the output. Empty means not known, so the next run
  // writes every property.
  std::optional<TRtfCharState> m_chars;
  QString m_link;  // the hyperlink whose field is open; empty when none
  // The state from outside the open field, put back when the field's groups close.
  std::optional<TRtfCharState> m_charsBeforeLink;
  QByteArray m_out;
  // Set after a control word, whose name or number would otherwise swallow a letter or digit that
  // follows. Code that appends to the output directly has to keep it right.
  bool m_needDelimiter = false;
};

// Finds the family or appends it. Indexes stay valid because entries are never removed or
// reordered.
int TRtfWriter::FontIndex(const QString& family) {
  for (std::size_t i = 0; i < m_fonts.size(); ++i) {
    if (m_fonts[i] == family) return static_cast<int>(i);
  }
  m_fonts.push_back(family);
  return static_cast<int>(m_fonts.size() - 1);
}

int TRtfWriter::ColorIndex(const QColor& color) {
  if (!color.isValid()) return 0;
  const QRgb rgb = color.rgb();
  // The search starts at 1: the invalid colour in entry 0 also reports black as its RGB value, so
  // real black would be taken for the automatic colour.
  for (std::size_t i = 1; i < m_colors.size(); ++i) {
    if (m_colors[i].rgb() == rgb) return static_cast<int>(i);
  }
  // Built from the RGB value alone, so transparency is dropped and colours that differ only in it
  // share an entry.
  m_colors.push_back(QColor(rgb));
  return static_cast<int>(m_colors.size() - 1);
}

// Maps a Qt format to the state the writer compares. It adds missing fonts and colours to the
// tables, which is what the first pass calls it for; in the second pass the same formats find
// their entries.
TRtfCharState TRtfWriter::CharState(const QTextCharFormat& format) {
  TRtfCharState state;
  state.font = FontIndex(FamilyOf(format, m_defaultFamily));
  qreal points = format.hasProperty(QTextFormat::FontPointSize) ? format.fontPointSize() : 0;
  // A format without a size takes the document's default. That is -1 when the default font is
  // sized in pixels, and then the fixed default below applies.
  if (points <= 0) points = m_document.defaultFont().pointSizeF();
  // \fs counts half points, so 10.5 points give 21. The clamp keeps the result within 2 to 3276.
  state.halfPoints = points > 0 ? std::clamp(static_cast<int>(std::lround(points * 2)), 2, 3276)
                                : TRtfCharState::kDefaultHalfPoints;
  // RTF bold is on or off: weights above Medium, such as DemiBold, count as bold.
  state.bold = format.fontWeight() > QFont::Medium;
  state.italic = format.fontItalic();
  state.underline = format.fontUnderline();
  state.strike = format.fontStrikeOut();
  state.foreground = ColorIndex(BrushColor(format, QTextFormat::ForegroundBrush));
  state.background = ColorIndex(BrushColor(format, QTextFormat::BackgroundBrush));
  if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript) {
    state.position = TRtfVerticalPosition::Super;
  } else if (format.verticalAlignment() == QTextCharFormat::AlignSubScript) {
    state.position = TRtfVerticalPosition::Sub;
  }
  return state;
}

void TRtfWriter::CollectTables() {
  m_defaultFamily = m_document.defaultFont().family();
  // Without a font database (no GUI application) the default family is empty;
  // a font table entry needs a name.
  if (m_defaultFamily.isEmpty()) m_defaultFamily = QStringLiteral("Arial");
  // The default family has to be entry 0, since the header's \deff0 and the numbers of lists refer
  // to it by that index.
  m_fonts.push_back(m_defaultFamily);
  m_colors.push_back(QColor());
  for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      // Called only for the entries it adds to the tables; the returned state is not needed yet.
      if (it.fragment().isValid()) CharState(it.fragment().charFormat());
    }
    // The first bulleted list adds the symbol font, and later ones share it. Its index is
    // remembered because the header gives that entry another charset.
    if (QTextList* list = block.textList();
        list != nullptr && m_symbolFont < 0 && ListStyleOf(list->format()) == TRtfListStyle::Bullet) {
      m_fonts.push_back(QStringLiteral("Symbol"));
      m_symbolFont = static_cast<int>(m_fonts.size() - 1);
    }
  }
}

void TRtfWriter::Word(const char* word) {
  m_out.append('\\').append(word);
  m_needDelimiter = true;
}

void TRtfWriter::Word(const char* word, int value) {
  m_out.append('\\').append(word).append(QByteArray::number(value));
  m_needDelimiter = true;
}

// Writes characters so that they cannot be read as syntax. Tabs and line separators become control
// words; other control characters and the placeholder of embedded objects are dropped.
void TRtfWriter::Text(QStringView text, bool inFontName) {
  for (QChar c : text) {
    const char16_t unit = c.unicode();
    if (unit == u'\t') {
      Word("tab");
      continue;
    }
    if (unit == QChar::LineSeparator) {
      Word("line");
      continue;
    }
    // In a font name a semicolon would end the table entry early, so it is left out.
    if (unit < 0x20 || unit == QChar::ObjectReplacementCharacter || (inFontName && unit == u';')) continue;
    if (unit >= 0x20 && unit < 0x7F) {
      // The blank belongs to the control word and is not shown: "\b" and "x" become "\b x". If the
      // text itself starts with a blank, two are written and one survives.
      if (m_needDelimiter) m_out.append(' ');
      m_needDelimiter = false;
      if (unit == u'\\' || unit == u'{' || unit == u'}') m_out.append('\\');
      m_out.append(static_cast<char>(unit));
      continue;
    }
    // The escapes below start with a backslash, which ends a preceding control word by itself.
    m_needDelimiter = false;
    // The header declares code page 1252, so characters it has above 0x7F take the short form: "é"
    // becomes \'e9.
    if (const auto byte = UnicodeToWindows1252(unit); byte && *byte >= 0x80) {
      m_out.append("\\'").append(QByteArray::number(*byte, 16).rightJustified(2, '0'));
    } else {
      m_out.append("\\u").append(QByteArray::number(static_cast<std::int16_t>(unit))).append('?');
    }
  }
}

// Writes the prologue from the finished tables. The opening brace of the document is closed at the
// end of Run.
void TRtfWriter::WriteHeader() {
  m_out.append("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl");
  for (std::size_t i = 0; i < m_fonts.size(); ++i) {
    m_out.append("{\\f").append(QByteArray::number(static_cast<int>(i)));
    m_out.append(static_cast<int>(i) == m_symbolFont ? "\\fnil\\fcharset2 " : "\\fnil\\fcharset0 ");
    // The literal just appended already ends in a blank; another one would become part of the
    // name.
    m_needDelimiter = false;
    Text(m_fonts[i], true);
    m_out.append(";}");
  }
  m_out.append("}\r\n");
  // Without real colours the table is left out, and index 0 still means automatic. Otherwise the
  // lone ";" forms entry 0 and the loop goes on from 1, matching ColorIndex.
  if (m_colors.size() > 1) {
    m_out.append("{\\colortbl ;");
    for (std::size_t i = 1; i < m_colors.size(); ++i) {
      const QColor& color = m_colors[i];
      m_out.append("\\red").append(QByteArray::number(color.red()));
      m_out.append("\\green").append(QByteArray::number(color.green()));
      m_out.append("\\blue").append(QByteArray::number(color.blue())).append(';');
    }
    m_out.append("}\r\n");
  }
  m_out.append("\\viewkind4\\uc1");
  m_needDelimiter = true;
}

// Right after \pard, only values that differ from the defaults are needed. With absolute set there
// was no \pard and the previous list item's values still hold, so left alignment and zero spacing
// have to be spelled out to cancel them.
void TRtfWriter::WriteParagraphFormat(const QTextBlockFormat& format, bool inList, bool absolute) {
  const Qt::Alignment alignment = format.alignment() & Qt::AlignHorizontal_Mask;
  if (alignment & Qt::AlignHCenter) {
    Word("qc");
  } else if (alignment & (Qt::AlignRight | Qt::AlignTrailing)) {
    Word("qr");
  } else if (alignment & Qt::AlignJustify) {
    Word("qj");
  } else if (absolute) {
    Word("ql");
  }
  // List items get the fixed hanging indent; the block's own left margin and text indent are not
  // written.
  if (inList) {
    Word("fi", -kListIndentTwips);
    Word("li", kListIndentTwips);
  } else {
    if (const int left = Twips(format.leftMargin()); left != 0) Word("li", left);
    if (const int first = Twips(format.textIndent()); first != 0) Word("fi", first);
  }
  if (const int right = Twips(format.rightMargin()); right != 0 || absolute) Word("ri", right);
  if (const int before = Twips(format.topMargin()); before != 0 || absolute) Word("sb", before);
  if (const int after = Twips(format.bottomMargin()); after != 0 || absolute) Word("sa", after);
}

// Writes the item's mark as literal text, for readers that do not number lists themselves. The
// font change stays inside the group, so the recorded character state remains true.
void TRtfWriter::WriteListText(const QTextBlock& block, QTextList& list) {
  m_out.append("{\\pntext");
  if (ListStyleOf(list.format()) == TRtfListStyle::Bullet) {
    Word("f", m_symbolFont);
    m_out.append("\\'b7");
  } else {
    Word("f", 0);
    // The text Qt shows for this item, with its number and punctuation.
    QString number = list.itemText(block);
    Text(number);
  }
  // Separates the mark from the item's text.
  Word("tab");
  m_out.append('}');
  m_needDelimiter = false;
}

// Describes the list to readers that number the items themselves. It is written once, at the first
// item, and carries on with the paragraph state until the next \pard.
void TRtfWriter::WriteNumbering(QTextList& list) {
  const TRtfListStyle style = ListStyleOf(list.format());
  m_out.append("{\\*\\pn");
  if (style == TRtfListStyle::Bullet) {
    Word("pnlvlblt");
    Word("pnf", m_symbolFont);
    Word("pnindent", 0);
    m_out.append("{\\pntxtb\\'b7}}");
    m_needDelimiter = false;
    return;
  }
  Word("pnlvlbody");
  Word("pnf", 0);
  Word("pnindent", 0);
  // The start number is kept as a property of the list format; lists without it begin at 1.
  const QVariant start = list.format().property(kRtfListStartProperty);
  Word("pnstart", start.isValid() ? start.toInt() : 1);
  switch (style) {
    case TRtfListStyle::LowerAlpha:
      Word("pnlcltr");
      break;
    case TRtfListStyle::UpperAlpha:
      Word("pnucltr");
      break;
    case TRtfListStyle::LowerRoman:
      Word("pnlcrm");
      break;
    case TRtfListStyle::UpperRoman:
      Word("pnucrm");
      break;
    // Decimal ends up here; bullets have returned above.
    default:
      Word("pndec");
      break;
  }
  m_out.append("{\\pntxta.}}");
  m_needDelimiter = false;
}

// Writes only what differs from the recorded state. Going from bold to bold italic gives just \i;
// going back gives \i0. With no recorded state everything is written, including the "off" forms.
void TRtfWriter::WriteCharState(const TRtfCharState& state) {
  const bool all = !m_chars.has_value();
  const TRtfCharState old = m_chars.value_or(TRtfCharState{});
  if (all || state.font != old.font) Word("f", state.font);
  if (all || state.halfPoints != old.halfPoints) Word("fs", state.halfPoints);
  if (all || state.bold != old.bold) state.bold ? Word("b") : Word("b", 0);
  if (all || state.italic != old.italic) state.italic ? Word("i") : Word("i", 0);
  if (all || state.underline != old.underline) state.underline ? Word("ul") : Word("ulnone");
  if (all || state.strike != old.strike) state.strike ? Word("strike") : Word("strike", 0);
  if (all || state.foreground != old.foreground) Word("cf", state.foreground);
  if (all || state.background != old.background) Word("highlight", state.background);
  if (all || state.position != old.position) {
    switch (state.position) {
      case TRtfVerticalPosition::Super:
        Word("super");
        break;
      case TRtfVerticalPosition::Sub:
        Word("sub");
        break;
      default:
        Word("nosupersub");
        break;
    }
  }
  // Recorded after writing, so the next run compares with what the output now says.
  m_chars = state;
}

// Writes one picture as hex. An image whose resource is missing, cannot be encoded or is of a kind
// other than PNG and JPEG leaves nothing in the output.
void TRtfWriter::WritePicture(const QTextImageFormat& image) {
  const QVariant resource = m_document.resource(QTextDocument::ImageResource, QUrl(image.name()));
  QByteArray bytes;
  QString kind = image.property(kRtfImageKindProperty).toString();
  if (resource.typeId() == QMetaType::QByteArray) {
    // Bytes read from rich text go back as they came, never decoded here.
    bytes = resource.toByteArray();
    // With no recorded kind, the signature at the start of the bytes decides.
    if (kind.isEmpty() && bytes.startsWith("\x89PNG\r\n\x1a\n")) kind = QStringLiteral("png");
    if (kind.isEmpty() && bytes.startsWith("\xFF\xD8\xFF")) kind = QStringLiteral("jpeg");
  } else if (resource.typeId() == QMetaType::QImage) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!resource.value<QImage>().save(&buffer, "PNG")) bytes.clear();
    // A decoded image is encoded anew as PNG, so this replaces any kind the format recorded.
    kind = QStringLiteral("png");
  }
  if (bytes.isEmpty() || (kind != u"png" && kind != u"jpeg")) return;  // nothing we can store

  m_out.append(kind == u"png" ? "{\\pict\\pngblip" : "{\\pict\\jpegblip");
  if (image.width() > 0) {
    // A width of 72 gives \picw96 and \picwgoal1440. Sizes that are not set are left out.
    Word("picw", static_cast<int>(std::lround(image.width() * 4 / 3)));
    Word("picwgoal", Twips(image.width()));
  }
  if (image.height() > 0) {
    Word("pich", static_cast<int>(std::lround(image.height() * 4 / 3)));
    Word("pichgoal", Twips(image.height()));
  }
  const QByteArray hex = bytes.toHex();
  constexpr qsizetype kHexLine = 128;
  // Each line holds 64 bytes of the picture. The line break before the first one also keeps hex
  // digits from joining the number of the last control word.
  for (qsizetype at = 0; at < hex.size(); at += kHexLine) m_out.append("\r\n").append(hex.mid(at, kHexLine));
  m_out.append('}');
  m_needDelimiter = false;
}

// A hyperlink is a field whose result is the linked text:
// {\field{\*\fldinst{HYPERLINK "target"}}{\fldrslt{text}}}. The character
// state inside the field's groups ends with them.
void TRtfWriter::SetLink(const QString& href) {
  // Neighbouring fragments with the same target, such as a link that is partly bold, share one
  // field.
  if (href == m_link) return;
  if (!m_link.isEmpty()) {
    m_out.append("}}}");
    // Closing the groups undoes formatting set inside them, so the record has to go back too;
    // otherwise the next run would leave out words it needs.
    m_chars = m_charsBeforeLink;
    m_needDelimiter = false;
  }
  m_link = href;
  if (m_link.isEmpty()) return;
  m_out.append("{\\field{\\*\\fldinst{HYPERLINK \"");
  m_needDelimiter = false;
  QString target = m_link;
  // A quotation mark would end the target early, so it is percent-encoded. Text escapes
  // backslashes and braces.
  Text(target.replace(u'"', QStringLiteral("%22")));
  m_out.append("\"}}{\\fldrslt{");
  m_needDelimiter = false;
  // The field's groups inherit the state around them, so the record stays valid inside and a copy
  // is enough.
  m_charsBeforeLink = m_chars;
}

// Writes one paragraph up to its \par. The previous block tells whether this one goes on with the
// same list; for the first block it is invalid.
void TRtfWriter::WriteBlock(const QTextBlock& block, const QTextBlock& previous) {
  QTextList* list = block.textList();
  const bool continuesList = list != nullptr && previous.isValid() && previous.textList() == list;
  // Inside one list the paragraph state (and so the numbering) carries on;
  // any other paragraph starts from \pard.
  if (!continuesList) Word("pard");
  // A further item of the same list writes its paragraph format only if its alignment, right
  // margin or spacing changed.
  if (!continuesList || previous.blockFormat().alignment() != block.blockFormat().alignment() ||
      previous.blockFormat().rightMargin() != block.blockFormat().rightMargin() ||
      previous.blockFormat().topMargin() != block.blockFormat().topMargin() ||
      previous.blockFormat().bottomMargin() != block.blockFormat().bottomMargin()) {
    WriteParagraphFormat(block.blockFormat(), list != nullptr, continuesList);
  }
  if (list != nullptr) {
    WriteListText(block, *list);
    // Repeating the description on each item is not needed, as no \pard has ended it.
    if (!continuesList) WriteNumbering(*list);
  }
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    const QTextFragment fragment = it.fragment();
    if (!fragment.isValid()) continue;
    const QTextCharFormat format = fragment.charFormat();
    if (format.isImageFormat()) {
      // Pictures stand outside hyperlink fields, so an open one is closed first.
      SetLink({});
      // Qt can merge equal neighbouring images into one fragment; its length is then the number of
      // pictures.
      for (int i = 0; i < fragment.length(); ++i) WritePicture(format.toImageFormat());
      continue;
    }
    // The field has to open or close before the character state is written, so that the new words
    // land in the group they apply to.
    SetLink(format.isAnchor() ? format.anchorHref() : QString());
    WriteCharState(CharState(format));
    Text(fragment.text());
  }
  // A field does not run past its paragraph; a link that goes on in the next block opens a new
  // one.
  SetLink({});
  Word("par");
  // The line break ends \par without adding text, so no blank is needed.
  m_out.append("\r\n");
  m_needDelimiter = false;
}

QByteArray TRtfWriter::Run() {
  // Has to come first: the header writes out the tables, and an entry added later would be missing
  // from them.
  CollectTables();
  WriteHeader();
  QTextBlock previous;
  for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next()) {
    WriteBlock(block, previous);
    previous = block;
  }
  m_out.append('}');
  return m_out;
}

}  // namespace

// Each call uses a fresh writer, which borrows the document only until Run returns.
QByteArray WriteRtf(const QTextDocument& document) {
  return TRtfWriter(document).Run();
}

}  // namespace zelvane
