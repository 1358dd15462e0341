// Files of the organiser's older, pre-database format: an old data file
// converted when it is opened, and "Old Restore" of an old backup.
// (Waits for the old-format reader.)
#include "ui/main/main_window.h"

namespace zelvane {

bool TfrmZLVMain::LoadLegacyDataFile(const QString& /*fileName*/) { return false; }
void TfrmZLVMain::ConvertLegacyDataFile(const QString& /*fileName*/) {}
void TfrmZLVMain::RestoreOldBackup() {}

}  // namespace zelvane
