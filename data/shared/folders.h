// data/shared/folders.h
// Where the organiser's files live. Every folder returned ends with "/".
//
// The program counts as installed when its executable lies under /usr or
// /opt. Installed: settings, filters, toolbar layout and crash reports in
// $XDG_CONFIG_HOME/Zelvane/ (created), plug-ins in $XDG_DATA_HOME/Zelvane/
// Plugins/ (created), data in the documents folder, temporary files in the
// system's temporary folder.
// Otherwise everything lies beside the executable: settings and data in its
// folder, plug-ins in Plugins/, temporary files in Temp/ (created).
// Help, translation and tip files always lie beside the executable.
// Failure: a folder the system does not give (no home) is an empty text.
// Threads: any, except SetExeFolderOverride (before other calls).
#pragma once

#include <QString>

namespace zelvane {

QString GetExeFolder();
// Makes GetExeFolder give folder (tests, a portable start); empty restores
// the real one.
void SetExeFolderOverride(const QString& folder);
// The rule on its own: true when folder is /usr, /opt or below them.
bool IsInstalledFolder(const QString& folder);
bool IsInstalledCopy();

QString GetUserAppDataFolder();
QString GetSettingsFolder();
QString GetErrorLogFolder();
QString GetSettingsFileName();
QString GetToolbarsFileName();
QString GetDocumentsFolder();
QString GetDefaultDataFolder();
QString GetPluginsFolder();
QString GetSystemTempFolder();
QString GetTempFolder();

}  // namespace zelvane
