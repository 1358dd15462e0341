// tests/engine/sql/components/database_fixture.h
// A fresh component layer per test (shut down again at the end, so no
// session, database or seam leaks into the next test), a temporary folder,
// and database components over files in it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/sql/components/database.h"
#include "engine/sql/components/database_prompts.h"
#include "engine/sql/components/engine_wait_form.h"
#include "engine/sql/components/password_dialog.h"
#include "engine/sql/components/session.h"
#include "engine/sql/components/session_list.h"
#include "platform/data_access/database_error.h"
#include "tests/platform/child_process.h"

namespace vsx::componenttest {

// The message of the platform database error body raised, "" when none.
template <class Body>
std::string DatabaseErrorOf(Body&& body) {
  try {
    body();
  } catch (const platform::EDatabaseError& e) {
    return e.what();
  }
  return "";
}

class ComponentLayerTest : public ::testing::Test {
 protected:
  void SetUp() override { StartUpComponentLayer(); }
  void TearDown() override {
    InstallPasswordRequest(nullptr);
    InstallMessagePrompt(nullptr);
    InstallWaitFormMaker(nullptr);
    TVSXDatabase::SetRepairProc(nullptr);
    ShutDownComponentLayer();
  }

  // An unconnected component named name over file, in the default session.
  std::unique_ptr<TVSXDatabase> Database(const std::string& file, const std::string& name = "db") {
    auto db = std::make_unique<TVSXDatabase>(nullptr);
    db->SetDatabaseName(name);
    db->SetDatabaseFileName(file);
    return db;
  }
  // A new database file made through a component of its own.
  void Create(const std::string& file, const std::string& password = "", std::uint8_t cipher = 0,
              std::int32_t pageSize = 4096) {
    auto creator = Database(file, "creator");
    creator->SetPassword(password);
    creator->CryptoAlgorithm = cipher;
    creator->PageSize = pageSize;
    creator->CreateDatabase();
    ASSERT_FALSE(creator->Connected());
  }

  testing_support::TempDir dir;
};

}  // namespace vsx::componenttest
