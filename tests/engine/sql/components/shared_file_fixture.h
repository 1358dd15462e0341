// tests/engine/sql/components/shared_file_fixture.h
// A database file that this process shares with another one: components over
// it opened multi-user, statements run once through a query of a component,
// and the other process's own component over it.
#pragma once

#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "engine/sql/components/query.h"
#include "tests/engine/sql/components/database_fixture.h"
#include "tests/platform/child_process.h"

namespace vsx::componenttest {

class SharedFileTest : public ComponentLayerTest {
 protected:
  // A component named name over file, multi-user, not yet open.
  std::unique_ptr<TVSXDatabase> Shared(const std::string& name) {
    auto db = Database(file, name);
    db->SetMultiUser(true);
    return db;
  }
  static void Run(const std::string& database, const std::string& sql) {
    TVSXQuery query(nullptr);
    query.SetDatabaseName(database);
    query.SetSQLText(sql);
    query.ExecSQL();
  }
  // In the other process: a component named name over path, open multi-user.
  static std::unique_ptr<TVSXDatabase> OpenShared(const std::string& path, const std::string& name) {
    auto db = std::make_unique<TVSXDatabase>(nullptr);
    db->SetDatabaseName(name);
    db->SetDatabaseFileName(path);
    db->SetMultiUser(true);
    db->Open();
    return db;
  }

  // In the other process: runs act on each command the test sends until 'q'
  // (or the channel closes) and answers '1' when it ran, '0' when it threw
  // (its message on stderr). An act that does not know its command returns
  // false, and the process ends with 2.
  static int AnswerCommands(testing_support::ChildChannel& ch, const std::function<bool(char)>& act) {
    for (char c = ch.Receive(); c != 'q' && c != '\0'; c = ch.Receive()) {
      try {
        if (!act(c)) return 2;
        ch.Send('1');
      } catch (const std::exception& e) {
        fprintf(stderr, "writer: %s\n", e.what());
        ch.Send('0');
      }
    }
    return 0;
  }

  std::string file;
};

}  // namespace vsx::componenttest
