/*
 * Keeps one keyboard hook per process behind plain C entry points. SETHOOKSHORTCUTS stores the
 * codes, the caller writes its window into the shared record, and STARTKEYBOARDHOOK then reads
 * both and starts a TGrabThread, whose existence is what "running" means here. The entry points
 * for starting, stopping, naming, reporting and asking go through g_state, whose mutex they take.
 * The record itself is plain memory that the caller reads and writes without that lock.
 */
#include "hook/exports/tarnwick.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "hook/grab_thread.h"
#include "hook/hook_record.h"
#include "hook/hook_status.h"
#include "hook/shortcut_keys.h"

namespace {

using namespace tarnwick;

constexpr int kMaxShortcuts = 256;
constexpr int kHcAction = 0;

// Aligned so that callers may access its 4-byte fields as words. It stands before g_state because
// that object writes to it in its constructor and destructor, and so must be created later and
// destroyed earlier.
alignas(4) THookRecBytes g_record{};

bool InWaylandSession() {
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // A variable that is set but empty counts as no Wayland session.
  return wayland != nullptr && *wayland != '\0';
}

// The hook's state in this process. The library is loaded once per process
// however often dlopen is called, so this and the record are shared by all.
class THookState {
 public:
  THookState() {
    StoreHookRecField(g_record, kInstanceOffset, kInstanceHandle);
    StoreHookRecField(g_record, kHookProcOffset, kKeyboardProcHandle);
  }
  // Unloading the library while it runs: the thread must end before its code goes.
  ~THookState() {
    std::lock_guard lock(m_mutex);
    StopLocked();
  }

  void Start() {
    std::lock_guard lock(m_mutex);
    StartLocked();
  }

  void Stop() {
    std::lock_guard lock(m_mutex);
    StopLocked();
  }

  // The codes are kept even while the hook is stopped and serve the next start. A running hook is
  // stopped and started again, which gives it a new handle; with an empty list the restart ends in
  // "no shortcut is enabled" and the handle stays 0.
  void Name(std::vector<std::uint32_t> codes) {
    std::lock_guard lock(m_mutex);
    m_codes = std::move(codes);
    if (!m_thread) return;
    StopLocked();
    StartLocked();
  }

  void Post(const THookReport& report) {
    std::lock_guard lock(m_mutex);
    if (m_thread) m_thread->Post(report);
  }

  TShortcutState StateOf(std::uint32_t code) const {
    std::lock_guard lock(m_mutex);
    for (const TShortcutOutcome& shortcut : ShortcutsLocked()) {
      if (shortcut.Code == code) return shortcut.State;
    }
    return TShortcutState::NotGrabbed;
  }

  std::string StatusText() const {
    std::lock_guard lock(m_mutex);
    return HookStatusText(m_reason, ShortcutsLocked());
  }

 private:
  // The methods ending in Locked expect m_mutex to be held. It is not recursive, so they must not
  // call the public methods, which would lock it again.
  void StartLocked() {
    if (m_thread) return;
    m_reason.clear();
    m_shortcuts.clear();
    const std::uint32_t target = LoadHookRecField(g_record, kTargetWindowOffset);
    // The first case that applies gives the reason, so a Wayland session is reported even when the
    // window or the shortcuts are missing too.
    if (InWaylandSession()) {
      m_reason = "this is a Wayland session, where an X11 grab sees only X programs' keys";
    } else if (target == 0) {
      m_reason = "no window to report to";
    } else if (m_codes.empty()) {
      m_reason = "no shortcut is enabled";
    } else {
      TGrabThread::TStartOutcome outcome;
      m_thread = TGrabThread::Start(target, m_codes, outcome);
      // Start fills the outcome and may return no thread; reason and shortcuts are kept so that a
      // failed start can still be explained.
      m_reason = outcome.Reason;
      m_shortcuts = outcome.Shortcuts;
    }
    if (m_thread) {
      // Each start gets another number, and after UINT32_MAX the count goes on at 1, because 0 in
      // the record means stopped.
      m_lastHandle = m_lastHandle == UINT32_MAX ? 1 : m_lastHandle + 1;  // never 0
      StoreHookRecField(g_record, kHookHandleOffset, m_lastHandle);
    }
  }

  void StopLocked() {
    // The thread goes first, so the record shows 0 only once it has been destroyed.
    m_thread.reset();
    m_reason.clear();
    m_shortcuts.clear();
    StoreHookRecField(g_record, kHookHandleOffset, 0);
  }

  std::vector<TShortcutOutcome> ShortcutsLocked() const {
    // A running thread is asked for its current states; the stored list serves only when there is
    // none.
    return m_thread ? m_thread->Shortcuts() : m_shortcuts;
  }

  mutable std::mutex m_mutex;  // serialises start, stop and naming
  std::vector<std::uint32_t> m_codes;
  std::unique_ptr<TGrabThread> m_thread;
  std::string m_reason;                         // why the last start did not run
  std::vector<TShortcutOutcome> m_shortcuts;  // of the last start that did not run
  std::uint32_t m_lastHandle = 0;
};

THookState g_state;

}  // namespace

// No exception may leave an entry point: the caller is C.

void* GETHOOKRECPOINTER(void) {
  return g_record.data();
}

void STARTKEYBOARDHOOK(void) {
  try {
    g_state.Start();
  } catch (...) {
  }
}

void STOPKEYBOARDHOOK(void) {
  try {
    g_state.Stop();
  } catch (...) {
  }
}

intptr_t KEYBOARDPROC(int code, uintptr_t wParam, intptr_t lParam) {
  const auto keyData = static_cast<std::uint32_t>(static_cast<std::uintptr_t>(lParam) & 0xFFFFFFFFu);
  if (code != kHcAction || !IsRelease(keyData)) return 0;
  // The low 16 bits hold the key and its modifiers: 0x4041 is virtual key 0x41 with Ctrl (0x4000).
  const auto shortcut = static_cast<std::uint32_t>(wParam & 0xFFFF);
  try {
    g_state.Post({.VirtualKey = VirtualKeyOf(shortcut), .KeyData = keyData, .ShortcutCode = shortcut, .Time = 0});
  } catch (...) {
  }
  return 0;
}

int SETHOOKSHORTCUTS(const uint32_t* codes, int count) {
  if (count < 0 || count > kMaxShortcuts || (codes == nullptr && count > 0)) return 0;
  try {
    // Copies the caller's array, which may be freed after the call. A null list with count 0 is
    // valid and clears the shortcuts.
    g_state.Name(std::vector<std::uint32_t>(codes, codes + count));
    return 1;
  } catch (...) {
    // An exception, such as from running out of memory, gives the same 0 as bad arguments.
    return 0;
  }
}

int GETSHORTCUTSTATE(uint32_t code) {
  try {
    return static_cast<int>(g_state.StateOf(code));
  } catch (...) {
    return static_cast<int>(TShortcutState::NotGrabbed);
  }
}

int GETHOOKSTATUS(char* text, int size) {
  try {
    const std::string status = g_state.StatusText();
    if (text != nullptr && size > 0) {
      // One byte is kept for the terminating zero: a 30-character status with size 16 copies 15
      // characters and still returns 30. A result of `size` or more therefore tells the caller
      // that the text was cut.
      const std::size_t copied = std::min(status.size(), static_cast<std::size_t>(size) - 1);
      std::memcpy(text, status.data(), copied);
      text[copied] = '\0';
    }
    return static_cast<int>(status.size());
  } catch (...) {
    return 0;
  }
}
