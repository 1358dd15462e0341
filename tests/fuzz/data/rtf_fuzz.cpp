// Fuzzes the rich text reader: any bytes must read without a crash, a hang or
// a sanitizer report, and what was read must write and read back to the same
// text and paragraphs.
#include <QByteArray>
#include <QTextDocument>
#include <cstdint>
#include <cstdlib>

#include "data/rtf/rich_text.h"
#include "data/rtf/rtf_reader.h"
#include "data/rtf/rtf_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  // Most mutations should reach the reader rather than stop at the prefix test.
  if (!zelvane::IsRtf(input)) input.prepend("{\\rtf1 ");

  QTextDocument document;
  const zelvane::TRtfReadResult result = zelvane::ReadRtf(input, document);
  if (result.status == zelvane::TRtfReadStatus::NotRtf) std::abort();

  const QByteArray written = zelvane::WriteRtf(document);
  for (char c : written) {
    if (static_cast<unsigned char>(c) >= 0x80) std::abort();
  }
  QTextDocument copy;
  if (!zelvane::ReadRtf(written, copy).Ok()) std::abort();
  if (zelvane::DocumentToPlainLines(copy) != zelvane::DocumentToPlainLines(document)) std::abort();
  if (copy.blockCount() != document.blockCount()) std::abort();

  (void)zelvane::RtfToPlainText(
      QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  return 0;
}
