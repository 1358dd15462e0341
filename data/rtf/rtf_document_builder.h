// data/rtf/rtf_document_builder.h
// TRtfDocumentBuilder: puts what the rich text reader collects into a
// QTextDocument: text runs with their character format, paragraph ends with
// the paragraph's format (applied to the whole paragraph, as the format says),
// numbered and bulleted lists, and the font and colour tables the formats use.
//
// Paragraph ends are lazy: a paragraph end that nothing follows does not make
// an empty last paragraph, so a document written with a paragraph mark after
// every paragraph reads back with the same number of paragraphs.
// Consecutive list paragraphs of the same style form one QTextList; a
// paragraph that defines its numbering again (restartList) starts a new one.
//
// Images are added as resources holding the picture's bytes undecoded.
// Contract: borrows the document, which must outlive the builder; the builder
// clears it first. Threads: one builder per read. Nothing here throws.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>
#include <map>
#include <optional>
#include <vector>

#include "data/rtf/rtf_format_state.h"
#include "data/rtf/rtf_picture.h"

class QTextDocument;
class QTextList;

namespace zelvane {

struct TRtfFont {
  QString name;
  int charset = -1;  // \fcharset; -1 when none is given
  int codePage = 0;  // \cpg; 0 when the charset decides
};

class TRtfDocumentBuilder {
 public:
  explicit TRtfDocumentBuilder(QTextDocument& document);

  void AddFont(int index, const TRtfFont& font) { m_fonts[index] = font; }
  const TRtfFont* FindFont(int index) const;
  void AddColor(const QColor& color) { m_colors.push_back(color); }  // invalid: automatic
  // A hyperlink target; text whose state names the returned index is an anchor to it.
  int AddLink(const QString& href);

  void AppendText(const QString& text, const TRtfCharState& state);
  // A PNG or JPEG picture: its bytes become an image resource of the document
  // ("rtfimage:N"), shown at the picture's size.
  void AppendImage(const TRtfPicture& picture);
  void EndParagraph(const TRtfParaState& state, bool restartList);
  // Formats the last paragraph when no paragraph end closed it.
  void Finish(const TRtfParaState& state);

 private:
  QTextCharFormat CharFormat(const TRtfCharState& state) const;
  QColor ColorAt(int index) const;
  void FormatParagraph(const TRtfParaState& state, bool restartList);
  void OpenPendingParagraph();

  QTextCursor m_cursor;
  std::map<int, TRtfFont> m_fonts;
  std::vector<QColor> m_colors;
  std::vector<QString> m_links;
  bool m_paragraphPending = false;
  QTextList* m_list = nullptr;  // the list the previous paragraph belongs to
  TRtfParaState m_listState;
  std::optional<TRtfCharState> m_lastState;
  QTextCharFormat m_lastFormat;
  int m_imageCount = 0;
};

}  // namespace zelvane
