#include "data/window/pane_arrangement.h"

#include <algorithm>

namespace zelvane {

bool TPaneArrangement::PaneVisible(int zoomPane) const {
  if (zoomPane < 1 || zoomPane > 4) return false;
  return QuarterVisible[static_cast<std::size_t>(QuarterOfPane[static_cast<std::size_t>(zoomPane - 1)] - 1)];
}

int ZoomPaneOfContent(int content) {
  switch (content) {
    case 1:
      return 1;
    case 2:
      return 2;
    case 3:
      return 4;
    case 4:
      return 3;
    default:
      return 0;
  }
}

int NextPane(int zoomPane) {
  switch (zoomPane) {
    case 1:
      return 2;
    case 2:
      return 4;
    case 4:
      return 3;
    case 3:
      return 1;
    default:
      return 1;
  }
}

int PreviousPane(int zoomPane) {
  switch (zoomPane) {
    case 1:
      return 3;
    case 2:
      return 1;
    case 4:
      return 2;
    case 3:
      return 4;
    default:
      return 1;
  }
}

int LeftColumnWidth(int storedWidth, int clientWidth) {
  return std::max(kLeastColumnWidth, std::min(storedWidth, clientWidth - 100));
}

TPaneArrangement ArrangePaneLayout(const std::array<int, 4>& contents, int zoomPane) {
  if (zoomPane < 0 || zoomPane > 4) zoomPane = 0;
  TPaneArrangement result;
  std::array<int, 4> paneOfQuarter{};  // zoom numbering, 0 empty
  std::array<bool, 4> named{};         // the quarter's content setting placed its pane
  for (std::size_t quarter = 0; quarter < 4; ++quarter) {
    const int pane = ZoomPaneOfContent(contents[quarter]);
    if (pane == 0) continue;
    int& place = result.QuarterOfPane[static_cast<std::size_t>(pane - 1)];
    if (place != 0) continue;  // named twice: the first quarter keeps it
    place = static_cast<int>(quarter) + 1;
    paneOfQuarter[quarter] = pane;
    named[quarter] = true;
  }
  // Panes nobody named are parked in empty quarters, which stay hidden.
  for (int pane : {1, 2, 4, 3}) {
    int& place = result.QuarterOfPane[static_cast<std::size_t>(pane - 1)];
    if (place != 0) continue;
    for (std::size_t quarter = 0; quarter < 4; ++quarter) {
      if (paneOfQuarter[quarter] == 0) {
        paneOfQuarter[quarter] = pane;
        place = static_cast<int>(quarter) + 1;
        break;
      }
    }
  }
  if (zoomPane == 0) {
    result.QuarterVisible = named;
  } else {
    result.QuarterVisible[static_cast<std::size_t>(result.QuarterOfPane[static_cast<std::size_t>(zoomPane - 1)] - 1)] =
        true;
  }
  result.LeftVisible = result.QuarterVisible[0] || result.QuarterVisible[2];
  result.RightVisible = result.QuarterVisible[1] || result.QuarterVisible[3];
  result.BottomLeftFills = !result.QuarterVisible[0];
  result.BottomRightFills = !result.QuarterVisible[1];
  return result;
}

}  // namespace zelvane
