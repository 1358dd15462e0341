/*
 * Derives the program's folders from where the executable lies: GetExeFolder feeds
 * IsInstalledCopy, which picks between the user's folders and those beside the executable. An
 * override therefore moves the executable's folder and can also switch that choice. Nothing but
 * the override is cached, so each call works the path out again.
 */
#include "data/shared/folders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace zelvane {

namespace {

// A local static is built on first use, so the start order of other globals does not matter; the
// reference lets the setter write it.
QString& Override() {
  static QString folder;
  return folder;
}

QString WithSlash(const QString& folder) {
  // An empty folder stays empty; adding the slash would turn "not available" into the root folder.
  if (folder.isEmpty() || folder.endsWith(QLatin1Char('/'))) return folder;
  return folder + QLatin1Char('/');
}

QString Created(const QString& folder) {
  if (folder.isEmpty()) return folder;
  QDir().mkpath(folder);
  return folder;
}

}  // namespace

QString GetExeFolder() {
  if (!Override().isEmpty()) return WithSlash(Override());
  // The link is resolved to the real file, so starting through a symbolic link still gives the
  // folder of the executable itself.
  const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
  return exe.isEmpty() ? QString() : WithSlash(QFileInfo(exe).absolutePath());
}

void SetExeFolderOverride(const QString& folder) {
  Override() = folder;
}

bool IsInstalledFolder(const QString& folder) {
  if (folder.isEmpty()) return false;
  // cleanPath drops a trailing slash and resolves "..", then one slash is added: "/usr" matches
  // "/usr/", while "/usrdata" does not.
  const QString clean = QDir::cleanPath(folder) + QLatin1Char('/');
  return clean.startsWith(QLatin1String("/usr/")) || clean.startsWith(QLatin1String("/opt/"));
}

bool IsInstalledCopy() {
  return IsInstalledFolder(GetExeFolder());
}

QString GetUserAppDataFolder() {
  const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  if (config.isEmpty()) return {};
  return Created(WithSlash(config) + QStringLiteral("Zelvane/"));
}

QString GetSettingsFolder() {
  return IsInstalledCopy() ? GetUserAppDataFolder() : GetExeFolder();
}

QString GetErrorLogFolder() {
  return GetSettingsFolder();
}

QString GetSettingsFileName() {
  return GetSettingsFolder() + QStringLiteral("Zelvane.ini");
}

QString GetToolbarsFileName() {
  return GetSettingsFolder() + QStringLiteral("Toolbars.ini");
}

QString GetDocumentsFolder() {
  return WithSlash(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

QString GetDefaultDataFolder() {
  return IsInstalledCopy() ? GetDocumentsFolder() : GetExeFolder();
}

QString GetPluginsFolder() {
  if (!IsInstalledCopy()) {
    const QString exe = GetExeFolder();
    return exe.isEmpty() ? QString() : exe + QStringLiteral("Plugins/");
  }
  // The user's own data folder: the manager installs there, and only a
  // folder no one else may write is loaded from.
  const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  // Tested before the name is appended, since an empty base would leave a relative path and create
  // the folder under the working directory.
  if (data.isEmpty()) return {};
  return Created(WithSlash(data) + QStringLiteral("Zelvane/Plugins/"));
}

QString GetSystemTempFolder() {
  return WithSlash(QDir::tempPath());
}

QString GetTempFolder() {
  if (IsInstalledCopy()) return GetSystemTempFolder();
  const QString exe = GetExeFolder();
  return exe.isEmpty() ? QString() : Created(exe + QStringLiteral("Temp/"));
}

}  // namespace zelvane
