#include "data/rtf/rtf_code_page.h"

#include <array>

#include "platform/code_page.h"

namespace zelvane {
namespace {

const char* IcuNameOfCodePage(int codePage) {
  switch (codePage) {
    case 874:
      return "windows-874";
    case 932:
      return "Shift_JIS";
    case 936:
      return "GBK";
    case 949:
      return "windows-949";
    case 950:
      return "Big5";
    case 1250:
      return "windows-1250";
    case 1251:
      return "windows-1251";
    case 1253:
      return "windows-1253";
    case 1254:
      return "windows-1254";
    case 1255:
      return "windows-1255";
    case 1256:
      return "windows-1256";
    case 1257:
      return "windows-1257";
    case 1258:
      return "windows-1258";
    case 437:
      return "IBM437";
    case 850:
      return "IBM850";
    case 10000:  // Roman
    case 10010:  // Romanian
    case 10079:  // Icelandic
    case 10082:  // Croatian
      return "macintosh";
    case 10001:  // Japanese
      return "Shift_JIS";
    case 10002:  // traditional Chinese
      return "Big5";
    case 10003:  // Korean
      return "EUC-KR";
    case 10004:  // Arabic
      return "ISO-8859-6";
    case 10005:  // Hebrew
      return "windows-1255";
    case 10006:
      return "x-mac-greek";
    case 10007:  // Cyrillic
    case 10017:  // Ukrainian
      return "x-mac-cyrillic";
    case 10008:  // simplified Chinese
      return "GB2312";
    case 10021:  // Thai
      return "windows-874";
    case 10029:
      return "x-mac-ce";
    case 10081:
      return "x-mac-turkish";
    case 65001:
      return "UTF-8";
    default:
      return nullptr;
  }
}

}  // namespace

QString Windows1252ToUnicode(const QByteArray& bytes) {
  QString text;
  text.reserve(bytes.size());
  for (char c : bytes) text.append(QChar(platform::Cp1252ToChar16(c)));
  return text;
}

std::optional<unsigned char> UnicodeToWindows1252(char16_t unit) {
  if (!platform::IsCp1252Char(unit)) return std::nullopt;
  return static_cast<unsigned char>(platform::Char16ToCp1252(unit));
}

int CodePageOfCharset(int charset) {
  switch (charset) {
    case 0:
      return kCodePage1252;
    case 77:
      return 10000;
    case 78:
      return 10001;
    case 79:
      return 10003;
    case 80:
      return 10008;
    case 81:
      return 10002;
    case 83:
      return 10005;
    case 84:
      return 10004;
    case 85:
      return 10006;
    case 86:
      return 10081;
    case 87:
      return 10021;
    case 88:
      return 10029;
    case 89:
      return 10007;
    case 128:
      return 932;
    case 129:
      return 949;
    case 134:
      return 936;
    case 136:
      return 950;
    case 161:
      return 1253;
    case 162:
      return 1254;
    case 163:
      return 1258;
    case 177:
      return 1255;
    case 178:
      return 1256;
    case 186:
      return 1257;
    case 204:
      return 1251;
    case 222:
      return 874;
    case 238:
      return 1250;
    case 255:
      return 437;
    default:
      return 0;  // default, symbol and unknown sets use the document's page
  }
}

QString TRtfByteDecoder::Decode(const QByteArray& bytes, int codePage) {
  if (codePage == kCodePage1252) return Windows1252ToUnicode(bytes);
  auto found = m_decoders.find(codePage);
  if (found == m_decoders.end()) {
    const char* name = IcuNameOfCodePage(codePage);
    auto decoder =
        name != nullptr ? std::make_unique<QStringDecoder>(name, QStringConverter::Flag::Stateless) : nullptr;
    if (decoder && !decoder->isValid()) decoder.reset();
    found = m_decoders.emplace(codePage, std::move(decoder)).first;
  }
  if (!found->second) return Windows1252ToUnicode(bytes);
  // Each run is decoded on its own: a lead byte left open at its end must give
  // a replacement character, not wait for (and swallow) the next run. The
  // converter keeps such a byte as state, so a line feed, never a trail byte,
  // closes the run and is taken off again.
  found->second->resetState();
  QString text = found->second->decode(bytes + '\n');
  found->second->resetState();
  if (text.endsWith(u'\n')) text.chop(1);
  return text;
}

}  // namespace zelvane
