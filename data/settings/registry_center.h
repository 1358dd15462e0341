// data/settings/registry_center.h
// TRegistryCenter: the settings store. Holds the 206 named settings
// (settings_table.cpp) with their sections, defaults and current values, and
// loads and saves them, with the owner window's placement, in an ini file.
//
// File layout: one section per SubKey, named as stored with its backslash
// ("[\General]"), one key per setting; the placement in "[WindowPos]" with
// "Maximized", "Left", "Top", "Width", "Height". Values: integers in decimal,
// Booleans "1"/"0", reals with "." (the day number for date-times), texts as
// they are (on one line).
//
// Saving (SaveToIniFile): the existing file is read whole, the placement and
// every setting are written into it (lines of other writers, and ours whose
// value did not change, keep their bytes: ini_file.h), the result goes to
// the file's ".~ini" copy, is flushed to disk and renamed over the file: the
// settings file changes in one step and no ".~ini" is left behind. A file
// that exists but cannot be read is not overwritten.
// Loading: an entry that is missing or does not convert keeps the current
// value; nothing throws.
// Values: SetValue stores any QVariant; a value that does not convert to the
// setting's kind is saved as the default.
// Ownership: the store does not own its placement owner, which must outlive it
// or be reset with SetPlacementOwner(nullptr).
// Threads: user-interface thread only.
#pragma once

#include <QString>

#include "data/settings/key_value.h"
#include "data/settings/window_placement.h"

namespace zelvane {

class TIniFile;

class TRegistryCenter {
 public:
  // The store with the program's 206 settings at their defaults.
  TRegistryCenter();
  // An empty store (no settings), for other uses of the class.
  struct Empty {};
  explicit TRegistryCenter(Empty) {}

  TKeyValues& Values() { return m_values; }
  const TKeyValues& Values() const { return m_values; }
  bool ValueExists(const QString& name) const { return m_values.FindByName(name) != nullptr; }

  const QString& Key() const { return m_key; }
  void SetKey(const QString& key) { m_key = NormaliseSubKey(key); }

  void SetPlacementOwner(TPlacementOwner* owner) { m_owner = owner; }

  // False when the file exists but cannot be read (values unchanged).
  bool LoadFromIniFile(const QString& fileName);
  bool SaveToIniFile(const QString& fileName);
  bool LoadWindowPosFromIniFile(const QString& fileName);
  bool SaveWindowPosToIniFile(const QString& fileName);
  void WriteWindowPos(TIniFile& iniFile) const;

  void ReadValues(const TIniFile& iniFile);
  void WriteValues(TIniFile& iniFile) const;

  // FileName with its extension replaced by ".~ini".
  static QString BackupCopyName(const QString& fileName);

 private:
  TKeyValues m_values;
  QString m_key = QStringLiteral("\\SOFTWARE\\MyCompanyName\\MyProductName");
  TPlacementOwner* m_owner = nullptr;
};

// Fills values with the program's settings, in their fixed order.
void AddProgramSettings(TKeyValues& values);

// Writes ini in place of fileName in one step: into its ".~ini" copy
// (BackupCopyName), then renamed over it; false (fileName untouched, no copy
// left) when a step fails. Other writers of the settings file (the
// recent-files list) save through it too.
bool ReplaceIniFile(const TIniFile& ini, const QString& fileName);
inline constexpr int kProgramSettingCount = 206;

}  // namespace zelvane
