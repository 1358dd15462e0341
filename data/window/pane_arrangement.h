// data/window/pane_arrangement.h
// Where the main window's four panes go, without widgets.
//
// The window has four quarters: 1 top-left, 2 top-right, 3 bottom-left,
// 4 bottom-right (left column: 1 over 3, right column: 2 over 4). Two
// numberings name the panes:
//   content settings ("TopLeftContent"...): 0 empty, 1 to-do, 2 schedule,
//     3 notes, 4 contacts;
//   zoom panes ("ZoomPane", TPaneKind): 0 all (combined), 1 to-do,
//     2 schedule, 3 contacts, 4 notes.
// Arrangement (ArrangePaneLayout):
//   * every pane gets a quarter: first each quarter in order takes the pane
//     its content setting names (a pane named twice stays in the first
//     quarter naming it; the later quarter stays empty); then each pane
//     still without one (order to-do, schedule, notes, contacts) is parked
//     in the first empty quarter, which stays hidden;
//   * combined: a quarter is shown when its content setting placed a pane
//     in it; a column when one of its quarters is; a bottom quarter keeps
//     its stored height when the quarter above it is shown, else it fills
//     the column;
//   * zoom: only the zoomed pane's quarter and its column are shown, the
//     quarter filling the column (a parked pane is shown where it is parked).
// A content value or zoom outside 0..4 counts as 0.
#pragma once

#include <array>

namespace zelvane {

struct TPaneArrangement {
  // Indexed by zoom-pane number - 1 (to-do, schedule, contacts, notes):
  // the quarter (1..4) holding that pane.
  std::array<int, 4> QuarterOfPane{};
  // Indexed by quarter - 1.
  std::array<bool, 4> QuarterVisible{};
  bool LeftVisible = false;
  bool RightVisible = false;
  // Whether the bottom quarter of the column fills it (the top one hidden).
  bool BottomLeftFills = false;
  bool BottomRightFills = false;

  bool PaneVisible(int zoomPane) const;
  bool operator==(const TPaneArrangement&) const = default;
};

// contents: the four content settings in quarter order (top-left,
// top-right, bottom-left, bottom-right).
TPaneArrangement ArrangePaneLayout(const std::array<int, 4>& contents, int zoomPane);

// The zoom pane of a content value (1 to-do -> 1, 2 -> 2, 3 notes -> 4,
// 4 contacts -> 3), 0 for anything else.
int ZoomPaneOfContent(int content);

// The cycle of the caption bars' next/previous buttons: to-do, schedule,
// notes, contacts, to-do (zoom numbering).
int NextPane(int zoomPane);
int PreviousPane(int zoomPane);

// The left column's width when both columns show: the stored width, no
// wider than the client width - 100, and never below kLeastColumnWidth.
inline constexpr int kLeastColumnWidth = 40;
int LeftColumnWidth(int storedWidth, int clientWidth);

}  // namespace zelvane
