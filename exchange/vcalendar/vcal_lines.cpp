/*
 * Turns the bytes of a calendar file into numbered lines. The split yields views, the version test
 * reads those views, and its answer tells the reader whether to number the lines as they stand or
 * to unfold them. Both of those steps copy the text, so the bytes need to outlive only the views.
 */
#include "exchange/vcalendar/vcal_lines.h"

#include "exchange/vcalendar/vcal_line_text.h"

namespace zelvane {

VCalLines SplitVCalLines(std::string_view bytes) {
  VCalLines result;
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    result.utf8ByteOrderMark = true;
    bytes.remove_prefix(kByteOrderMark.size());
  }
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t stop = bytes.find_first_of("\r\n", start);
    if (stop == std::string_view::npos) {
      result.lines.push_back(bytes.substr(start));
      break;
    }
    result.lines.push_back(bytes.substr(start, stop - start));
    start = stop + 1;
    // CR LF counts as one break, but blank lines stay as entries: "A\r\n\r\nB" gives "A", "" and
    // "B". Line numbers are taken from the index, so dropping an entry would shift them.
    if (bytes[stop] == '\r' && start < bytes.size() && bytes[start] == '\n') ++start;
  }
  return result;
}

bool IsICalendarText(const std::vector<std::string_view>& lines) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].substr(0, 7) != "VERSION") continue;
    std::string line(lines[i]);
    // The folds are joined here because the file is unfolded only after this answer: "VERSION:2"
    // followed by " .0" must read as "2.0".
    for (std::size_t next = i + 1; next < lines.size() && StartsWithBlank(lines[next]); ++next) {
      line.append(lines[next].substr(1));
    }
    return TrimBlanks(PropertyValue(line)) == "2.0";
  }
  return false;
}

std::vector<VCalLine> NumberVCalLines(const std::vector<std::string_view>& lines) {
  std::vector<VCalLine> result;
  result.reserve(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i)
    result.push_back({std::string(lines[i]), static_cast<int>(i) + 1});
  return result;
}

std::vector<VCalLine> UnfoldICalendarLines(const std::vector<std::string_view>& lines) {
  std::vector<VCalLine> result;
  result.reserve(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // A blank-led first line has nothing to continue and is kept whole, so back() is never called
    // on an empty vector.
    if (StartsWithBlank(lines[i]) && !result.empty()) {
      result.back().text.append(lines[i].substr(1));
    } else {
      result.push_back({std::string(lines[i]), static_cast<int>(i) + 1});
    }
  }
  return result;
}

}  // namespace zelvane
