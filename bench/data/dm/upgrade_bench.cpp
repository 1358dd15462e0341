// The upgrade of an older data file when it opens (TDM::UpgradeDataFile):
//   WidenTaskUID  a file of 100 000 tasks whose TTask.UID is 38 characters
//                 wide, every other table current: one exclusive
//                 restructure of TTask carrying every row to a UID of 150.
//   CurrentFile   the same file once upgraded: the open that finds nothing
//                 to do, which every open of a current file costs.
// The file is made once (through SQL and the table component, fixed
// values) and copied before each upgrade, outside the timing.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "data/dm/data_module.h"
#include "data/dm/schema_script.h"
#include "engine/sql/components/database.h"
#include "engine/sql/components/query.h"
#include "engine/sql/components/session_list.h"
#include "engine/sql/components/table.h"
#include "platform/data_access/field.h"

namespace {

constexpr int kTasks = 100000;

struct TWorld {
  QTemporaryDir dir;
  QString original;
  QString work;
};

// The file of the old width, made once per process.
const TWorld& World() {
  static const std::unique_ptr<TWorld> world = [] {
    auto made = std::make_unique<TWorld>();
    made->original = QDir(made->dir.path()).filePath(QStringLiteral("old.zlv"));
    made->work = QDir(made->dir.path()).filePath(QStringLiteral("work.zlv"));
    std::string script = zelvane::kCreateTablesScript;
    const std::string wide = "CREATE TABLE TTask (\n  ID AUTOINC,\n  UID VARCHAR(150),";
    script.replace(script.find(wide), wide.size(), "CREATE TABLE TTask (\n  ID AUTOINC,\n  UID VARCHAR(38),");
    vsx::TVSXDatabase db(nullptr);
    db.SetDatabaseName("old");
    db.SetDatabaseFileName(QFile::encodeName(made->original).toStdString());
    db.CreateDatabase();
    db.Open();
    vsx::TVSXQuery create(nullptr);
    create.SetDatabaseName("old");
    create.SetSQLText(script + ";\nINSERT INTO TSystem (BackupDays) VALUES (1)");
    create.ExecSQL();
    vsx::TVSXTable tasks(nullptr);
    tasks.SetDatabaseName("old");
    tasks.SetTableName("TTask");
    tasks.Open();
    db.StartTransaction();
    for (int i = 0; i < kTasks; ++i) {
      tasks.Append();
      tasks.FieldByName("UID")->SetAsString("uid" + std::to_string(i));
      tasks.FieldByName("IsATask")->SetAsBoolean(true);
      tasks.FieldByName("Description")->SetAsWideString(u"Task of the benchmark");
      tasks.FieldByName("TaskOrder")->SetAsFloat(i);
      tasks.Post();
    }
    db.Commit(true);
    tasks.Close();
    db.Close();
    return made;
  }();
  return *world;
}

void Upgrade(benchmark::State& state, bool upgradedBefore) {
  const TWorld& world = World();
  vsx::StartUpComponentLayer();
  {
    zelvane::TDM dm;
    zelvane::DM = &dm;
    dm.DB->SetDatabaseFileName(QFile::encodeName(world.work).toStdString());
    for (auto _ : state) {
      state.PauseTiming();
      dm.DB->Close();
      QFile::remove(world.work);
      QFile::copy(world.original, world.work);
      if (upgradedBefore) {
        dm.UpgradeDataFile();
        dm.DB->Close();
      }
      state.ResumeTiming();
      dm.UpgradeDataFile();
    }
    dm.DB->Close();
    zelvane::DM = nullptr;
  }
  vsx::ShutDownComponentLayer();
}

BENCHMARK_CAPTURE(Upgrade, WidenTaskUID, false)
    ->Name("Upgrade/WidenTaskUID")
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Upgrade, CurrentFile, true)
    ->Name("Upgrade/CurrentFile")
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

}  // namespace
