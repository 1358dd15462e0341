// tests/data/items/item_file_fixture.h
// A data file made through the data module, as the program makes one
// (tests/data/dm/data_module_fixture.h), with the shared datasets open: the
// item model's tests load and save real rows.
#pragma once

#include <string>

#include "tests/data/dm/data_module_fixture.h"

namespace zelvane::itemtest {

class ItemFileTest : public dmtest::DataModuleTest {
 protected:
  void SetUp() override {
    DataModuleTest::SetUp();
    dm->RefreshAllDatasets();
  }

  // The number of rows of a table (that meet a condition).
  int Count(const std::string& table, const std::string& where = "") {
    const auto n = Column("SELECT COUNT(*) AS N FROM " + table + (where.empty() ? "" : " WHERE " + where), "N");
    return n.empty() ? -1 : std::stoi(n[0]);
  }
};

}  // namespace zelvane::itemtest
