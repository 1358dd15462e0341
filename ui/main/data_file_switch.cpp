// TfrmZLVMain::SwitchDataFile: the one routine that opens a data file for the
// window until the full switch with its fall-backs and start-up choices
// replaces it.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "data/dm/data_module.h"
#include "data/settings/program_settings.h"
#include "engine/sql/components/database.h"
#include "platform/exception.h"
#include "ui/dialogs/message_win.h"
#include "ui/main/main_window.h"
#include "ui/main/contacts_pane.h"
#include "ui/main/main_window_texts.h"
#include "ui/main/notes_pane.h"

namespace zelvane {

bool TfrmZLVMain::SwitchDataFile(const QString& requested) {
  const QString fileName = requested.isEmpty() ? DefaultDataFileName() : requested;
  const QString previous = m_dataFileName;
  try {
    if (fileName == DefaultDataFileName() && !QFileInfo::exists(fileName)) {
      QDir().mkpath(QFileInfo(fileName).absolutePath());
      DM->CreateDataFile(fileName);
      MessageDlg(MainWindowTexts().Text(405) + QLatin1Char('\n') + fileName, TMsgDlgType::mtInformation,
                 TMsgDlgBtn::mbOK);
    }
    OpenWithDatasets(fileName);
  } catch (const std::exception& error) {
    // A silent abort (the user gave up an upgrade's restructure) shows nothing.
    if (dynamic_cast<const platform::EAbort*>(&error) == nullptr) ShowExceptionMessage(error);
    ShowDataFile({});
    if (!previous.isEmpty()) {
      try {
        OpenWithDatasets(previous);
        ShowDataFile(previous);
      } catch (const std::exception& again) {
        ShowExceptionMessage(again);
      }
    }
    return false;
  }
  ShowDataFile(fileName);
  Settings().Values().SetValue(QStringLiteral("LastDB"), fileName);
  return true;
}

void TfrmZLVMain::OpenWithDatasets(const QString& fileName) {
  // The lists hold the items of the file that is open, or none; the panes
  // write what they show first and let go of the lists.
  ContactsPane().DataFileClosing();
  NotesPane().DataFileClosing();
  CurrentContact.reset();
  Appointments().Clear();
  QuickNotes().Clear();
  UpdateStatusBar();
  DM->DB->Close();
  DM->DB->SetDatabaseFileName(QFile::encodeName(fileName).toStdString());
  // Opens the file (its password asked for when it is protected) and brings
  // an older one to the current schema.
  try {
    DM->UpgradeDataFile();
  } catch (...) {
    DM->DB->Close();
    throw;
  }
  DM->RefreshAllDatasets();
  m_itemLists.LoadFromDataModule(*DM);
  ContactsPane().DataFileLoaded();
  NotesPane().DataFileLoaded();
  UpdateStatusBar();
}

}  // namespace zelvane
