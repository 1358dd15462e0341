/*
 * Translates the reader's character and paragraph states into Qt formats and writes them at one
 * cursor that moves along with the text. Text, images and paragraph ends all go through
 * OpenPendingParagraph first, which inserts the block that the previous paragraph end only noted.
 * A paragraph's format is known at its end, so EndParagraph formats the block already filled, and
 * Finish does it for a last one left open. Fonts, colours and links must be added before the text
 * that names them, since CharFormat looks them up when text is appended.
 */
#include "data/rtf/rtf_document_builder.h"

#include <QFont>
#include <QTextBlockFormat>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextList>
#include <QTextListFormat>
#include <QUrl>

namespace zelvane {
namespace {

constexpr double kTwipsPerPoint = 20.0;

QTextListFormat::Style ListFormatStyle(TRtfListStyle style) {
  switch (style) {
    case TRtfListStyle::Decimal:
      return QTextListFormat::ListDecimal;
    case TRtfListStyle::LowerAlpha:
      return QTextListFormat::ListLowerAlpha;
    case TRtfListStyle::UpperAlpha:
      return QTextListFormat::ListUpperAlpha;
    case TRtfListStyle::LowerRoman:
      return QTextListFormat::ListLowerRoman;
    case TRtfListStyle::UpperRoman:
      return QTextListFormat::ListUpperRoman;
    default:
      return QTextListFormat::ListDisc;
  }
}

// Indents, alignment and spacing are left out, so two items that differ only in \li stay in one
// list, while a start of 1 against 5 splits it.
bool SameList(const TRtfParaState& a, const TRtfParaState& b) {
  return a.list == b.list && a.listStart == b.listStart;
}

}  // namespace

TRtfDocumentBuilder::TRtfDocumentBuilder(QTextDocument& document) : m_cursor(&document) {
  document.clear();
  m_cursor = QTextCursor(&document);
}

const TRtfFont* TRtfDocumentBuilder::FindFont(int index) const {
  const auto found = m_fonts.find(index);
  return found == m_fonts.end() ? nullptr : &found->second;
}

int TRtfDocumentBuilder::AddLink(const QString& href) {
  m_links.push_back(href);
  return static_cast<int>(m_links.size() - 1);
}

QColor TRtfDocumentBuilder::ColorAt(int index) const {
  // With three colours in the table, indexes 1 and 2 give a colour; 0, negative numbers and 3 give
  // an invalid one, for which CharFormat sets no brush.
  if (index <= 0 || static_cast<std::size_t>(index) >= m_colors.size()) return {};
  return m_colors[static_cast<std::size_t>(index)];
}

QTextCharFormat TRtfDocumentBuilder::CharFormat(const TRtfCharState& state) const {
  QTextCharFormat format;
  if (const TRtfFont* font = FindFont(state.font); font != nullptr && !font->name.isEmpty()) {
    format.setFontFamilies(QStringList{font->name});
  }
  // Dividing by 2.0 keeps half sizes: 21 half points give 10.5 pt.
  format.setFontPointSize(state.halfPoints / 2.0);
  format.setFontWeight(state.bold ? QFont::Bold : QFont::Normal);
  format.setFontItalic(state.italic);
  format.setFontUnderline(state.underline);
  format.setFontStrikeOut(state.strike);
  if (const QColor color = ColorAt(state.foreground); color.isValid()) format.setForeground(color);
  if (const QColor color = ColorAt(state.background); color.isValid()) format.setBackground(color);
  if (state.link >= 0 && static_cast<std::size_t>(state.link) < m_links.size()) {
    format.setAnchor(true);
    format.setAnchorHref(m_links[static_cast<std::size_t>(state.link)]);
  }
  if (state.position == TRtfVerticalPosition::Super) {
    format.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
  } else if (state.position == TRtfVerticalPosition::Sub) {
    format.setVerticalAlignment(QTextCharFormat::AlignSubScript);
  }
  return format;
}

void TRtfDocumentBuilder::OpenPendingParagraph() {
  if (!m_paragraphPending) return;
  // A fresh format: insertBlock() would otherwise copy the previous paragraph's
  // list membership into the new one.
  m_cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
  m_paragraphPending = false;
}

void TRtfDocumentBuilder::AppendText(const QString& text, const TRtfCharState& state) {
  if (text.isEmpty()) return;
  OpenPendingParagraph();
  if (!m_lastState || !(*m_lastState == state)) {
    m_lastFormat = CharFormat(state);
    m_lastState = state;
  }
  m_cursor.insertText(text, m_lastFormat);
}

void TRtfDocumentBuilder::AppendImage(const TRtfPicture& picture) {
  OpenPendingParagraph();
  const QString name = QStringLiteral("rtfimage:%1").arg(++m_imageCount);
  // The image format below finds the bytes by this same name, so both must be made from one
  // string.
  m_cursor.document()->addResource(QTextDocument::ImageResource, QUrl(name), picture.Data());
  QTextImageFormat format;
  format.setName(name);
  format.setProperty(kRtfImageKindProperty,
                     picture.Kind() == TRtfPictureKind::Png ? QStringLiteral("png") : QStringLiteral("jpeg"));
  if (const double width = picture.WidthPoints(); width > 0) format.setWidth(width);
  if (const double height = picture.HeightPoints(); height > 0) format.setHeight(height);
  m_cursor.insertImage(format);
  m_lastState.reset();  // the cursor's format is the image's now
}

void TRtfDocumentBuilder::EndParagraph(const TRtfParaState& state, bool restartList) {
  // For \par\par the second call opens a block here, so the empty paragraph between the two ends
  // is kept.
  OpenPendingParagraph();
  FormatParagraph(state, restartList);
  m_paragraphPending = true;
}

void TRtfDocumentBuilder::Finish(const TRtfParaState& state) {
  // A pending paragraph means that EndParagraph has already formatted the last block; doing it
  // again would apply the state of a later word or group.
  if (!m_paragraphPending) FormatParagraph(state, false);
}

void TRtfDocumentBuilder::FormatParagraph(const TRtfParaState& state, bool restartList) {
  QTextBlockFormat format;
  format.setAlignment(state.alignment);
  if (state.list == TRtfListStyle::None) {
    // A list's own indent places its items; their \li and \fi only draw the bullet.
    format.setLeftMargin(state.leftIndent / kTwipsPerPoint);
    format.setTextIndent(state.firstIndent / kTwipsPerPoint);
  }
  format.setRightMargin(state.rightIndent / kTwipsPerPoint);
  format.setTopMargin(state.spaceBefore / kTwipsPerPoint);
  format.setBottomMargin(state.spaceAfter / kTwipsPerPoint);
  // The format goes on before the list does, because list membership is kept in the block format
  // and would be replaced with it.
  m_cursor.setBlockFormat(format);

  if (state.list == TRtfListStyle::None) {
    // A plain paragraph breaks the run, so later items start a new list even in the same style.
    m_list = nullptr;
    return;
  }
  if (m_list != nullptr && !restartList && SameList(m_listState, state)) {
    m_list->add(m_cursor.block());
    return;
  }
  QTextListFormat listFormat;
  listFormat.setStyle(ListFormatStyle(state.list));
  listFormat.setIndent(1);
  if (state.list != TRtfListStyle::Bullet && state.listStart != 1)
    listFormat.setProperty(kRtfListStartProperty, state.listStart);
  m_list = m_cursor.createList(listFormat);
  m_listState = state;
}

}  // namespace zelvane
