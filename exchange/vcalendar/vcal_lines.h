// exchange/vcalendar/vcal_lines.h
// The lines of a calendar file before the reader walks them.
//
//  * SplitVCalLines: the bytes split at CR LF, CR or LF (a final line break
//    adds no empty line), after a leading UTF-8 byte-order mark, which is
//    reported. The views point into the given bytes.
//  * IsICalendarText: whether the file declares "VERSION:2.0" (iCalendar,
//    as Outlook, Thunderbird, Google and Apple programs export) rather than
//    1.0 (vCalendar, as this program writes). The first line starting with
//    "VERSION" decides, with its folded continuation lines.
//  * NumberVCalLines: the lines as they are, each with its line number
//    (from 1).
//  * UnfoldICalendarLines: iCalendar's folding undone: a line beginning with
//    a space or tab continues the one before it, without that one blank
//    character; each joined line keeps the number of its first line. Folds
//    may split a word or a UTF-8 character anywhere, so this runs on bytes
//    before anything is decoded.
// Threads: pure functions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zelvane {

struct VCalLines {
  std::vector<std::string_view> lines;
  bool utf8ByteOrderMark = false;
};

struct VCalLine {
  std::string text;
  int number = 0;
};

VCalLines SplitVCalLines(std::string_view bytes);
bool IsICalendarText(const std::vector<std::string_view>& lines);
std::vector<VCalLine> NumberVCalLines(const std::vector<std::string_view>& lines);
std::vector<VCalLine> UnfoldICalendarLines(const std::vector<std::string_view>& lines);

}  // namespace zelvane
