// tests/data/items/item_file_fixture.h
// A data file made through the data module, as the program makes one, with
// the shared datasets open: the item model's tests load and save real rows.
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

namespace zelvane::itemtest {

class ItemFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vsx::StartUpComponentLayer();
    dm = std::make_unique<TDM>();
    DM = dm.get();
    dm->CreateDataFile(FileName());
    dm->RefreshAllDatasets();
  }
  void TearDown() override {
    SetDMHost(nullptr);
    DM = nullptr;
    dm.reset();
    vsx::ShutDownComponentLayer();
  }

  QString FileName() const { return QString::fromStdString(dir.File("items.zlv")); }

  void Exec(const std::string& sql) {
    vsx::TVSXQuery query(nullptr);
    query.SetDatabaseName("DB");
    query.SetSQLText(sql);
    query.ExecSQL();
  }
  // One column of every row of a SELECT, as text ("NULL" for null).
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
  int Count(const std::string& table, const std::string& where = "") {
    const auto n = Column("SELECT COUNT(*) AS N FROM " + table + (where.empty() ? "" : " WHERE " + where), "N");
    return n.empty() ? -1 : std::stoi(n[0]);
  }

  testing_support::TempDir dir;
  std::unique_ptr<TDM> dm;
};

}  // namespace zelvane::itemtest
