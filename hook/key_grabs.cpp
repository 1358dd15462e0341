/*
 * Grabs each shortcut on every screen once per lock-key combination, and maps key presses back to
 * shortcut codes. The constructor first finds the modifiers of Alt and Num Lock, because grabbing,
 * releasing and matching all depend on these masks. Only shortcuts grabbed in full are recorded;
 * that record drives matching, the check against a changed keyboard map, and the release in the
 * destructor.
 */
#include "hook/key_grabs.h"

#include <X11/Xproto.h>
#include <X11/keysym.h>

#include <algorithm>

#include "hook/shortcut_keys.h"

namespace tarnwick {
namespace {

// The modifier bit a key (Num Lock, Alt) lies on in the server's modifier
// map; 0 when it lies on none.
unsigned ModifierOfKeysym(Display* display, KeySym keysym) {
  const KeyCode key = XKeysymToKeycode(display, keysym);
  // Unused slots in the modifier map hold 0, so a search for key 0 could match one of them.
  if (key == 0) return 0;
  XModifierKeymap* map = XGetModifierMapping(display);
  if (map == nullptr) return 0;
  unsigned mask = 0;
  for (int modifier = 0; modifier < 8 && mask == 0; ++modifier) {
    for (int i = 0; i < map->max_keypermod; ++i) {
      // The map has one row per modifier: with 4 keys per modifier, index 13 is in row 3, which
      // gives mask 8 (Mod1).
      if (map->modifiermap[modifier * map->max_keypermod + i] == key) mask = 1u << modifier;
    }
  }
  XFreeModifiermap(map);
  return mask;
}

}  // namespace

TKeyGrabs::TKeyGrabs(TXConnection& connection, std::span<const std::uint32_t> codes)
    : m_connection(connection) {
  Display* display = connection.display();
  // When Alt lies on no modifier, the default Mod1Mask stays.
  if (const unsigned alt = ModifierOfKeysym(display, XK_Alt_L)) m_altMask = alt;
  m_numLockMask = ModifierOfKeysym(display, XK_Num_Lock);
  for (const std::uint32_t code : codes) {
    const bool seen = std::any_of(m_outcomes.begin(), m_outcomes.end(),
                                  [code](const TShortcutOutcome& outcome) { return outcome.Code == code; });
    if (!seen) m_outcomes.push_back({code, Grab(code)});
  }
}

TKeyGrabs::~TKeyGrabs() {
  if (m_connection.Lost()) return;
  for (const TGrab& grab : m_grabs) Ungrab(grab.Key, grab.Modifiers);
  m_connection.Sync();
}

std::vector<unsigned> TKeyGrabs::LockVariants() const {
  // A passive grab matches the modifier state exactly, so each lock state needs its own grab. With
  // Num Lock on 0x10 the variants are 0, 0x02, 0x10 and 0x12.
  std::vector<unsigned> variants{0, LockMask};
  if (m_numLockMask != 0) {
    variants.push_back(m_numLockMask);
    variants.push_back(m_numLockMask | LockMask);
  }
  return variants;
}

KeyCode TKeyGrabs::KeyOf(std::uint32_t code) const {
  return XKeysymToKeycode(m_connection.display(), KeysymOfVirtualKey(VirtualKeyOf(code)));
}

bool TKeyGrabs::FitsKeyboard() const {
  Display* display = m_connection.display();
  const unsigned alt = ModifierOfKeysym(display, XK_Alt_L);
  // Uses the constructor's Mod1Mask fallback; otherwise a keyboard without Alt would seem changed
  // at every check.
  if ((alt != 0 ? alt : Mod1Mask) != m_altMask || ModifierOfKeysym(display, XK_Num_Lock) != m_numLockMask) {
    return false;
  }
  for (const TShortcutOutcome& outcome : m_outcomes) {
    if (outcome.State != TShortcutState::NoSuchKey) continue;
    if (KeyOf(outcome.Code) != 0) return false;  // a key for it now
  }
  return std::all_of(m_grabs.begin(), m_grabs.end(), [this](const TGrab& grab) { return KeyOf(grab.Code) == grab.Key; });
}

TShortcutState TKeyGrabs::Grab(std::uint32_t code) {
  if (!IsGrabbableShortcut(code)) return TShortcutState::Invalid;
  Display* display = m_connection.display();
  const KeyCode key = KeyOf(code);
  if (key == 0) return TShortcutState::NoSuchKey;
  const unsigned modifiers = ModifierStateOf(code, m_altMask);

  // Xlib requests return before the server answers. The serial taken here marks where this
  // shortcut's requests begin, and the Sync below brings in their errors before they are looked
  // up.
  const unsigned long firstSerial = m_connection.NextSerial();
  for (int screen = 0; screen < ScreenCount(display); ++screen) {
    for (const unsigned locks : LockVariants()) {
      XGrabKey(display, key, modifiers | locks, RootWindow(display, screen), False, GrabModeAsync,
               GrabModeAsync);
    }
  }
  m_connection.Sync();
  bool refused = false;
  bool taken = false;
  for (const TXConnection::TError& error : m_connection.ErrorsSince(firstSerial)) {
    if (error.RequestCode != X_GrabKey) continue;
    refused = true;
    taken = taken || error.ErrorCode == BadAccess;
  }
  // Some variants may have been granted although another was refused, so all are released. A
  // single BadAccess makes the shortcut taken; other errors alone count as no such key.
  if (refused) {
    // Releasing a combination another client holds touches only our own grabs.
    Ungrab(key, modifiers);
    m_connection.Sync();
    return taken ? TShortcutState::TakenElsewhere : TShortcutState::NoSuchKey;
  }
  m_grabs.push_back({code, key, modifiers});
  return TShortcutState::Grabbed;
}

void TKeyGrabs::Ungrab(KeyCode key, unsigned modifiers) {
  Display* display = m_connection.display();
  for (int screen = 0; screen < ScreenCount(display); ++screen) {
    for (const unsigned locks : LockVariants()) XUngrabKey(display, key, modifiers | locks, RootWindow(display, screen));
  }
}

std::optional<std::uint32_t> TKeyGrabs::ShortcutOfPress(const XKeyEvent& press) const {
  // Drops the lock bits: Ctrl with Num Lock on 0x10 arrives as 0x14 and is compared as 0x04, the
  // form stored in the grab.
  const unsigned held = press.state & (ShiftMask | ControlMask | m_altMask);
  for (const TGrab& grab : m_grabs) {
    if (grab.Key == press.keycode && grab.Modifiers == held) return grab.Code;
  }
  return std::nullopt;
}

}  // namespace tarnwick
