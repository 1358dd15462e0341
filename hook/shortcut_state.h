// hook/shortcut_state.h
// What became of one shortcut the hook was asked to grab. Free of X's
// headers (their macros: None, Status, Bool), so any file may include it.
#pragma once

#include <cstdint>

namespace tarnwick {

enum class TShortcutState : int {
  NotGrabbed = 0,      // not asked for, or the hook is stopped
  Grabbed = 1,         // ours: its releases are reported
  TakenElsewhere = 2,  // another program holds it
  NoSuchKey = 3,       // the keyboard has no key for it
  Invalid = 4,         // not a shortcut code we know
};

struct TShortcutOutcome {
  std::uint32_t Code = 0;
  TShortcutState State = TShortcutState::NotGrabbed;
};

}  // namespace tarnwick
