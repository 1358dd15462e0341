// tests/data/dm/data_module_fixture.h
// A fresh engine component layer per test (shut down at the end, so no
// database component or session leaks into the next test), a temporary
// folder, and a data module over a new data file made in it through
// TDM::CreateDataFile, the path the program takes.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "data/dm/data_module.h"
#include "data/dm/data_module_host.h"
#include "engine/sql/components/database.h"
#include "engine/sql/components/query.h"
#include "engine/sql/components/session_list.h"
#include "platform/data_access/field.h"
#include "tests/data/qstring_printer.h"
#include "tests/platform/child_process.h"

namespace zelvane::dmtest {

// Intervals shortened for tests of several processes (poll 200 ms, retries
// 100 ms, counts 20 ms), and the "timings" line that gives a dm_peer the
// same: every instance on one file must use the same values.
inline TLockTimings ShortLockTimings(int requesterWaitSeconds, int clearMarginSeconds) {
  TLockTimings timings;
  timings.PollMs = 200;
  timings.WaitRetryMs = 100;
  timings.CountPauseMs = 20;
  timings.RequesterWaitSeconds = requesterWaitSeconds;
  timings.ClearMarginSeconds = clearMarginSeconds;
  return timings;
}
inline std::string PeerTimingsLine(const TLockTimings& t) {
  return "timings " + std::to_string(t.PollMs) + " " + std::to_string(t.WaitRetryMs) + " " +
         std::to_string(t.CountPauseMs) + " " + std::to_string(t.RequesterWaitSeconds) + " " +
         std::to_string(t.ClearMarginSeconds);
}

class DataModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vsx::StartUpComponentLayer();
    dm = std::make_unique<TDM>();
    DM = dm.get();
    dm->CreateDataFile(FileName());
  }
  void TearDown() override {
    SetDMHost(nullptr);
    DM = nullptr;
    dm.reset();
    vsx::ShutDownComponentLayer();
  }

  QString FileName(const char* name = "test.zlv") const { return QString::fromStdString(dir.File(name)); }

  // Runs SQL through a query of its own on the module's database.
  void Exec(const std::string& sql) {
    vsx::TVSXQuery query(nullptr);
    query.SetDatabaseName("DB");
    query.SetSQLText(sql);
    query.ExecSQL();
  }
  // One column of every row of a SELECT, as text.
  std::vector<std::string> Column(const std::string& sql, const char* field) {
    vsx::TVSXQuery query(nullptr);
    query.SetDatabaseName("DB");
    query.SetSQLText(sql);
    query.Open();
    std::vector<std::string> values;
    for (; !query.Eof(); query.Next()) {
      platform::TField* f = query.FieldByName(field);
      values.push_back(f->IsNull() ? "NULL" : f->GetAsString());
    }
    return values;
  }

  testing_support::TempDir dir;
  std::unique_ptr<TDM> dm;
};

}  // namespace zelvane::dmtest
