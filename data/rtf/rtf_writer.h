// data/rtf/rtf_writer.h
// WriteRtf: the rich text (RTF) of a QTextDocument, in the form a rich edit
// control writes and ReadRtf (rtf_reader.h) reads back to the same text and
// formatting.
//
// Output: ASCII only. It begins "{\rtf1\ansi\ansicpg1252\deff0", then the font
// table (f0 is the document's default family; a Symbol font for the bullet
// text when there are bullets) and the colour table (entry 0 automatic), then
// "\viewkind4\uc1" and the paragraphs, each closed by "\par" and CR LF.
// Characters of Windows-1252 above 0x7F are written "\'hh"; any other
// character as "\uN?" (N the signed UTF-16 unit, "?" its one-byte stand-in);
// "\", "{" and "}" are escaped; tabs are "\tab", line breaks (U+2028) "\line".
// Kept: font family, size (half points), bold, italic, underline, strike,
// text and background colour, super- and subscript, hyperlinks (as
// "{\field{\*\fldinst{HYPERLINK "target"}}{\fldrslt{...}}}", a double quote
// in the target written %22); alignment, indents,
// spacing; bullet and numbered lists ({\pntext} and, on each list's first
// paragraph, {\*\pn}); images as "{\pict\pngblip ...}" or "\jpegblip" with
// their size in \picwgoal and \pichgoal: the bytes an image was read with go
// back unchanged, an image made in the document (a QImage resource) is
// written as PNG, and one that is neither is left out.
//
// Threads: any thread; reads the document only. Nothing here throws.
#pragma once

#include <QByteArray>

class QTextDocument;

namespace zelvane {

QByteArray WriteRtf(const QTextDocument& document);

}  // namespace zelvane
