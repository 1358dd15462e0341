// TfrmZLVMain::LoadDataFile: the file named by "LastDB" opened (an
// old-format file converted first, an older data file upgraded), the due
// backup offered, the item lists filled and the views told; then the
// caption. Raises on failure; platform::EAbort when the failure has been
// reported already (or, at start-up, is left to the start-up dialog).
#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include "data/datafile/fallback_chain.h"
#include "data/dm/data_module.h"
#include "data/shared/folders.h"
#include "engine/sql/components/database.h"
#include "engine/sql/components/table.h"
#include "platform/exception.h"
#include "ui/controls/wait_cursor.h"
#include "ui/dialogs/message_win.h"
#include "ui/main/main_window.h"
#include "ui/main/main_window_texts.h"

namespace zelvane {

void TfrmZLVMain::LoadDataFile() {
  TWaitCursor wait;
  TKeyValues& settings = RC.Values();
  // 1.
  ClearTaskTree();
  m_panes->DataFileClosing();
  NotesPaneObject = nullptr;
  CurrentContact.reset();
  // 2.
  const QString defaultFile = DefaultDataFileName(GetDefaultDataFolder());
  const QString fileName = CurrentDataFile();
  const bool isDefault = QDir::cleanPath(QFileInfo(fileName).absoluteFilePath()) ==
                         QDir::cleanPath(QFileInfo(defaultFile).absoluteFilePath());
  // 3. A missing file other than the default one.
  if (!QFileInfo::exists(fileName) && !isDefault) {
    MRUList.Remove(fileName);
    FillRecentDatabasesMenu();
    if (!StartingUp) {
      MessageDlg(MainWindowTexts().Text(403) + QLatin1Char('\n') + fileName, TMsgDlgType::mtError,
                 TMsgDlgBtn::mbOK);
    }
    platform::Abort();
  }
  // 4. The lists are emptied (the views dropped their pointers above).
  m_alarmQueue->Clear();
  m_lists.Appointments.Clear();
  m_lists.QuickNotes.Clear();
  m_dataFileName.clear();
  UpdateStatusBar();
  ShowCaption();
  // 5. The default file is made when missing.
  bool created = false;
  if (!QFileInfo::exists(fileName)) {
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    DM->CreateDataFile(fileName);
    DM->DB->Close();
    created = true;
    MessageDlg(MainWindowTexts().Text(405) + QLatin1Char('\n') + fileName, TMsgDlgType::mtInformation,
               TMsgDlgBtn::mbOK);
  }
  // 6.
  UsePasswordMode = settings.GetInt(QStringLiteral("UsePassword"));
  if (!created) LoadLegacyDataFile(fileName);
  DM->DB->SetDatabaseFileName(QFile::encodeName(fileName).toStdString());
  DM->UpgradeDataFile();
  settings.SetValue(QStringLiteral("LastDB"), fileName);
  MRUList.Add(fileName);
  FillRecentDatabasesMenu();
  if (!DM->T_System->Active()) DM->T_System->Open();
  if (!created && settings.GetBool(QStringLiteral("BackupOnStartup")) && BackupIsDue() &&
      !ShowBackupDialog(true, true)) {
    SkipBackupRetry = true;
  }
  DM->RefreshAllDatasets();
  m_lists.LoadFromDataModule(*DM);
  // 7, 8.
  NotesPaneObject = nullptr;
  m_dataFileName = fileName;
  ShowLoadedData();
  // 10.
  SaveProjectAndAssigneeLists();
  // 11.
  ShowCaption();
}

void TfrmZLVMain::ShowLoadedData() {
  RebuildTaskTree();
  RebuildAlarmQueue();
  FillQuickNotesCombo();
  ApplyTaskFilter();
  FilterScheduleItems();
  m_panes->DataFileLoaded();
  UpdateStatusBar();
  update();
}

}  // namespace zelvane
