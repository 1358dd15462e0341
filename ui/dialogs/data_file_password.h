// ui/dialogs/data_file_password.h
// ChangeDataFilePassword: the data file's password changed as the user asks
// in the change-password dialog. Exclusive access to the file is taken
// first (the exclusive access registered with SetBackupExclusiveAccess;
// refused, Abort or Retry); the file is rewritten under the progress window
// (no Cancel) by the database component's ChangeDatabaseSettings with
// repair on, cipher 0, 4096-byte pages, 8 pages per extent and 500
// connections; then exclusive access is released and every shared dataset
// refreshed. The new password is kept in its 8-bit (Windows-1252) form, as
// the file stores it; the dialog refuses any other.
// When the rewrite fails, the engine's log is shown with IDS_0 "The password
// was not changed."; the file and the program keep the old password.
// Returns true when the password was changed.
// Threads: user-interface thread only.
#pragma once

namespace zelvane {

class TDM;

bool ChangeDataFilePassword(TDM& dm);

}  // namespace zelvane
