// data/settings/settings_startup.h
// Choosing and reading the settings at start-up, before they are applied.
//
//  1. Settings of the older version kept in the Windows registry: there is no
//     registry here, so this step never finds any and does nothing.
//  2. A "Zelvane.ini" in the executable's folder that is not the settings file
//     itself: placement and settings are read from it and written into the
//     settings file; the old file is deleted only once that write succeeded.
//  3. Otherwise placement and settings are read from the settings file.
//  4. Two old default colours are replaced: "WorkColor" 8454143 becomes
//     14266544 and "NonworkColor" 39835 becomes 12615808.
// Errors: none thrown; an unreadable file leaves the defaults.
// Threads: user-interface thread, once.
#pragma once

#include <QString>

namespace zelvane {

class TIniFile;
class TRegistryCenter;

void LoadSettingsAtStartup(TRegistryCenter& store, const QString& settingsFileName, const QString& exeFolder);

// A Boolean of the settings file read before the store exists
// ("ShowSplashScreen", "AllowOneInstanceOnly"), in the store's format.
bool ReadEarlySetting(const QString& settingsFileName, const QString& section, const QString& name,
                      bool defaultValue);

// "AllowOneInstanceOnly" of section "\General", default false; true when the
// settings file exists but cannot be read, so that a damaged file makes a
// second start hand over to the running organiser rather than run beside it.
bool ReadAllowOneInstanceOnly(const QString& settingsFileName);

}  // namespace zelvane
