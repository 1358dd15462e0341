// The main window's recent-files list: loaded from section "MRU" of the
// settings file at creation, written back at shut-down, and shown in the
// "Recent Databases" menu (data/datafile/recent_files.h).
#include <QAction>
#include <QMenu>

#include "data/settings/ini_file.h"
#include "data/settings/registry_center.h"
#include "data/shared/folders.h"
#include "ui/main/main_window.h"
#include "ui/main/main_window_commands.h"

namespace zelvane {

void TfrmZLVMain::LoadMRUList() {
  TIniFile ini;
  if (ini.LoadFromFile(GetSettingsFileName())) MRUList.LoadFromIni(ini);
  FillRecentDatabasesMenu();
}

void TfrmZLVMain::SaveMRUList() {
  TIniFile ini;
  if (!ini.LoadFromFile(GetSettingsFileName())) return;
  MRUList.SaveToIni(ini);
  ReplaceIniFile(ini, GetSettingsFileName());
}

void TfrmZLVMain::FillRecentDatabasesMenu() {
  if (RecentDatabasesMenu == nullptr) return;
  RecentDatabasesMenu->clear();
  const QStringList& files = MRUList.Items();
  for (int i = 0; i < files.size(); ++i) {
    QAction* entry = RecentDatabasesMenu->addAction(TRecentFiles::Caption(i, files[i]));
    entry->setObjectName(QStringLiteral("MRUList%1").arg(i + 1));
    connect(entry, &QAction::triggered, this, [this, i] { RunCommand([this, i] { OpenRecentFile(i); }); });
  }
  RecentDatabasesMenu->setEnabled(!files.isEmpty());
}

}  // namespace zelvane
