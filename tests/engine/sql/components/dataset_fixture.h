// tests/engine/sql/components/dataset_fixture.h
// The engine's dataset over a real table in a real database file.
//
//  * TCursorDataSet: a TVSXDataSet whose cursor is a local cursor on table
//    TableName of a local session the test gives (the table and query
//    components supply theirs the same way); lock waits are short.
//  * TaskFile: a database file with table "Tasks": ID_Task AUTOINC, Name
//    STRING(20) (CHECK-free), Prio INTEGER with CHECK Prio <= 9, Note MEMO,
//    Due DATETIME; rows added through a dataset.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/sql/components/dataset.h"
#include "engine/sql/components/engine_startup.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/table/local_cursor.h"
#include "engine/storage/table/local_session.h"
#include "platform/data_access/field.h"
#include "tests/platform/child_process.h"

namespace vsx::datasettest {

class TCursorDataSet : public TVSXDataSet {
 public:
  TCursorDataSet(TVSXBaseSession& session, std::string tableName)
      : TVSXDataSet(nullptr), m_session(session), m_tableName(std::move(tableName)) {
    SetDatabaseName("db");
  }
  ~TCursorDataSet() override {
    Destroying();
    Close();
  }

  // Short waits, so that lock refusals come quickly.
  TVSXCursorLockWaits Waits = [] {
    TVSXCursorLockWaits waits;
    waits.EditTableAttempts = 3;
    waits.EditTableDelay = 10;
    waits.RecordAttempts = 3;
    waits.RecordDelay = 10;
    waits.PostTableTries = 3;
    waits.PostTableSleep = 10;
    waits.DeleteTableTries = 3;
    waits.DeleteTableSleep = 10;
    return waits;
  }();
  int AcquireCalls = 0;
  int ReleaseCalls = 0;
  using TVSXDataSet::GetActiveRecBuf;
  using TVSXDataSet::InternalAddRecord;

 protected:
  std::unique_ptr<TVSXCursor> CreateHandle() override {
    auto cursor = std::make_unique<TVSXLocalCursor>();
    cursor->Session = &m_session;
    cursor->TableName = m_tableName;
    cursor->LockWaits = Waits;
    TVSXFieldDefs fields;
    TVSXIndexDefs indexes;
    TVSXConstraintDefs constraints;
    cursor->OpenTable(fields, indexes, constraints);
    return cursor;
  }
  void AcquireDatabase() override { ++AcquireCalls; }
  void ReleaseDatabase() override { ++ReleaseCalls; }

 private:
  TVSXBaseSession& m_session;
  std::string m_tableName;
};

inline void AddEngineField(TVSXFieldDefs& fields, const char* name, TAdvancedType type, std::int32_t size = 0) {
  TVSXFieldDef& field = fields.AddCreated();
  field.SetName(name);
  field.SetDataType(type, size);
}

inline std::unique_ptr<TVSXLocalSession> Connect(const std::string& file, bool multiUser) {
  auto session = std::make_unique<TVSXLocalSession>();
  session->DatabaseName = "db";
  session->DatabaseFileName = file;
  session->MultiUser = multiUser;
  session->SetConnected(true);
  return session;
}

class TaskFile : public ::testing::Test {
 protected:
  void SetUp() override {
    EngineStartup();
    file = dir.File("tasks.zdb");
    auto creator = std::make_unique<TVSXLocalSession>();
    creator->DatabaseName = "db";
    creator->DatabaseFileName = file;
    creator->MaxConnections = 10;
    creator->CreateDatabase();
    creator->SetConnected(true);
    {
      TVSXLocalCursor cursor;
      cursor.Session = creator.get();
      cursor.TableName = "Tasks";
      TVSXFieldDefs fields;
      AddEngineField(fields, "ID_Task", atAutoinc);
      AddEngineField(fields, "Name", atString, 20);
      AddEngineField(fields, "Prio", atInteger);
      AddEngineField(fields, "Note", atMemo);
      AddEngineField(fields, "Due", atDateTime);
      TVSXIndexDefs indexes;
      TVSXConstraintDefs constraints;
      TVSXConstraintDefCheck& check = constraints.AddCheck();
      check.ObjectRef().Name = "Prio";
      check.MaxValue().SetAsInteger(9);
      cursor.CreateTable(fields, indexes, constraints);
    }
    creator->SetConnected(false);
    session = Connect(file, MultiUser());
    dataSet = std::make_unique<TCursorDataSet>(*session, "Tasks");
  }
  void TearDown() override {
    dataSet.reset();
    session.reset();
  }
  virtual bool MultiUser() const { return false; }

  // Appends (name, prio) rows and posts each.
  void AddTasks(std::initializer_list<std::pair<const char*, int>> rows) {
    for (const auto& [name, prio] : rows) {
      dataSet->Append();
      dataSet->FieldByName("Name")->SetAsString(name);
      dataSet->FieldByName("Prio")->SetAsInteger(prio);
      dataSet->Post();
    }
  }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    dataSet->First();
    while (!dataSet->Eof()) {
      names.push_back(dataSet->FieldByName("Name")->GetAsString());
      dataSet->Next();
    }
    return names;
  }

  testing_support::TempDir dir;
  std::string file;
  std::unique_ptr<TVSXLocalSession> session;
  std::unique_ptr<TCursorDataSet> dataSet;
};

}  // namespace vsx::datasettest
