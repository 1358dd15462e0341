// tests/engine/sql/exec/new_database_session.h
// A new database file and an engine session connected to it, as the SQL
// layer's tests start from. With a password the file is enciphered with
// cipher 1.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/storage/table/local_session.h"

namespace vsx::exectest {

inline std::unique_ptr<TVSXLocalSession> NewDatabaseSession(const std::string& file, std::int32_t maxConnections = 16,
                                                            const std::string& password = std::string()) {
  auto session = std::make_unique<TVSXLocalSession>();
  session->DatabaseName = "db";
  session->DatabaseFileName = file;
  session->MaxConnections = maxConnections;
  session->Password.Password = password;
  session->Password.CryptoAlgorithm = password.empty() ? 0 : 1;
  session->CreateDatabase();
  // Creating the file wipes the session's copy; connecting needs it again.
  session->Password.Password = password;
  session->SetConnected(true);
  return session;
}

}  // namespace vsx::exectest
