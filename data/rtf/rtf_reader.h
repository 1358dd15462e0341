// data/rtf/rtf_reader.h
// ReadRtf: loads rich text (RTF, as a rich edit control writes it) into a
// QTextDocument, replacing its content.
//
// Understood: font and colour tables; bold, italic, underline, strike,
// super- and subscript, font, size, text and background colour, \plain;
// alignment, indents, spacing, \pard; paragraph ends (\par, also \sect, \page,
// \row, and a nested table's \nestrow), line breaks (\line, kept as U+2028),
// tabs; table cells (\cell, and \nestcell of nested tables) end with a tab;
// bullets and numbering ({\*\pn ...}, \pnlvlblt, \pndec ...; Word's \ls gives
// bullets); "\'hh" bytes in the code page of the font's \cpg or \fcharset
// (rtf_code_page.h: \fcharset0 is Windows-1252, the Macintosh sets their Mac
// code pages), else of the document (\ansicpg; \mac, \pc, \pca; 1252 when
// none); "\uN" characters with the \ucN following characters skipped; the
// special characters (\emdash, \lquote, \~ ...); PNG and JPEG pictures
// (also inside {\*\shppict}) as images whose resource holds the picture's
// bytes undecoded (rtf_picture.h); "HYPERLINK" fields as anchors on their
// result text (other fields give their result as plain text). Unknown control
// words are ignored; unknown "{\*...}" destinations, other pictures (with any
// "\binN" data), the {\nonshppict} and {\nonesttables} stand-ins, objects,
// headers, footers and the numbering text are skipped whole.
//
// Bad input is a result, never a crash or a hang: text that does not begin
// with "{\rtf" is refused (NotRtf); numbers are clamped; braces missing at the
// end and bytes after the last brace are tolerated, as the rich edit control
// tolerates them. Groups nested deeper than kMaxRtfGroupDepth are read on with
// the formatting of the deepest group kept: no text is lost, and the memory a
// group takes stays bounded (deeper groups are only counted; formatting words
// in them are ignored, destinations in them skipped).
//
// Threads: any thread, one document per call. Nothing here throws.
#pragma once

#include <QByteArrayView>
#include <QString>

class QTextDocument;

namespace zelvane {

enum class TRtfReadStatus { Ok, NotRtf };

struct TRtfReadResult {
  TRtfReadStatus status = TRtfReadStatus::Ok;
  QString message;  // empty when Ok
  bool Ok() const { return status == TRtfReadStatus::Ok; }
};

inline constexpr int kMaxRtfGroupDepth = 256;

// Whether bytes begin with "{\rtf" (the test that tells rich text from plain).
bool IsRtf(QByteArrayView bytes);

TRtfReadResult ReadRtf(QByteArrayView rtf, QTextDocument& document);

}  // namespace zelvane
