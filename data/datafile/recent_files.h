// data/datafile/recent_files.h
// TRecentFiles: the main window's list of recently used data files, newest
// first, at most 9, shown in the "Recent Databases" menu with path and
// extension. A file enters (or moves to the top) when it loads and when
// "Save Database" runs; it leaves when it is found missing.
//
// Stored in the settings file (data/settings/ini_file.h), section "MRU",
// keys "MRU1" (the newest) to "MRU9": saving writes one key per entry and
// deletes the keys of the places left empty, so a shorter list never leaves
// an older entry behind. Loading reads "MRU1" to "MRU9" in order, skipping
// empty and repeated names.
// Names compare as absolute, cleaned paths, case-sensitively (as the file
// system does); the list keeps each as it was given.
// Threads: one owner.
#pragma once

#include <QString>
#include <QStringList>

namespace zelvane {

class TIniFile;

class TRecentFiles {
 public:
  static constexpr int kMaxItems = 9;
  static inline const QString kSection = QStringLiteral("MRU");
  static inline const QString kPrefix = QStringLiteral("MRU");

  const QStringList& Items() const { return m_items; }
  void Add(const QString& fileName);
  void Remove(const QString& fileName);
  void Clear() { m_items.clear(); }

  void LoadFromIni(const TIniFile& ini);
  void SaveToIni(TIniFile& ini) const;

  // The menu caption of the entry at index (0 the newest): "&1 " and the
  // full name, "&" in the name doubled so that it shows.
  static QString Caption(int index, const QString& fileName);

 private:
  qsizetype IndexOf(const QString& fileName) const;

  QStringList m_items;
};

}  // namespace zelvane
