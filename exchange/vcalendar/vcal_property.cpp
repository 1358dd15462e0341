/*
 * Takes one property line apart. ValueColon sets the border between parameters and value, and both
 * the parameter split and PropertyValueOf rely on it, so they agree on quoted colons. The list
 * split unescapes its own pieces, which must not be unescaped a second time.
 */
#include "exchange/vcalendar/vcal_property.h"

#include "exchange/vcalendar/vcal_line_text.h"

namespace zelvane {
namespace {

// The parameters between the name and the value, split at ";" outside quotes.
std::vector<std::string_view> Parameters(std::string_view line) {
  const std::size_t colon = ValueColon(line);
  const std::string_view head = line.substr(0, colon);
  std::vector<std::string_view> result;
  bool quoted = false;
  std::size_t start = head.find(';');
  if (start == std::string_view::npos) return result;
  ++start;
  // Runs one step past the end so that the last parameter is stored too: for "A;B;C", i = 3 stores
  // "B" and i = 5, the size, stores "C".
  for (std::size_t i = start; i <= head.size(); ++i) {
    if (i < head.size() && head[i] == '"') quoted = !quoted;
    if (i == head.size() || (head[i] == ';' && !quoted)) {
      result.push_back(TrimBlanks(head.substr(start, i - start)));
      start = i + 1;
    }
  }
  return result;
}

std::string_view Unquoted(std::string_view text) {
  // The size test keeps a lone quote from counting as both ends, where size() - 2 would wrap
  // around.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
  return text;
}

}  // namespace

bool HasPropertyName(std::string_view line, std::string_view name) {
  if (!StartsWithNoCase(line, name)) return false;
  if (line.size() == name.size()) return true;
  const char next = line[name.size()];
  return next == ':' || next == ';' || IsBlank(next);
}

VCalPropertyHead ReadPropertyHead(std::string_view line) {
  VCalPropertyHead head;
  for (std::string_view parameter : Parameters(line)) {
    // The upper-case copy serves the comparisons; the TZID is cut from the original parameter to
    // keep its case. A repeated parameter overwrites the earlier one.
    const std::string upper = AsciiUpperCase(parameter);
    if (upper == "QUOTED-PRINTABLE" || upper == "ENCODING=QUOTED-PRINTABLE") {
      head.quotedPrintable = true;
    } else if (StartsWithNoCase(upper, "CHARSET=")) {
      const std::string_view charset = Unquoted(std::string_view(upper).substr(8));
      head.charset = charset == "UTF-8" || charset == "UTF8" ? VCalCharset::Utf8 : VCalCharset::Other;
    } else if (StartsWithNoCase(upper, "TZID=")) {
      head.tzid = std::string(Unquoted(TrimBlanks(parameter.substr(5))));
    } else if (upper == "VALUE=DATE") {
      head.valueDate = true;
    }
  }
  return head;
}

std::size_t ValueColon(std::string_view line) {
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (line[i] == ':' && !quoted) return i;
  }
  // Reached when no colon lies outside quotes: X;TZID="A:B gives 9, the colon after A.
  return line.find(':');
}

std::string_view PropertyValueOf(std::string_view line) {
  const std::size_t colon = ValueColon(line);
  if (colon == std::string_view::npos) return {};
  return TrimLeftBlanks(line.substr(colon + 1));
}

std::string UnescapeICalendarText(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Each escape is consumed as a pair, so two backslashes before an "n" give one backslash and
    // "n", not a line break. A backslash ending the text is kept.
    if (text[i] == '\\' && i + 1 < text.size()) {
      const char next = text[i + 1];
      if (next == 'n' || next == 'N') {
        result += "\r\n";
        ++i;
        continue;
      }
      if (next == ',' || next == ';' || next == '\\') {
        result += next;
        ++i;
        continue;
      }
    }
    result += text[i];
  }
  return result;
}

std::vector<std::string> SplitICalendarList(std::string_view text, char separator) {
  std::vector<std::string> pieces;
  if (text.empty()) return pieces;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Splitting comes before unescaping, since an unescaped comma would look like a separator:
    // "a\,b,c" gives "a,b" and "c".
    if (text[i] == '\\') {
      ++i;  // the escaped character never separates
    } else if (text[i] == separator) {
      pieces.push_back(UnescapeICalendarText(text.substr(start, i - start)));
      start = i + 1;
    }
  }
  // After a final separator start equals the size, which substr allows, so "a," gives "a" and an
  // empty piece.
  pieces.push_back(UnescapeICalendarText(text.substr(start)));
  return pieces;
}

}  // namespace zelvane
