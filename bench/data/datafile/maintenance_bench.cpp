// The data-file work behind the main window's life cycle and maintenance, on
// a file of 100 000 tasks and 20 000 scheduled items:
//   Load           opening the file as LoadDataFile does (the upgrade check,
//                  every shared dataset, both item lists filled);
//   RenumberOrder  compact and repair's second step (TaskOrder 100, 200...);
//   Repair, Compact  the engine's first and third steps;
//   CopyFile       the same file copied as "Save as" copies it: the yardstick
//                  repair and compact are read against (as `cp` would be).
// The file is made once and copied before each run, outside the timing.
// Memory: each run reports the item lists' peak resident growth (kB).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fstream>
#include <memory>
#include <string>

#include "data/datafile/file_copy.h"
#include "data/datafile/task_order.h"
#include "data/dm/data_module.h"
#include "data/items/main_item_lists.h"
#include "engine/sql/components/database.h"
#include "engine/sql/components/session_list.h"
#include "engine/sql/components/table.h"
#include "platform/data_access/field.h"

namespace {

constexpr int kTasks = 100000;
constexpr int kScheduled = 20000;

struct TWorld {
  QTemporaryDir dir;
  QString original;
  QString work;
};

// Resident memory of the process, kB.
long ResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word) {
    if (word == "VmRSS:") {
      long kb = 0;
      status >> kb;
      return kb;
    }
  }
  return 0;
}

const TWorld& World() {
  static const std::unique_ptr<TWorld> world = [] {
    auto made = std::make_unique<TWorld>();
    made->original = QDir(made->dir.path()).filePath(QStringLiteral("big.zlv"));
    made->work = QDir(made->dir.path()).filePath(QStringLiteral("work.zlv"));
    vsx::StartUpComponentLayer();
    {
      zelvane::TDM dm;
      zelvane::DM = &dm;
      dm.CreateDataFile(made->original);
      vsx::TVSXTable tasks(nullptr);
      tasks.SetDatabaseName("DB");
      tasks.SetTableName("TTask");
      tasks.Open();
      dm.DB->StartTransaction();
      for (int i = 0; i < kTasks + kScheduled; ++i) {
        const bool scheduled = i % 6 == 5;  // one in six, spread through the order
        tasks.Append();
        tasks.FieldByName("IsATask")->SetAsBoolean(!scheduled);
        tasks.FieldByName("Description")->SetAsWideString(u"Item of the benchmark");
        tasks.FieldByName("TaskOrder")->SetAsFloat(static_cast<double>((i * 7919) % 100003));
        if (scheduled) tasks.FieldByName("BeginDate")->SetAsDateTime(45000 + i % 365);
        tasks.Post();
      }
      dm.DB->Commit(true);
      tasks.Close();
      dm.DB->Close();
      zelvane::DM = nullptr;
    }
    vsx::ShutDownComponentLayer();
    return made;
  }();
  return *world;
}

enum class TStep { Load, RenumberOrder, Repair, Compact, CopyFile };

void Maintenance(benchmark::State& state, TStep step) {
  const TWorld& world = World();
  vsx::StartUpComponentLayer();
  {
    zelvane::TDM dm;
    zelvane::DM = &dm;
    dm.DB->SetDatabaseFileName(QFile::encodeName(world.work).toStdString());
    long growth = 0;
    for (auto _ : state) {
      state.PauseTiming();
      dm.DB->Close();
      QFile::remove(world.work);
      QFile::copy(world.original, world.work);
      auto lists = std::make_unique<zelvane::TMainItemLists>();
      if (step == TStep::RenumberOrder) {
        dm.UpgradeDataFile();
        dm.RefreshAllDatasets();
        lists->LoadFromDataModule(dm);
      }
      const long before = ResidentKb();
      state.ResumeTiming();
      switch (step) {
        case TStep::Load:
          dm.UpgradeDataFile();
          dm.RefreshAllDatasets();
          lists->LoadFromDataModule(dm);
          break;
        case TStep::RenumberOrder:
          zelvane::RenumberTaskOrder(dm, lists->Appointments, [] {});
          break;
        case TStep::Repair: {
          std::string log;
          if (!dm.DB->RepairDatabase(log)) state.SkipWithError(log.c_str());
          break;
        }
        case TStep::Compact:
          dm.DB->CompactDatabase();
          break;
        case TStep::CopyFile:
          zelvane::CopyFileReplacing(world.original, world.work + QStringLiteral(".copy"));
          break;
      }
      state.PauseTiming();
      growth = std::max(growth, ResidentKb() - before);
      lists.reset();
      state.ResumeTiming();
    }
    state.counters["rss_growth_kB"] = static_cast<double>(growth);
    dm.DB->Close();
    zelvane::DM = nullptr;
  }
  vsx::ShutDownComponentLayer();
}

#define ZELVANE_MAINTENANCE(step)                       \
  BENCHMARK_CAPTURE(Maintenance, step, TStep::step)     \
      ->Name("DataFile/" #step)                         \
      ->Iterations(2)                                   \
      ->Unit(benchmark::kMillisecond)

ZELVANE_MAINTENANCE(Load);
ZELVANE_MAINTENANCE(RenumberOrder);
ZELVANE_MAINTENANCE(Repair);
ZELVANE_MAINTENANCE(Compact);
ZELVANE_MAINTENANCE(CopyFile);

}  // namespace
