// exchange/backup/backup_folder_column.h
// The backup folder as the system row's BackupPath column keeps it. The
// column is 8-bit text of 250 bytes in the file's code page, Windows-1252,
// while folder names here are whatever the file system allows.
//
// Stored form
//  * A folder Windows-1252 holds whole is stored in it, as the column has
//    always held it (every older file reads as before).
//  * Any other folder is stored as the UTF-8 bytes of its name, which is
//    how the file system itself names it. Reading tells the forms apart: a
//    value that is valid UTF-8 and names a character Windows-1252 lacks
//    can only have been written in the second form (the first would have
//    stored that folder in Windows-1252).
//  * A stored form longer than the column is refused (EExchangeError),
//    never cut: a cut name would send the next backup to another folder.
// Threads: user-interface thread (the system row).
#pragma once

#include <QString>

namespace platform {
class TField;
}

namespace zelvane {

QString BackupFolderFromColumn(const platform::TField& field);
void SetBackupFolderColumn(platform::TField& field, const QString& folder);
// The same refusal without storing: whether SetBackupFolderColumn would take
// the folder (a run checks before it closes the file).
void CheckBackupFolderColumn(const platform::TField& field, const QString& folder);

}  // namespace zelvane
