#include "ui/main/program_start.h"

#include <QApplication>
#include <QProcess>
#include <QCoreApplication>
#include <memory>
#include <optional>

#include "data/dm/data_module.h"
#include "data/settings/settings_startup.h"
#include "data/shared/desktop_formats.h"
#include "data/shared/folders.h"
#include "engine/sql/components/engine_startup.h"
#include "ui/dialogs/data_module_prompts.h"
#include "ui/dialogs/engine_dialogs.h"
#include "ui/dialogs/splash_window.h"
#include "ui/main/command_line.h"
#include "ui/main/error_reporting.h"
#include "ui/main/instance_client.h"
#include "ui/main/instance_place.h"
#include "ui/main/instance_server.h"
#include "ui/main/main_window.h"
#include "ui/main/window_messages.h"

namespace zelvane {

namespace {

struct TStartDecision {
  bool End = false;  // the request went to the running organiser, or nothing is to be done
  TCommandLine CommandLine;
  std::optional<TInstancePlace> Place;
};

TStartDecision DecideStart(int& argc, char** argv) {
  QCoreApplication application(argc, argv);
  TStartDecision decision;
  decision.CommandLine = ParseCommandLine(QCoreApplication::arguments().mid(1));
  decision.Place = InstancePlace();
  const QString socketName = decision.Place ? decision.Place->SocketName : QString();
  const bool found = decision.Place && FindRunningInstance(socketName);
  const TCommandLine& commandLine = decision.CommandLine;

  if (commandLine.QuitRequested) {
    if (found) HandInstanceRequest(socketName, {TInstanceMessage::Quit, {}});
    decision.End = true;
  } else if (found && ReadAllowOneInstanceOnly(GetSettingsFileName())) {
    // Should the organiser stop answering now, this start takes its place.
    decision.End = HandInstanceRequest(socketName, {TInstanceMessage::Show, {}});
    if (decision.End && !commandLine.CommandLineFile.isEmpty()) {
      HandInstanceRequest(socketName, {TInstanceMessage::OpenFile, commandLine.CommandLineFile});
    }
  }
  return decision;
}

bool g_restartAfterExit = false;

int RunOrganiser(int& argc, char** argv, const TStartDecision& decision) {
  TOrganiserApplication application(argc, argv);
  // From here a termination signal waits for the window, which saves.
  InstallTerminationSignals();
  // The name, not the display name: Qt would append a display name to every
  // window title.
  QApplication::setApplicationName(QStringLiteral("Zelvane"));
  ApplyDesktopFormats();
  vsx::EngineStartup();
  InstallEngineDialogs();
  InstallDataModulePrompts();
#if !defined(__SANITIZE_ADDRESS__)
  // (Under the address sanitizer its own report of a crash is the better one.)
  InstallFatalSignalReport();
#endif
  // The splash shows while the window is made; the window closes it.
  std::unique_ptr<TfrmSplash> splash;
  if (ReadEarlySetting(GetSettingsFileName(), QStringLiteral("\\General"), QStringLiteral("ShowSplashScreen"), true) &&
      !decision.CommandLine.StartMinimized) {
    splash = std::make_unique<TfrmSplash>();
    SetCurrentSplash(splash.get());
    splash->show();
    QApplication::processEvents();
  }

  std::unique_ptr<TInstanceServer> server;
  if (decision.Place) {
    server = std::make_unique<TInstanceServer>(*decision.Place);
    server->Start();
  }
  int result = 0;
  {
    TDM dataModule;
    DM = &dataModule;
    TfrmZLVMain window;
    frmZLVMain = &window;
    // The creation opens the first data file and shows the window; from
    // then on other starts' requests are heard. The user may end the program
    // from the start-up dialog, and a quit may come while the creation's last
    // questions are open: then no message loop runs.
    auto hearRequests = [&server, &window] {
      if (server)
        server->SetRequestHandler(
            [&window](const TInstanceRequest& request) { window.HandleInstanceRequest(request); });
    };
    // A program asked to end during the creation ends without its loop.
    if (window.FormCreate({decision.CommandLine.CommandLineFile, decision.CommandLine.StartMinimized,
                           hearRequests}) &&
        !window.EndRequested()) {
      result = QApplication::exec();
    }
    SetCurrentSplash(nullptr);
    splash.reset();
    if (server) server->SetRequestHandler({});
    frmZLVMain = nullptr;
    window.SaveAndShutDown();
  }
  DM = nullptr;
  server.reset();
  if (g_restartAfterExit) QProcess::startDetached(QCoreApplication::applicationFilePath(), {});
  RemoveDataModulePrompts();
  RemoveEngineDialogs();
  return result;
}

}  // namespace

void RequestRestartAfterExit() { g_restartAfterExit = true; }

int RunProgram(int& argc, char** argv) {
  if (const QString folder = qEnvironmentVariable("ZELVANE_PORTABLE_FOLDER"); !folder.isEmpty()) {
    SetExeFolderOverride(folder);
  }
  const TStartDecision decision = DecideStart(argc, argv);
  if (decision.End) return 0;
  return RunOrganiser(argc, argv, decision);
}

}  // namespace zelvane
