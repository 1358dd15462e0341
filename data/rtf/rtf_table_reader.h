// data/rtf/rtf_table_reader.h
// TRtfTableReader: reads the font table ({\fonttbl}) and the colour table
// ({\colortbl}) of rich text into the document builder.
//
// Font entries: "\fN" starts entry N, "\fcharsetN" and "\cpgN" give its code
// page, its text up to ";" (or the end of its group) is its name, decoded in
// that code page (else the document's); entries may stand in groups or
// follow one another. Colour entries: "\redN\greenN\blueN;" (components
// clamped to 0..255); an entry without components is the automatic colour.
//
// Contract: borrows the builder and the decoder, which must outlive it.
// Threads: one per reader. Nothing here throws.
#pragma once

#include <QByteArray>

#include "data/rtf/rtf_code_page.h"
#include "data/rtf/rtf_document_builder.h"
#include "data/rtf/rtf_tokenizer.h"

namespace zelvane {

class TRtfTableReader {
 public:
  TRtfTableReader(TRtfDocumentBuilder& builder, TRtfByteDecoder& decoder)
      : m_builder(builder), m_decoder(decoder) {}

  // A token of the font table; false when its group is to be skipped (a
  // "{\*\panose ...}" or other ignorable group inside an entry).
  bool OnFontToken(const TRtfToken& token, bool ignorable, int ansiCodePage);
  // Ends the entry being read, if any.
  void CommitFont(int ansiCodePage);
  void OnColorToken(const TRtfToken& token);

 private:
  TRtfDocumentBuilder& m_builder;
  TRtfByteDecoder& m_decoder;
  int m_fontIndex = -1;  // the font entry being read; -1 none
  TRtfFont m_font;
  QByteArray m_fontName;
  int m_red = -1, m_green = -1, m_blue = -1;
};

}  // namespace zelvane
