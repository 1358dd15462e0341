// data/rtf/plain_text_rtf.h
// PlainTextToRtf: plain text as rich text (RTF) made by the RTF writer
// (rtf_writer.h), for notes whose characters a Windows-1252 notes column
// cannot hold as plain text: the RTF is ASCII and keeps every character.
// CR LF, CR and LF each end a paragraph; a break at the very end of the text
// opens no empty paragraph. RtfToPlainText (rich_text.h) gives the lines back.
// Threads: any thread; every call works on a document of its own.
#pragma once

#include <QByteArray>
#include <QString>

namespace zelvane {

QByteArray PlainTextToRtf(const QString& text);

}  // namespace zelvane
