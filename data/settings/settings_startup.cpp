/*
 * Fills the settings store from one of two ini files, and reads single Booleans straight from the
 * settings file without a store. Placement and values come from the same file, and the colour
 * replacement runs last so that it sees what either branch loaded. That replacement changes the
 * store only: the settings file keeps the old numbers until a later save.
 */
#include "data/settings/settings_startup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>

#include "data/settings/ini_file.h"
#include "data/settings/registry_center.h"

namespace zelvane {

namespace {

bool SamePath(const QString& a, const QString& b) {
  const QString ca = QFileInfo(a).canonicalFilePath();
  const QString cb = QFileInfo(b).canonicalFilePath();
  // canonicalFilePath is empty for a file that does not exist, such as a settings file not yet
  // written; the cleaned absolute paths decide then.
  if (!ca.isEmpty() && !cb.isEmpty()) return ca == cb;
  return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

// newValue is also the fallback, so a lookup that falls back to it differs from oldValue and
// stores nothing.
void ReplaceOldColour(TRegistryCenter& store, const QString& name, int oldValue, int newValue) {
  if (store.Values().GetInt(name, newValue) == oldValue) store.Values().SetValue(name, newValue);
}

// The value, the default when the key is missing, nothing when the file
// exists but cannot be read.
std::optional<bool> ReadBoolSetting(const QString& settingsFileName, const QString& section,
                                    const QString& name, bool defaultValue) {
  TIniFile ini;
  if (!ini.LoadFromFile(settingsFileName)) return std::nullopt;
  return ini.ReadBool(section, name).value_or(defaultValue);
}

}  // namespace

void LoadSettingsAtStartup(TRegistryCenter& store, const QString& settingsFileName,
                           const QString& exeFolder) {
  const QString besideExe = QDir(exeFolder).filePath(QStringLiteral("Zelvane.ini"));
  if (QFile::exists(besideExe) && !SamePath(besideExe, settingsFileName)) {
    store.LoadWindowPosFromIniFile(besideExe);
    store.LoadFromIniFile(besideExe);
    if (store.SaveToIniFile(settingsFileName)) QFile::remove(besideExe);
  } else {
    store.LoadWindowPosFromIniFile(settingsFileName);
    store.LoadFromIniFile(settingsFileName);
  }
  ReplaceOldColour(store, QStringLiteral("WorkColor"), 8454143, 14266544);
  ReplaceOldColour(store, QStringLiteral("NonworkColor"), 39835, 12615808);
}

bool ReadEarlySetting(const QString& settingsFileName, const QString& section, const QString& name,
                      bool defaultValue) {
  return ReadBoolSetting(settingsFileName, section, name, defaultValue).value_or(defaultValue);
}

// The two fallbacks differ: false answers a missing key, true only an unreadable file.
bool ReadAllowOneInstanceOnly(const QString& settingsFileName) {
  return ReadBoolSetting(settingsFileName, QStringLiteral("\\General"),
                         QStringLiteral("AllowOneInstanceOnly"), false)
      .value_or(true);
}

}  // namespace zelvane
