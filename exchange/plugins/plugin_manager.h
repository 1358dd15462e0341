// exchange/plugins/plugin_manager.h
// The plug-ins of the running program: finding and loading the libraries of
// the plug-in folder, the version question, their main-menu entries, running
// a command, and unloading.
//
// TPluginInfo: one library found in the folder, loaded or not. Enabled only
// when it passed every step: loaded (safe owner and mode, a real library),
// introduce present, the version accepted, init present and answering
// non-zero, start present. Problem says why not, for the manager's list.
// PluginList: sorted by Name (ordinal, case-sensitive) once all are loaded;
// a plug-in's index there is the number its menu entries carry:
//   Tag = plug-in index * 10000 + entry index + 10000 (tags above 9999 are
//   plug-in entries; index = Tag / 10000 - 1, entry = Tag % 10000).
// Libraries stay loaded, enabled or not, until UnloadPlugins.
// States: unloaded --LoadPlugins--> loaded, menu entries made through the
//   registered TPluginWindow --UnloadPlugins--> unloaded, entries removed.
// Threads: user-interface thread only.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "exchange/plugins/zelvane_plugin.h"

namespace platform {
class TCheckedLibrary;
}

namespace zelvane {

struct TPluginInfo {
  TPluginInfo();
  ~TPluginInfo();
  TPluginInfo(const TPluginInfo&) = delete;
  TPluginInfo& operator=(const TPluginInfo&) = delete;

  std::unique_ptr<platform::TCheckedLibrary> LibHandle;  // null when not loaded
  bool Enabled = true;
  QString FileName;  // full path
  QString Name;
  QString Version;
  QString Author;
  QString Description;
  QString Problem;  // why it is disabled; empty when enabled
  ZelvaneIntroduceFn Introduce = nullptr;
  ZelvaneCheckVerFn CheckVer = nullptr;
  ZelvaneInitFn Init = nullptr;
  ZelvaneMenuOptionFn MenuOption = nullptr;
  ZelvaneStartFn Start = nullptr;
};

struct TProgramVersion {
  std::uint32_t Major = 0;
  std::uint32_t Minor = 0;
  std::uint32_t Release = 0;
  std::uint32_t Build = 0;
};

// The program's own version, as check_ver is told it.
TProgramVersion ProgramVersion();

constexpr int kFirstPluginTag = 10000;
constexpr int PluginMenuTag(int pluginIndex, int entryIndex) {
  return pluginIndex * 10000 + entryIndex + 10000;
}
constexpr bool IsPluginMenuTag(int tag) {
  return tag >= kFirstPluginTag;
}

class TPluginManager {
 public:
  TPluginManager();
  ~TPluginManager();

  // Unloads, then loads every "*.so" of `folder` (created when missing) in
  // the order the file system gives, sorts, and adds the menu entries.
  void LoadPlugins(const QString& folder);
  // Loads one library and appends it (loaded or not, with its problem).
  void LoadPlugin(const QString& path);
  void UnloadPlugins();

  const std::vector<std::unique_ptr<TPluginInfo>>& PluginList() const { return m_plugins; }

  // Runs the entry of a menu tag as one command (plugin_host.h); nothing for
  // a tag that names no enabled plug-in.
  void RunMenuCommand(int tag);

 private:
  void AddMenuEntries();

  std::vector<std::unique_ptr<TPluginInfo>> m_plugins;
};

// The program's plug-ins.
TPluginManager& Plugins();

// Copies a library into `folder` under its own file name, replacing a file
// of that name; the copy is made writable by its owner only. False when the
// copy fails.
bool CopyPluginFile(const QString& path, const QString& folder);

// The text of one of the host's zero-filled buffers: up to its first zero
// byte or its whole size, Windows-1252.
QString PluginBufferText(const char* buffer);

}  // namespace zelvane
