// ui/main/hook_loader.h
// TKeyboardHookLoader: the program's side of the keyboard-hook library
// Tarnwick (libTarnwick.so beside the executable; hook/exports/tarnwick.h in
// the tree, which the program does not include: hook/ stands apart). It
// loads the library, binds its entry points by name, points the library's
// record at the main window and starts and stops the hook.
//
// States: not loaded -> loaded (the hook did not start: Reason() says why)
//  -> active (the record's HookHandle is non-zero) -> not loaded (Unload()).
// Contract
//  * Load() runs only off the active state: it loads the library when
//    needed, writes the window into the record's TargetWindow, names the
//    shortcuts and starts the hook. A library or an entry point that is
//    missing leaves the program without global shortcuts: not loaded, no
//    message, Reason() names what is missing. Not on X11 (Qt's platform is
//    not "xcb": Wayland, offscreen) nothing is loaded.
//  * Rename() gives a running hook a new list of shortcuts at once (an empty
//    one stops it).
//  * Unload() stops the hook and frees the library; a second call does
//    nothing and never reads the record after the library went.
//  * TakenShortcuts() lists the shortcuts another program holds, so the
//    options and the status bar can name them.
// Threads: the user-interface thread.
#pragma once

#include <QLibrary>
#include <QList>
#include <QString>
#include <cstdint>

namespace zelvane {

class TKeyboardHookLoader {
 public:
  explicit TKeyboardHookLoader(QString libraryPath = DefaultLibraryPath());
  ~TKeyboardHookLoader();
  TKeyboardHookLoader(const TKeyboardHookLoader&) = delete;
  TKeyboardHookLoader& operator=(const TKeyboardHookLoader&) = delete;

  // libTarnwick.so in the executable's folder.
  static QString DefaultLibraryPath();

  // `targetWindow`: the main window's X window id (QWidget::winId()).
  // `shortcutCodes`: the enabled shortcuts, as the settings keep them.
  // Returns IsActive().
  bool Load(std::uint32_t targetWindow, const QList<std::uint32_t>& shortcutCodes);
  void Rename(const QList<std::uint32_t>& shortcutCodes);
  void Unload();

  bool IsLoaded() const { return m_loaded; }
  bool IsActive() const;  // the library's record says the hook runs
  // Why the hook does not run, or which shortcuts it could not take; empty
  // when it holds them all.
  QString Reason() const;
  QList<std::uint32_t> TakenShortcuts() const;

 private:
  struct TEntryPoints {
    void* (*GetHookRecPointer)() = nullptr;
    void (*Start)() = nullptr;
    void (*Stop)() = nullptr;
    int (*SetShortcuts)(const std::uint32_t*, int) = nullptr;
    int (*ShortcutState)(std::uint32_t) = nullptr;
    int (*Status)(char*, int) = nullptr;
  };
  bool LoadLibrary();
  void Name(const QList<std::uint32_t>& shortcutCodes);

  QLibrary m_library;
  bool m_loaded = false;
  TEntryPoints m_entry;
  std::byte* m_record = nullptr;  // the library's 20 bytes, while loaded
  QList<std::uint32_t> m_shortcuts;
  QString m_loadFailure;  // why it is not loaded
};

}  // namespace zelvane
