// tests/ui/main/main_window_world.h
// TMainWindowWorld: the real main window in the test's own process, as the
// program's main block makes it (the data module first, then the window and
// its creation sequence), in a temporary folder the program counts as its
// own (settings and the default data file live there: a copy that is not
// installed). Its settings file has the quiet settings (quiet_settings.h)
// beside whatever a test writes, unless the test sets them itself.
// Data files are made through the data module, as the program makes them.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <initializer_list>
#include <memory>
#include <string>

#include "data/dm/data_module.h"
#include "data/dm/data_module_host.h"
#include "data/shared/folders.h"
#include "engine/sql/components/database.h"
#include "engine/sql/components/engine_startup.h"
#include "engine/sql/components/query.h"
#include "engine/sql/components/session_list.h"
#include "tests/ui/main/quiet_settings.h"
#include "ui/main/main_window.h"

namespace zelvane::test {

class TMainWindowWorld {
 public:
  TMainWindowWorld() {
    EXPECT_TRUE(m_folder.isValid());
    SetExeFolderOverride(m_folder.path());
    vsx::EngineStartup();
    vsx::StartUpComponentLayer();
    m_dm = std::make_unique<TDM>();
    DM = m_dm.get();
    WriteSettings({});
  }
  ~TMainWindowWorld() {
    window.reset();
    frmZLVMain = nullptr;
    SetDMHost(nullptr);
    DM = nullptr;
    m_dm.reset();
    vsx::ShutDownComponentLayer();
    SetExeFolderOverride({});
  }
  TMainWindowWorld(const TMainWindowWorld&) = delete;
  TMainWindowWorld& operator=(const TMainWindowWorld&) = delete;

  QString Folder() const { return m_folder.path(); }
  QString File(const QString& name) const { return QDir(m_folder.path()).filePath(name); }
  QString SettingsFile() const { return File(QStringLiteral("Zelvane.ini")); }
  TDM& Dm() { return *m_dm; }

  void WriteSettings(const QByteArray& text) const {
    QFile file(SettingsFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(WithQuietSettings(text));
  }
  QByteArray Settings() const {
    QFile file(SettingsFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // Runs SQL on the data module's open file.
  static void Exec(const std::string& sql) {
    vsx::TVSXQuery query(nullptr);
    query.SetDatabaseName("DB");
    query.SetSQLText(sql);
    query.ExecSQL();
  }

  // A data file made by the program, filled by the statements; closed.
  void MakeDataFile(const QString& fileName, std::initializer_list<std::string> statements = {}) {
    m_dm->CreateDataFile(fileName);
    for (const std::string& sql : statements) Exec(sql);
    m_dm->DB->Close();
  }

  // A file that is no data file at all.
  static void MakeDamagedFile(const QString& fileName) {
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray(8192, 'x'));
  }

  // The window made and created; what FormCreate answered.
  bool Start(const QString& commandLineFile = {}) {
    window = std::make_unique<TfrmZLVMain>();
    frmZLVMain = window.get();
    return window->FormCreate({commandLineFile, false, {}});
  }

  std::unique_ptr<TfrmZLVMain> window;

 private:
  QTemporaryDir m_folder;
  std::unique_ptr<TDM> m_dm;
};

}  // namespace zelvane::test
