// data/task_tree/task_cells.h
// What one cell of the task tree shows, computed from the item on demand
// (nothing is copied into the tree): its text, its colours and font, and
// what a click in the completion bar means.
//
// TaskCellText: column 1 the description; 3 and 4 the durations (long
// form, empty below a minute); 5 the created date ("???" when 0); 6 the
// completion date only for a finished task or a recurring one with a
// completion date ("???" when 0); 7 the due date when there is one; 8 and 9
// the category and assignee names; 13 the colour number; 14 the status
// name; 17 the path of ancestors ("\Root\Parent"). Drawn columns and column
// 0 give empty text. A parent's text in a rolled-up column (while
// aggregation is on) is put in brackets.
// TaskCellStyle: the cell's background, text colour, bold and strike-out,
// in the order: colour mode (1: the task's colour as text colour, readable
// on the background; 2: the task's colour as background), the selection of
// the focused cell, completed tasks blended halfway to the background and
// struck out, due dates within "CriticalDue" days red (yellow on pure red),
// rolled-up cells of unfinished parents blended, parents bold in other
// columns ("BoldParentTasks"), top-level tasks bold ("BoldRootTasks").
// CompletionFromClick: the percentage a click at x sets in a completion cell
// spanning [left, right): 0 three pixels inside the left edge, 100 three
// pixels inside the right, rounded and clamped; no value for a cell under 9
// pixels, which draws no bar (and whose width would divide by zero).
// Dates are class-library day numbers in the user's short date format.
// Threads: user-interface thread (reads the display switches, formats and
// texts).
#pragma once

#include <QString>
#include <optional>

#include "data/shared/colors.h"

namespace zelvane {

class TAppointment;

QString TaskCellText(TAppointment& item, int column, bool hasChildren);
// A day number as the user's short date ("" for an invalid day).
QString ShortDateText(double day);
// The user's short date read back; no value when it does not read.
std::optional<double> ReadShortDate(const QString& text);

struct TCellStyleInput {
  int Column = 1;
  bool HasChildren = false;
  bool TopLevel = false;
  TColor Background = kWhite;   // the tree's colour under the cell
  TColor FontColor = kBlack;    // the tree's text colour
  bool Highlighted = false;     // the selected, focused cell
  TColor HighlightColor = 0xEACAB6;
  double Today = 0;
  bool CriticalDueShow = true;  // "CriticalDueShow"
  int CriticalDue = 2;          // "CriticalDue", days
};

struct TCellStyle {
  TColor Background = kWhite;
  TColor Text = kBlack;
  bool Bold = false;
  bool StrikeOut = false;
  bool operator==(const TCellStyle&) const = default;
};

TCellStyle TaskCellStyle(TAppointment& item, const TCellStyleInput& input);
// The colour mode 2 fills a whole row with, if any.
std::optional<TColor> TaskRowBackground(const TAppointment& item);

std::optional<int> CompletionFromClick(int x, int cellLeft, int cellRight);

// The least widths at which a cell draws its picture, bar or swatch.
inline constexpr int kMinPictureCellWidth = 17;
inline constexpr int kMinBarCellWidth = 9;
inline constexpr int kMinSwatchCellWidth = 11;

}  // namespace zelvane
