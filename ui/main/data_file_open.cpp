// TfrmZLVMain::OpenDataFile: switching to a data file, and what happens when
// it fails:
//  * at start-up (StartingUp: no file of this run has loaded yet) the
//    start-up dialog (open_tasks.h) asks until a file loads or the user ends
//    the program: try again, open another file, create a new one (a file
//    dialog cancelled on the way brings the dialog back), or terminate;
//  * later, the files of TFallbackChain are tried, each once: the file used
//    before, "Default.zlv", "Default1.zlv"... A name that does not exist is
//    made first; when even a file made afresh fails to load, the chain stops
//    there (the error was shown) rather than make files without end.
// "LastDB" always names the file being used or being tried.
#include <QDir>
#include <QFileInfo>

#include "data/datafile/fallback_chain.h"
#include "data/dm/data_module.h"
#include "data/settings/program_settings.h"
#include "data/shared/folders.h"
#include "engine/sql/components/database.h"
#include "platform/exception.h"
#include "ui/dialogs/message_win.h"
#include "ui/main/main_window.h"
#include "ui/main/open_tasks.h"

namespace zelvane {

namespace {

void SetLastDB(const QString& fileName) { Settings().Values().SetValue(QStringLiteral("LastDB"), fileName); }

bool FileExists(const QString& fileName) { return QFileInfo::exists(fileName); }

}  // namespace

void TfrmZLVMain::OpenDataFile(const QString& fileName) {
  // 1.
  SaveAll();
  m_alarmQueue->Clear();
  if (RC.Values().GetBool(QStringLiteral("BackupOnShutdown"))) BackupIfDue();
  // 2.
  const QString previousFile = RC.Values().GetString(QStringLiteral("LastDB"));
  SetLastDB(fileName);
  DM->DB->SetPassword({});
  // 3.
  if (TryLoad(fileName)) return;
  if (StartingUp) {
    RunStartUpChoice(fileName);
    return;
  }
  FallBackAfterFailure(fileName, previousFile);
}

bool TfrmZLVMain::TryLoad(const QString& fileName) {
  SetLastDB(fileName);
  try {
    LoadDataFile();
    StartingUp = false;
    return true;
  } catch (const platform::EAbort&) {
    // Reported already (or, at start-up, left to the start-up dialog).
  } catch (const std::exception& error) {
    ShowExceptionMessage(error);
  }
  return false;
}

void TfrmZLVMain::FallBackAfterFailure(const QString& failedFile, const QString& previousFile) {
  const QString dataFolder = GetDefaultDataFolder();
  TFallbackChain chain(failedFile.isEmpty() ? DefaultDataFileName(dataFolder) : failedFile, previousFile,
                       dataFolder);
  for (;;) {
    DM->DB->SetPassword({});
    const TFallbackCandidate candidate = chain.Next(FileExists);
    if (candidate.Create) {
      // A failure here leaves to the caller, with no file loaded.
      QDir().mkpath(QFileInfo(candidate.FileName).absolutePath());
      DM->CreateDataFile(candidate.FileName);
      DM->DB->Close();
    }
    if (TryLoad(candidate.FileName) || candidate.Create) return;
  }
}

void TfrmZLVMain::RunStartUpChoice(QString fileName) {
  for (;;) {
    switch (ShowOpenTasks(fileName.isEmpty() ? DefaultDataFileName(GetDefaultDataFolder()) : fileName)) {
      case TfrmOpenTasks::TryAgain:
        DM->DB->SetPassword({});
        if (TryLoad(fileName)) return;
        break;
      case TfrmOpenTasks::OpenOther: {
        const QString chosen = ChooseDataFileToOpenHere();
        if (chosen.isEmpty()) break;
        fileName = chosen;
        DM->DB->SetPassword({});
        if (TryLoad(fileName)) return;
        break;
      }
      case TfrmOpenTasks::CreateNew: {
        QString created;
        try {
          created = ChooseAndCreateNewFile();
        } catch (const platform::EAbort&) {
        } catch (const std::exception& error) {
          ShowExceptionMessage(error);
        }
        if (created.isEmpty()) break;
        fileName = created;
        if (TryLoad(fileName)) return;
        break;
      }
      case TfrmOpenTasks::Terminate:
      default:
        CloseDatabaseAndTerminate();
        return;
    }
  }
}

}  // namespace zelvane
