/*
 * Loads the plug-in libraries of a folder, puts their entries in the main menu and runs the chosen
 * ones. Each library becomes a record in one list, even when it fails to load; the list is sorted
 * before menu entries are made, because an entry's tag carries the plug-in's position. Choosing an
 * entry turns its tag back into a position and an entry number, and the plug-in's start runs
 * inside the command host. Loading again first removes the old entries and libraries. A separate
 * routine copies a new library into the folder.
 */
#include "exchange/plugins/plugin_manager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cstring>
#include <exception>

#include "data/items/item_text.h"
#include "data/texts/data_module_texts.h"
#include "exchange/plugins/plugin_host.h"
#include "exchange/plugins/plugin_window.h"
#include "platform/checked_library.h"

#ifndef ZELVANE_VERSION_MAJOR
// The three numbers share one guard, so a build that defines the major number has to define the
// other two as well.
#define ZELVANE_VERSION_MAJOR 0
#define ZELVANE_VERSION_MINOR 1
#define ZELVANE_VERSION_PATCH 0
#endif

namespace zelvane {

namespace {

using TBuffer = std::array<char, ZELVANE_PLUGIN_TEXT_SIZE>;

// The cast checks nothing: TFunction has to match what the plug-in exports under that name.
// Callers compare the result with null before calling it.
template <typename TFunction>
TFunction Export(const platform::TCheckedLibrary& library, const char* name) {
  return reinterpret_cast<TFunction>(library.Symbol(name));
}

// Only the low 16 bits of a plug-in's answer count.
bool NonZero(std::int32_t answer) {
  // An answer of 65536 (0x10000) therefore counts as zero, while -1 counts as non-zero.
  return (static_cast<std::uint32_t>(answer) & 0xFFFFu) != 0;
}

// A folder made here is writable by its owner only, so that its libraries load.
void MakeFolder(const QString& folder) {
  // A folder that already exists keeps its permissions.
  if (QFileInfo::exists(folder)) return;
  QDir().mkpath(folder);
  QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                    QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
}

}  // namespace

TPluginInfo::TPluginInfo() = default;
TPluginInfo::~TPluginInfo() = default;

TProgramVersion ProgramVersion() {
  return {ZELVANE_VERSION_MAJOR, ZELVANE_VERSION_MINOR, ZELVANE_VERSION_PATCH, 0};
}

QString PluginBufferText(const char* buffer) {
  // The length is bounded because a plug-in may fill the buffer to its last byte and leave no
  // zero.
  const std::size_t length = ::strnlen(buffer, ZELVANE_PLUGIN_TEXT_SIZE);
  return FromWindows1252(QByteArray(buffer, static_cast<qsizetype>(length)));
}

TPluginManager::TPluginManager() = default;

TPluginManager::~TPluginManager() {
  // Libraries go without the window: it has gone already at program end.
  m_plugins.clear();
}

TPluginManager& Plugins() {
  static TPluginManager manager;
  return manager;
}

void TPluginManager::LoadPlugins(const QString& folder) {
  // Comes before the test for an empty folder name, so an empty name simply unloads everything.
  UnloadPlugins();
  if (folder.isEmpty()) return;
  MakeFolder(folder);
  const QDir dir(folder);
  const QStringList names =
      dir.entryList({QStringLiteral("*.so")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
  for (const QString& name : names) LoadPlugin(dir.filePath(name));
  // Must come before AddMenuEntries, as sorting later would make tags point at other plug-ins.
  // Libraries without a name, such as those that failed to load, sort to the front and take up
  // positions too; equal names keep the order they were found in.
  std::stable_sort(m_plugins.begin(), m_plugins.end(),
                   [](const auto& a, const auto& b) { return QString::compare(a->Name, b->Name, Qt::CaseSensitive) < 0; });
  AddMenuEntries();
}

void TPluginManager::LoadPlugin(const QString& path) {
  auto info = std::make_unique<TPluginInfo>();
  info->FileName = path;
  std::string problem;
  info->LibHandle = platform::TCheckedLibrary::Open(QFile::encodeName(path).toStdString(), problem);
  TPluginInfo& plugin = *info;
  // Appended before any step can fail, so that the manager's list can show the problem. The
  // reference stays good when the vector grows, since the vector holds pointers and the record
  // itself does not move.
  m_plugins.push_back(std::move(info));
  if (plugin.LibHandle == nullptr) {
    plugin.Enabled = false;
    plugin.Problem = QString::fromLocal8Bit(problem.c_str());
    return;
  }
  const platform::TCheckedLibrary& library = *plugin.LibHandle;
  plugin.Introduce = Export<ZelvaneIntroduceFn>(library, "introduce");
  plugin.CheckVer = Export<ZelvaneCheckVerFn>(library, "check_ver");
  plugin.Init = Export<ZelvaneInitFn>(library, "init");
  plugin.MenuOption = Export<ZelvaneMenuOptionFn>(library, "menu_option");
  plugin.Start = Export<ZelvaneStartFn>(library, "start");
  try {
    if (plugin.Introduce != nullptr) {
      TBuffer name{}, version{}, author{}, description{};
      plugin.Introduce(name.data(), version.data(), author.data(), description.data());
      plugin.Name = PluginBufferText(name.data());
      plugin.Version = PluginBufferText(version.data());
      plugin.Author = PluginBufferText(author.data());
      plugin.Description = PluginBufferText(description.data());
    } else {
      plugin.Enabled = false;
      plugin.Problem = QStringLiteral("Disabled: it does not introduce itself.");
    }
    // A plug-in without check_ver is accepted without a question.
    if (plugin.Enabled && plugin.CheckVer != nullptr) {
      const TProgramVersion version = ProgramVersion();
      if (!NonZero(plugin.CheckVer(version.Major, version.Minor, version.Release, version.Build))) {
        const QString text = QString(siLang_DM().Text(QStringLiteral("IDS_47"))).replace(QStringLiteral("%s"), QFileInfo(path).fileName()) +
                             QStringLiteral("\r\n\r\n") + siLang_DM().Text(QStringLiteral("IDS_48"));
        TPluginWindow* window = PluginWindow();
        // Without a window nobody can be asked, which counts as a no. A yes leaves the plug-in
        // enabled despite its own answer.
        if (window == nullptr || !window->AskPluginQuestion(text)) {
          plugin.Enabled = false;
          plugin.Problem = QStringLiteral("Disabled: not designed for this version.");
        }
      }
    }
    if (plugin.Enabled) {
      // Init runs only after the version was accepted; a missing init and a zero answer both
      // disable the plug-in.
      plugin.Enabled = plugin.Init != nullptr && NonZero(plugin.Init(platform::ProgramModuleHandle()));
      if (!plugin.Enabled) {
        plugin.Problem = plugin.Init == nullptr ? QStringLiteral("Disabled: it has no init.")
                                                : QStringLiteral("Disabled: it did not start.");
      }
    }
    if (plugin.Enabled && plugin.Start == nullptr) {
      plugin.Enabled = false;
      plugin.Problem = QStringLiteral("Disabled: it has no commands (no start).");
    }
  } catch (...) {
    // A C++ plug-in that throws from its entry points is kept out.
    plugin.Enabled = false;
    // Texts copied before the exception stay in the record; if introduce itself threw, they are
    // still empty.
    plugin.Problem = QStringLiteral("Disabled: it failed while loading.");
  }
}

void TPluginManager::AddMenuEntries() {
  TPluginWindow* window = PluginWindow();
  // Disabled plug-ins are skipped but still counted, so index remains the position in m_plugins.
  for (std::size_t index = 0; index < m_plugins.size(); ++index) {
    TPluginInfo& plugin = *m_plugins[index];
    if (!plugin.Enabled || plugin.MenuOption == nullptr) continue;
    // Entry indexes stay below 10000, so that a tag names one entry.
    for (std::int32_t entry = 0; entry < 10000; ++entry) {
      TBuffer caption{};
      std::uint16_t code = 0;
      std::int32_t answer = 1;
      try {
        answer = plugin.MenuOption(caption.data(), entry, &code);
      } catch (...) {
        // Ends this plug-in's entries only: those already added stay, and the next plug-in is
        // asked.
        break;
      }
      // A zero answer means the entry exists; the first non-zero one ends the plug-in's list.
      if (NonZero(answer)) break;
      // A code that names no submenu adds nothing.
      if (window != nullptr && code >= ZELVANE_MENU_FILE && code <= ZELVANE_MENU_HELP) {
        window->AddPluginMenuItem(static_cast<int>(index), PluginBufferText(caption.data()), code, entry);
      }
    }
  }
}

void TPluginManager::UnloadPlugins() {
  // Entries go before the libraries, so none is left whose tag names a plug-in already gone.
  if (TPluginWindow* window = PluginWindow()) window->RemovePluginMenuItems();
  m_plugins.clear();
}

void TPluginManager::RunMenuCommand(int tag) {
  if (!IsPluginMenuTag(tag)) return;
  // Tag 30005 gives index 30005 / 10000 - 1 = 2 and entry 5; the lowest tag, 10000, gives index 0
  // and entry 0.
  const int index = tag / 10000 - 1;
  const std::int32_t entry = tag % 10000;
  if (index < 0 || index >= static_cast<int>(m_plugins.size())) return;
  TPluginInfo& plugin = *m_plugins[static_cast<std::size_t>(index)];
  if (!plugin.Enabled || plugin.Start == nullptr) return;
  const ZelvaneStartFn start = plugin.Start;
  PluginHost().RunCommand([start, entry] { start(entry); });
}

bool CopyPluginFile(const QString& path, const QString& folder) {
  const QString target = QDir(folder).filePath(QFileInfo(path).fileName());
  // Copying a file onto itself would delete the source further down, so it counts as done. The
  // canonical path of a missing file is empty, and two empty paths compare equal; hence the test
  // that the target exists.
  if (QFileInfo(path).canonicalFilePath() == QFileInfo(target).canonicalFilePath() && QFileInfo::exists(target)) {
    return true;
  }
  // A copy beside the target, renamed over it: a library in use keeps its
  // old file, and a failed copy leaves the old one whole.
  const QString temporary = target + QStringLiteral(".part");
  // QFile::copy refuses to overwrite, so a leftover from an interrupted copy would make every
  // later one fail.
  QFile::remove(temporary);
  if (!QFile::copy(path, temporary)) return false;
  QFile::setPermissions(temporary, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
  if (QFile::exists(target) && !QFile::remove(target)) {
    QFile::remove(temporary);
    return false;
  }
  if (!QFile::rename(temporary, target)) {
    QFile::remove(temporary);
    return false;
  }
  return true;
}

}  // namespace zelvane
