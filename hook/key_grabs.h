// hook/key_grabs.h
// TKeyGrabs: passive grabs of a list of shortcuts on the root window of each
// screen, each also with Caps Lock, Num Lock and both on, so that a lock
// key's state never makes a shortcut dead. Only these keys are grabbed, never
// the whole keyboard.
//
// Contract
//  * The constructor grabs and waits for the server's answers: afterwards
//    StateOf() tells for each code whether it is held, taken by another
//    client (the server refused it with BadAccess), not on this keyboard, or
//    not a code we can grab. A shortcut refused in any lock state is taken
//    as a whole and none of its grabs is kept.
//  * ShortcutOfPress() maps a key press on the grabbing connection to the
//    code that was pressed, whatever the lock keys' state.
//  * The destructor releases every grab and waits until the server has, so
//    another client can take the keys at once; nothing when the connection
//    is lost.
// Threads: as the connection's (one thread at a time); the connection
// outlives the grabs.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "hook/shortcut_state.h"
#include "hook/x_connection.h"

namespace tarnwick {

class TKeyGrabs {
 public:
  TKeyGrabs(TXConnection& connection, std::span<const std::uint32_t> codes);
  ~TKeyGrabs();
  TKeyGrabs(const TKeyGrabs&) = delete;
  TKeyGrabs& operator=(const TKeyGrabs&) = delete;

  // One entry per code asked for, duplicates once, in the order asked.
  const std::vector<TShortcutOutcome>& Outcomes() const { return m_outcomes; }
  std::optional<std::uint32_t> ShortcutOfPress(const XKeyEvent& press) const;
  // Whether the keyboard map (after a MappingNotify) still puts every
  // shortcut on the key and modifiers grabbed. The server sends MappingNotify
  // whenever another keyboard (or an XTEST client) starts typing, mostly with
  // the same map: grabbing again then would leave a moment with no grabs.
  bool FitsKeyboard() const;
  // The X modifier Alt lies on.
  unsigned AltMask() const { return m_altMask; }

 private:
  struct TGrab {
    std::uint32_t Code;
    KeyCode Key;
    unsigned Modifiers;
  };
  KeyCode KeyOf(std::uint32_t code) const;
  TShortcutState Grab(std::uint32_t code);
  void Ungrab(KeyCode key, unsigned modifiers);
  std::vector<unsigned> LockVariants() const;

  TXConnection& m_connection;
  unsigned m_altMask = Mod1Mask;
  unsigned m_numLockMask = 0;
  std::vector<TGrab> m_grabs;
  std::vector<TShortcutOutcome> m_outcomes;
};

}  // namespace tarnwick
