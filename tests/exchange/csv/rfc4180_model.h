// tests/exchange/csv/rfc4180_model.h
// An independent model of comma-separated text for the CSV tests, written
// from RFC 4180 and the code pages' published tables, not from the
// program's code, so that a fault shared by the program's reader and writer
// cannot hide in a round trip.
//
//  * Parse: records and fields of a text. A field that starts with a double
//    quote runs to the quote that closes it ("" inside is one quote); the
//    separator, CR and LF inside it are kept as they are. Any other field
//    runs to the next separator or line break. A record ends at CR LF, or at
//    a lone CR or LF as files written elsewhere have; a break at the very
//    end of the text ends the last record and starts none. The result says
//    whether every field was quoted, every break outside quotes was CR LF,
//    and the text ended with a break; a quote that never closes is an error.
//  * Write: as a spreadsheet program writes: a field is quoted when it holds
//    the separator, a double quote, CR or LF (or always, with quoteAll), its
//    quotes doubled; records joined by lineEnd, after the last one too when
//    lastBreak.
//  * Encodings of a whole file: UTF-8 with or without its mark, UTF-16 in
//    either byte order after its mark, Windows-1252 (one byte a character;
//    0x80-0x9F from the code page's table, the five bytes it leaves
//    undefined read as the control characters of the same number).
// Threads: pure functions.
#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zelvane::csvmodel {

using TRecords = std::vector<std::vector<QString>>;

struct TParsed {
  TRecords records;
  bool everyFieldQuoted = true;
  bool onlyCrLfBreaks = true;
  bool endsWithBreak = false;
};

inline TParsed Parse(QStringView text, QChar separator = QLatin1Char(',')) {
  TParsed parsed;
  const QChar quote = QLatin1Char('"');
  const QChar cr = QLatin1Char('\r');
  const QChar lf = QLatin1Char('\n');
  qsizetype i = 0;
  const qsizetype n = text.size();
  std::vector<QString> record;
  // Reads one line break at i (CR LF, CR or LF); false when none is there.
  auto lineBreak = [&]() {
    if (i < n && text[i] == cr) {
      if (i + 1 < n && text[i + 1] == lf) {
        i += 2;
      } else {
        ++i;
        parsed.onlyCrLfBreaks = false;
      }
      return true;
    }
    if (i < n && text[i] == lf) {
      ++i;
      parsed.onlyCrLfBreaks = false;
      return true;
    }
    return false;
  };
  if (n == 0) return parsed;
  for (;;) {
    QString field;
    if (i < n && text[i] == quote) {
      ++i;
      for (;;) {
        if (i >= n) throw std::runtime_error("a quoted field never closes");
        if (text[i] == quote) {
          if (i + 1 < n && text[i + 1] == quote) {
            field += quote;
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field += text[i++];
      }
      if (i < n && text[i] != separator && text[i] != cr && text[i] != lf)
        throw std::runtime_error("text after a closing quote");
    } else {
      parsed.everyFieldQuoted = false;
      while (i < n && text[i] != separator && text[i] != cr && text[i] != lf) {
        if (text[i] == quote) throw std::runtime_error("a quote inside an unquoted field");
        field += text[i++];
      }
    }
    record.push_back(field);
    if (i < n && text[i] == separator) {
      ++i;
      continue;
    }
    // End of the record: a line break or the end of the text.
    parsed.records.push_back(std::move(record));
    record.clear();
    if (!lineBreak()) break;
    if (i >= n) {
      parsed.endsWithBreak = true;
      break;
    }
  }
  return parsed;
}

inline QString Write(const TRecords& records, QChar separator, const QString& lineEnd, bool quoteAll,
                     bool lastBreak) {
  QString text;
  for (std::size_t r = 0; r < records.size(); ++r) {
    for (std::size_t f = 0; f < records[r].size(); ++f) {
      if (f > 0) text += separator;
      const QString& value = records[r][f];
      const bool quoted = quoteAll || value.contains(separator) || value.contains(QLatin1Char('"')) ||
                          value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n'));
      if (!quoted) {
        text += value;
        continue;
      }
      QString doubled = value;
      doubled.replace(QLatin1String("\""), QLatin1String("\"\""));
      text += QLatin1Char('"') + doubled + QLatin1Char('"');
    }
    if (r + 1 < records.size() || lastBreak) text += lineEnd;
  }
  return text;
}

// Windows-1252 bytes 0x80 to 0x9F; the five the code page leaves undefined
// stand for the control character of the same number.
inline constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

inline QString FromCp1252(const std::string& bytes) {
  QString text;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    text += QChar(b >= 0x80 && b <= 0x9F ? kCp1252High[b - 0x80] : char16_t{b});
  }
  return text;
}

// The text in Windows-1252; std::nullopt when a character has no byte there.
inline std::optional<std::string> ToCp1252(const QString& text) {
  std::string bytes;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
      bytes += static_cast<char>(u);
      continue;
    }
    bool found = false;
    for (std::size_t k = 0; k < kCp1252High.size() && !found; ++k) {
      if (kCp1252High[k] == u) {
        bytes += static_cast<char>(0x80 + k);
        found = true;
      }
    }
    if (!found) return std::nullopt;
  }
  return bytes;
}

inline std::string Utf8(const QString& text, bool mark) {
  const QByteArray utf8 = text.toUtf8();
  return (mark ? std::string("\xEF\xBB\xBF") : std::string()) + std::string(utf8.constData(), utf8.size());
}

inline std::string Utf16WithMark(const QString& text, bool bigEndian) {
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    const char high = static_cast<char>(u >> 8);
    const char low = static_cast<char>(u & 0xFF);
    bytes += bigEndian ? high : low;
    bytes += bigEndian ? low : high;
  }
  return bytes;
}

// UTF-16 little-endian bytes after the mark FF FE, read unit by unit;
// std::nullopt without the mark or with an odd byte count.
inline std::optional<QString> FromUtf16LeWithMark(const QByteArray& bytes) {
  if (bytes.size() < 2 || static_cast<unsigned char>(bytes[0]) != 0xFF ||
      static_cast<unsigned char>(bytes[1]) != 0xFE || bytes.size() % 2 != 0)
    return std::nullopt;
  QString text;
  for (qsizetype i = 2; i < bytes.size(); i += 2) {
    const auto low = static_cast<unsigned char>(bytes[i]);
    const auto high = static_cast<unsigned char>(bytes[i + 1]);
    text += QChar(static_cast<char16_t>(low | (high << 8)));
  }
  return text;
}

}  // namespace zelvane::csvmodel
