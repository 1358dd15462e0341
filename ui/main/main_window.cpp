#include "ui/main/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>

#include "data/dm/data_module.h"
#include "data/settings/program_settings.h"
#include "data/settings/settings_startup.h"
#include "data/shared/folders.h"
#include "engine/sql/components/database.h"
#include "ui/controls/application.h"
#include "ui/controls/foreground_window.h"
#include "ui/dialogs/message_win.h"

namespace zelvane {

TfrmZLVMain* frmZLVMain = nullptr;

QString DefaultDataFileName() {
  return GetDefaultDataFolder() + QStringLiteral("Default.zlv");
}

TfrmZLVMain::TfrmZLVMain(const QString& commandLineFile) : m_dataFileLabel(new QLabel(this)) {
  setObjectName(QStringLiteral("frmZLVMain"));
  m_dataFileLabel->setObjectName(QStringLiteral("DataFileLabel"));
  m_dataFileLabel->setTextFormat(Qt::PlainText);
  m_dataFileLabel->setAlignment(Qt::AlignCenter);
  m_dataFileLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  setCentralWidget(m_dataFileLabel);
  resize(640, 400);
  setWindowTitle(ApplicationTitle());

  SetSettings(&RC);
  LoadSettingsAtStartup(RC, GetSettingsFileName(), GetExeFolder());
  SwitchDataFile(commandLineFile.isEmpty() ? RC.Values().GetString(QStringLiteral("LastDB"))
                                           : commandLineFile);
}

TfrmZLVMain::~TfrmZLVMain() {
  SaveAndShutDown();
  SetSettings(nullptr);
}

void TfrmZLVMain::ShowDataFile(const QString& fileName) {
  m_dataFileName = fileName;
  m_dataFileLabel->setText(QDir::toNativeSeparators(fileName));
  setWindowTitle(fileName.isEmpty()
                     ? ApplicationTitle()
                     : ApplicationTitle() + QStringLiteral(" - ") + QFileInfo(fileName).fileName());
}

void TfrmZLVMain::HandleInstanceRequest(const TInstanceRequest& request) {
  if (m_shutDown) return;  // requests that waited behind a quit
  switch (request.Message) {
    case TInstanceMessage::Probe:
      return;
    case TInstanceMessage::Show:
      ForceForegroundWindow(*this);
      return;
    case TInstanceMessage::Quit:
      QuitInstance();
      return;
    case TInstanceMessage::OpenFile:
      SwitchDataFile(request.FileName);
      return;
  }
}

void TfrmZLVMain::QuitInstance() {
  SaveAndShutDown();
  close();
  // Also ends a message box that is open now: every event loop stops.
  QApplication::quit();
}

void TfrmZLVMain::SaveAndShutDown() {
  if (m_shutDown) return;
  m_shutDown = true;
  RC.SaveToIniFile(GetSettingsFileName());
  if (DM == nullptr || !DM->DB->Connected()) return;
  try {
    DM->DB->FlushBuffers();
  } catch (const std::exception& error) {
    ShowExceptionMessage(error);
  }
  try {
    DM->DB->Close();
  } catch (const std::exception& error) {
    ShowExceptionMessage(error);
  }
}

void TfrmZLVMain::closeEvent(QCloseEvent* event) {
  SaveAndShutDown();
  event->accept();
}

}  // namespace zelvane
