// tests/engine/sql/components/table_structure_fixture.h
// A database file with table "Items" (ID INTEGER primary key, Name
// STRING(20), Note MEMO; three rows, some values NULL) made through the
// table component itself, an open silent database component "db" over it,
// and readers of what the file holds: table names, rows as texts.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/sql/components/table.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"
#include "platform/collation.h"
#include "platform/data_access/field.h"
#include "tests/engine/sql/components/database_fixture.h"

namespace vsx::componenttest {

using Rowset = std::vector<std::vector<std::string>>;

struct EngineFailure {
  int code = 0;  // 0 none, -1 another exception
  std::string message;
};

template <class Body>
EngineFailure FailureOf(Body&& body) {
  try {
    body();
  } catch (const EVSXException& e) {
    return {e.NativeError(), e.what()};
  } catch (const std::exception& e) {
    return {-1, e.what()};
  }
  return {};
}

class TableStructureTest : public ComponentLayerTest {
 protected:
  void SetUp() override {
    ComponentLayerTest::SetUp();
    file = dir.File("items.zdb");
    Create(file);
    db = Database(file);
    db->SetSilentMode(true);
    db->SetMultiUser(MultiUser());
    db->Open();
    auto items = NewTable("Items");
    AddField(*items, "ID", atInteger).Required = true;
    AddField(*items, "Name", atString, 20);
    AddField(*items, "Note", atMemo);
    TVSXAdvIndexDef& pk = items->AdvIndexDefs().AddIndexDef();
    pk.Name = "PK";
    pk.Fields = "ID";
    pk.Options = platform::ixPrimary | platform::ixUnique;
    items->CreateTable();
    items->Open();
    for (const auto& row : Original()) {
      items->Append();
      for (int i = 0; i < 3; ++i) {
        if (row[static_cast<std::size_t>(i)] != "NULL")
          items->Fields()[i]->SetAsString(row[static_cast<std::size_t>(i)]);
      }
      items->Post();
    }
    items->Close();
  }
  void TearDown() override {
    db.reset();
    ComponentLayerTest::TearDown();
  }
  virtual bool MultiUser() const { return false; }

  static TVSXAdvFieldDef& AddField(TVSXTable& table, const char* name, std::uint8_t type, std::int32_t size = 0) {
    TVSXAdvFieldDef& def = table.AdvFieldDefs().AddFieldDef();
    def.Name = name;
    def.DataType = type;
    def.Size = size;
    return def;
  }
  static Rowset Original() { return {{"1", "one", "note 1"}, {"2", "two", "NULL"}, {"3", "NULL", "note 3"}}; }

  std::unique_ptr<TVSXTable> NewTable(const std::string& name, const std::string& databaseName = "db") {
    auto table = std::make_unique<TVSXTable>(nullptr);
    table->SetDatabaseName(databaseName);
    table->SetTableName(name);
    return table;
  }
  std::unique_ptr<TVSXTable> Items() { return NewTable("Items"); }

  // The tables of db, upper-cased and sorted.
  std::vector<std::string> TableNames() {
    std::vector<std::string> names;
    db->GetTableNames(names);
    for (std::string& name : names) name = platform::AnsiUpperCase(name);
    std::sort(names.begin(), names.end());
    return names;
  }
  // Every row of a closed table as texts ("NULL" for NULL), sorted.
  static Rowset Rows(TVSXTable& table) {
    Rowset rows;
    table.Open();
    for (table.First(); !table.Eof(); table.Next()) {
      std::vector<std::string> row;
      for (int i = 0; i < table.FieldCount(); ++i)
        row.push_back(table.Fields()[i]->IsNull() ? "NULL" : table.Fields()[i]->GetAsString());
      rows.push_back(row);
    }
    table.Close();
    std::sort(rows.begin(), rows.end());
    return rows;
  }

  std::string file;
  std::unique_ptr<TVSXDatabase> db;
};

}  // namespace vsx::componenttest
