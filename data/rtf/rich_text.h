// data/rtf/rich_text.h
// Rich text of notes without a window: what the organiser stores in its notes
// columns is either RTF ("{\rtf..." bytes, read by rtf_reader.h) or, when the
// bytes do not begin with "{\rtf", plain Windows-1252 text.
//
// RtfToPlainText gives the text as the lines of a rich edit control without
// word wrap read back: one line per paragraph and per line break inside one,
// each line followed by CR LF (so "" for an empty text, "abc\r\n" for "abc");
// tabs stay, bullets and numbers of lists are not part of the text, pictures
// give nothing (images are no text). Plain text is split at CR LF, CR or LF, a break at its very
// end ending the last line rather than opening an empty one. Rich text that
// is malformed gives the text read up to the fault.
//
// Threads: any thread; every call works on a document of its own.
// Nothing here throws.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class QTextDocument;

namespace zelvane {

QString RtfToPlainText(QByteArrayView richText);

// Loads stored notes into a document: rich text as such, plain text as
// unformatted paragraphs.
void LoadRichText(QByteArrayView richText, QTextDocument& document);

// The lines of a document as RtfToPlainText gives them.
QString DocumentToPlainLines(const QTextDocument& document);

}  // namespace zelvane
