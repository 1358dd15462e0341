// data/oldformat/legacy_file.h
// Data files and backups of the organiser's versions before the database,
// which the program reads (never writes) to convert them (the main window's
// conversion and restore of old backups).
//
// Layout (values as legacy_readers.h reads them; the stream, with its key
// trailer, legacy_file_stream.h):
//   data file    tasks section, then notes section
//   backup .zbu  backup header ("Zelvane Backup", version at most 1.5), an
//                unused Integer, tasks section, an unused Integer, notes section
//   tasks        header ("Zelvane", at most 2.0), Integer count, count item
//                records (TAppointmentList::LoadFromStream, legacy_tasks.cpp)
//   notes        header ("Zelvane", at most 1.5), Integer count, count note
//                records: Date-time DateTime, String Content (rich text)
// A header that does not fit (name, version), a value the file does not
// hold, a count or length beyond the remaining bytes: ELegacyFormatError
// with IDS_24 "Database file format invalid"; a wrong key scrambles the
// header, so it ends the same way.
//
// Unit state of the reader (user-interface thread only):
//   LegacyFileVersion  the version of the tasks section being read;
//   LegacyFileBefore2  the last tasks section read was below 2.0 (within
//                      0.001); the main window reads and clears it.
#pragma once

#include <QString>
#include <QStringList>

namespace zelvane {

class TAppointmentList;
class TMyFileStream;
class TNoteList;

extern double LegacyFileVersion;
extern bool LegacyFileBefore2;

inline const QString kLegacyProductName = QStringLiteral("Zelvane");
inline const QString kLegacyBackupName = QStringLiteral("Zelvane Backup");
inline constexpr double kLegacyTasksVersion = 2.0;
inline constexpr double kLegacyNotesVersion = 1.5;
inline constexpr double kLegacyBackupVersion = 1.5;

// The project and assignee names of version 2.0 records, each once, in the
// order first met (the main window makes categories and assignees of them).
struct TLegacyNames {
  QStringList Projects;
  QStringList Assignees;
};

// Reads the first 40 bytes and goes back to the start: whether they are the
// header of a section of this format (its product name), so the file is an
// old data file rather than a database.
bool IsLegacyDataFile(TMyFileStream& stream);
// The tasks, then the notes, of a data file or (LoadLegacyBackup) a backup.
void LoadLegacyDataFile(TMyFileStream& stream, TAppointmentList& items, TNoteList& notes, TLegacyNames* names);
void LoadLegacyBackup(TMyFileStream& stream, TAppointmentList& items, TNoteList& notes, TLegacyNames* names);

}  // namespace zelvane
