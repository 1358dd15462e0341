// data/settings/window_placement.h
// The placement of the settings store's owner window, kept in the section
// "WindowPos" of the settings file. The store reaches the window only through
// TPlacementOwner, which the main window implements; a store without an owner
// (a non-window owner, tests of settings alone) skips every placement step.
#pragma once

namespace zelvane {

struct TWindowPlacement {
  bool Maximized = false;
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
};

class TPlacementOwner {
 public:
  virtual ~TPlacementOwner() = default;
  // Bounds are the normal (not maximised) bounds.
  virtual TWindowPlacement Placement() const = 0;
  virtual void SetPlacement(const TWindowPlacement& placement) = 0;
};

}  // namespace zelvane
