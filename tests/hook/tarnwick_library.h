// tests/hook/tarnwick_library.h
// The real libTarnwick.so, loaded with dlopen as the program loads it, with
// its entry points bound by name and its record at hand. Unloading resets the
// hook first (no shortcuts, stopped, no window), so a test leaves nothing
// behind even when the library stays mapped.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <span>
#include <string>

#include "hook/exports/tarnwick.h"
#include "hook/hook_record.h"

namespace tarnwick::test {

class TTarnwickLibrary {
 public:
  TTarnwickLibrary() : m_handle(dlopen(ZELVANE_TARNWICK_PATH, RTLD_NOW | RTLD_LOCAL)) {
    if (m_handle == nullptr) {
      ADD_FAILURE() << "cannot load " << ZELVANE_TARNWICK_PATH << ": " << dlerror();
      return;
    }
    Bind(GetHookRecPointer, "GETHOOKRECPOINTER");
    Bind(Start, "STARTKEYBOARDHOOK");
    Bind(Stop, "STOPKEYBOARDHOOK");
    Bind(KeyboardProc, "KEYBOARDPROC");
    Bind(SetShortcuts, "SETHOOKSHORTCUTS");
    Bind(ShortcutState, "GETSHORTCUTSTATE");
    Bind(HookStatus, "GETHOOKSTATUS");
  }
  ~TTarnwickLibrary() { Unload(); }
  TTarnwickLibrary(const TTarnwickLibrary&) = delete;
  TTarnwickLibrary& operator=(const TTarnwickLibrary&) = delete;

  bool Loaded() const { return m_handle != nullptr && HookStatus != nullptr; }

  // Resets the hook and lets the library go (it ends when no one else holds it).
  void Unload() {
    if (m_handle == nullptr) return;
    if (Loaded()) {
      SetShortcuts(nullptr, 0);
      Stop();
      SetField(kTargetWindowOffset, 0);
    }
    dlclose(m_handle);
    m_handle = nullptr;
  }
  // Lets the library go as it stands, running or not.
  void Abandon() {
    if (m_handle != nullptr) dlclose(m_handle);
    m_handle = nullptr;
  }

  std::span<std::byte, kHookRecSize> Record() const {
    return std::span<std::byte, kHookRecSize>(static_cast<std::byte*>(GetHookRecPointer()), kHookRecSize);
  }
  std::uint32_t Field(std::size_t offset) const { return LoadHookRecField(Record(), offset); }
  void SetField(std::size_t offset, std::uint32_t value) const { StoreHookRecField(Record(), offset, value); }
  bool Running() const { return Field(kHookHandleOffset) != 0; }

  void Name(std::initializer_list<std::uint32_t> codes) const {
    ASSERT_EQ(SetShortcuts(codes.begin(), static_cast<int>(codes.size())), 1);
  }
  std::string StatusText() const {
    std::string text(static_cast<std::size_t>(HookStatus(nullptr, 0)) + 1, '\0');
    text.resize(static_cast<std::size_t>(HookStatus(text.data(), static_cast<int>(text.size()))));
    return text;
  }
  int StateOf(std::uint32_t code) const { return ShortcutState(code); }

  TGetHookRecPointer GetHookRecPointer = nullptr;
  TStartKeyboardHook Start = nullptr;
  TStopKeyboardHook Stop = nullptr;
  TKeyboardProc KeyboardProc = nullptr;
  TSetHookShortcuts SetShortcuts = nullptr;
  TGetShortcutState ShortcutState = nullptr;
  TGetHookStatus HookStatus = nullptr;

 private:
  template <class F>
  void Bind(F& function, const char* name) {
    function = reinterpret_cast<F>(dlsym(m_handle, name));
    if (function == nullptr) ADD_FAILURE() << "no export " << name;
  }

  void* m_handle;
};

// Sets or clears an environment variable for one scope.
class TScopedEnv {
 public:
  TScopedEnv(const char* name, const char* value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~TScopedEnv() {
    if (m_old) {
      setenv(m_name, m_old->c_str(), 1);
    } else {
      unsetenv(m_name);
    }
  }
  TScopedEnv(const TScopedEnv&) = delete;
  TScopedEnv& operator=(const TScopedEnv&) = delete;

 private:
  const char* m_name;
  std::optional<std::string> m_old;
};

}  // namespace tarnwick::test
