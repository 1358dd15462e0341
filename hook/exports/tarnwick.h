// hook/exports/tarnwick.h
// Tarnwick, the keyboard-hook library (libTarnwick.so, beside the program):
// the entry points the program finds by name with dlsym after dlopen.
//
// How the program uses it
//  1. dlopen the library; look up GETHOOKRECPOINTER, STARTKEYBOARDHOOK and
//     STOPKEYBOARDHOOK (and our SETHOOKSHORTCUTS); any missing: dlclose and
//     run without global shortcuts.
//  2. Write its main window's X window id into the record's TargetWindow
//     (offset 4, 4 bytes little-endian; hook/hook_record.h), name the
//     enabled shortcuts with SETHOOKSHORTCUTS, then call STARTKEYBOARDHOOK.
//  3. HookHandle (offset 0) is non-zero while keys are grabbed. When it stays
//     0, GETHOOKSTATUS says why (no X display, a Wayland session, no such
//     window, every shortcut taken); GETSHORTCUTSTATE tells each shortcut's
//     state, so one held by another program is shown by name.
//  4. Each release of a grabbed shortcut arrives at the window as a
//     ClientMessage of type "_ZELVANE_WM_HOOKKEY", format 32: [0] 1126,
//     [1] the virtual key, [2] the key data (bit 29 Alt, bit 31 released),
//     [3] the shortcut code pressed, [4] the X server time. The whole format
//     is in hook/hook_report.h. Reports are sent, never waited for.
//  5. At shut-down STOPKEYBOARDHOOK, then dlclose. Unloading the library
//     while it runs stops it too.
//
// The record stays in the process's own memory (the library's storage): no
// other process can read it or redirect the reports. TargetWindow is read
// when the hook starts; a new window takes effect at the next start.
//
// Grabbing: only the named shortcuts, on the root window, also with Caps Lock
// and Num Lock on, on the library's own X connection and thread. Under
// Wayland (WAYLAND_DISPLAY set; an X11 grab there sees only X programs'
// keys) and with no X display the hook does not start.
//
// Threads: every entry point may be called from any thread; start, stop and
// naming shortcuts are serialised, and STOPKEYBOARDHOOK returns after the
// hook's thread has ended and the server has released the keys. Calling
// STOPKEYBOARDHOOK or STARTKEYBOARDHOOK twice is harmless.
#pragma once

#include <stdint.h>

#define TARNWICK_EXPORT extern "C" __attribute__((visibility("default")))

// The 20-byte record; never null.
TARNWICK_EXPORT void* GETHOOKRECPOINTER(void);

// Grabs the named shortcuts for TargetWindow and sets HookHandle, unless the
// hook runs already. On failure HookHandle stays 0 and GETHOOKSTATUS says why.
TARNWICK_EXPORT void STARTKEYBOARDHOOK(void);

// Releases the grabs, ends the hook's thread and sets HookHandle to 0.
TARNWICK_EXPORT void STOPKEYBOARDHOOK(void);

// The hook procedure with the desktop's arguments, kept for callers that
// report keys themselves: code 0 (a key action) with bit 31 of lParam set (a
// release) sends a report to TargetWindow, `wParam` being the shortcut code
// (its low byte the virtual key); a press or any other code sends nothing.
// Always returns 0: no key is ever swallowed through it. Nothing is sent
// while the hook is stopped.
TARNWICK_EXPORT intptr_t KEYBOARDPROC(int code, uintptr_t wParam, intptr_t lParam);

// Names the shortcuts to grab (codes as in the settings: virtual key +
// 0x2000 Shift + 0x4000 Ctrl + 0x8000 Alt; hook/shortcut_keys.h). A running
// hook grabs the new list at once (none: it stops). Returns 1, or 0 for a
// null list with a count above 0 or a count outside 0..256.
TARNWICK_EXPORT int SETHOOKSHORTCUTS(const uint32_t* codes, int count);

// The state of one shortcut (TShortcutState in hook/key_grabs.h): 0 not
// grabbed, 1 grabbed, 2 taken by another program, 3 no key on this keyboard,
// 4 not a grabbable code.
TARNWICK_EXPORT int GETSHORTCUTSTATE(uint32_t code);

// Copies the status text (hook/hook_status.h; empty when all is well) into
// `text` with a terminating zero, cut to `size` bytes; returns its full
// length. `text` may be null with `size` 0 to learn the length.
TARNWICK_EXPORT int GETHOOKSTATUS(char* text, int size);

// The entry points' types, for dlsym.
using TGetHookRecPointer = void* (*)();
using TStartKeyboardHook = void (*)();
using TStopKeyboardHook = void (*)();
using TKeyboardProc = intptr_t (*)(int, uintptr_t, intptr_t);
using TSetHookShortcuts = int (*)(const uint32_t*, int);
using TGetShortcutState = int (*)(uint32_t);
using TGetHookStatus = int (*)(char*, int);
