// Which quarter holds each pane and what shows, for content settings and
// zoom panes; the next/previous cycle; the left column's width.
#include "data/window/pane_arrangement.h"

#include <gtest/gtest.h>

#include <vector>

namespace zelvane {
namespace {

struct TCase {
  const char* Name;
  std::array<int, 4> Contents;  // TL, TR, BL, BR content settings
  int Zoom;
  std::array<int, 4> QuarterOfPane;  // to-do, schedule, contacts, notes
  std::array<bool, 4> QuarterVisible;
  bool Left;
  bool Right;
};

TEST(PaneArrangementTest, PanesGoToTheirQuartersAndTheZoomShowsOneAlone) {
  const std::vector<TCase> cases = {
      // Defaults: to-do TL, schedule TR, notes BL, contacts parked in BR (hidden).
      {"defaults combined", {1, 2, 3, 0}, 0, {1, 2, 4, 3}, {true, true, true, false}, true, true},
      {"defaults zoom to-do", {1, 2, 3, 0}, 1, {1, 2, 4, 3}, {true, false, false, false}, true, false},
      {"defaults zoom schedule", {1, 2, 3, 0}, 2, {1, 2, 4, 3}, {false, true, false, false}, false, true},
      // Alt+3: the contacts, named nowhere, zoom in the right column.
      {"defaults zoom contacts", {1, 2, 3, 0}, 3, {1, 2, 4, 3}, {false, false, false, true}, false, true},
      {"defaults zoom notes", {1, 2, 3, 0}, 4, {1, 2, 4, 3}, {false, false, true, false}, true, false},
      {"all four named", {4, 3, 2, 1}, 0, {4, 3, 1, 2}, {true, true, true, true}, true, true},
      // Nothing named: every pane parked, nothing shown but empty columns.
      {"all zero", {0, 0, 0, 0}, 0, {1, 2, 4, 3}, {false, false, false, false}, false, false},
      {"all zero zoom notes", {0, 0, 0, 0}, 4, {1, 2, 4, 3}, {false, false, true, false}, true, false},
      // A pane named twice stays in the first quarter; the second stays empty
      // and hides, the unnamed schedule is parked there.
      {"to-do twice", {1, 0, 1, 3}, 0, {1, 2, 3, 4}, {true, false, false, true}, true, true},
      {"to-do twice zoom schedule", {1, 0, 1, 3}, 2, {1, 2, 3, 4}, {false, true, false, false}, false, true},
      {"right column only", {0, 1, 0, 2}, 0, {2, 4, 3, 1}, {false, true, false, true}, false, true},
      {"out of range values", {9, -1, 2, 1}, 7, {4, 3, 2, 1}, {false, false, true, true}, true, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TPaneArrangement arrangement = ArrangePaneLayout(c.Contents, c.Zoom);
    EXPECT_EQ(arrangement.QuarterOfPane, c.QuarterOfPane);
    EXPECT_EQ(arrangement.QuarterVisible, c.QuarterVisible);
    EXPECT_EQ(arrangement.LeftVisible, c.Left);
    EXPECT_EQ(arrangement.RightVisible, c.Right);
    // Every pane has a quarter of its own.
    std::array<int, 4> sorted = arrangement.QuarterOfPane;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::array<int, 4>{1, 2, 3, 4}));
    if (c.Zoom >= 1 && c.Zoom <= 4) EXPECT_TRUE(arrangement.PaneVisible(c.Zoom));
  }
}

TEST(PaneArrangementTest, ABottomQuarterFillsItsColumnWhenTheTopOneIsHidden) {
  const TPaneArrangement combined = ArrangePaneLayout({1, 2, 3, 0}, 0);
  EXPECT_FALSE(combined.BottomLeftFills);
  EXPECT_FALSE(combined.BottomRightFills);
  const TPaneArrangement notes = ArrangePaneLayout({1, 2, 3, 0}, 4);
  EXPECT_TRUE(notes.BottomLeftFills);
}

TEST(PaneArrangementTest, NextAndPreviousCycleToDoScheduleNotesContacts) {
  // Zoom numbering: 1 to-do, 2 schedule, 3 contacts, 4 notes.
  EXPECT_EQ(NextPane(1), 2);
  EXPECT_EQ(NextPane(2), 4);
  EXPECT_EQ(NextPane(4), 3);  // from the notes to the contacts
  EXPECT_EQ(NextPane(3), 1);
  EXPECT_EQ(PreviousPane(3), 4);  // from the contacts to the notes
  EXPECT_EQ(PreviousPane(4), 2);
  EXPECT_EQ(PreviousPane(2), 1);
  EXPECT_EQ(PreviousPane(1), 3);
  for (int pane = 1; pane <= 4; ++pane) EXPECT_EQ(PreviousPane(NextPane(pane)), pane);
}

TEST(PaneArrangementTest, TheLeftColumnFitsTheWindowAndKeepsALeastWidth) {
  EXPECT_EQ(LeftColumnWidth(384, 1000), 384);
  EXPECT_EQ(LeftColumnWidth(384, 400), 300);  // narrower window: client - 100
  EXPECT_EQ(LeftColumnWidth(384, 90), kLeastColumnWidth);  // never negative
  EXPECT_EQ(LeftColumnWidth(0, 1000), kLeastColumnWidth);
}

}  // namespace
}  // namespace zelvane
