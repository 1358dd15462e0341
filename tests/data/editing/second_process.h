// tests/data/editing/second_process.h
// TSecondProcess: another process with the data file open beside the test's
// (multi-user), which counts rows on request, so a test sees what a second
// program sees of an edit: nothing until it is committed.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/sql/components/database.h"
#include "engine/sql/components/query.h"
#include "platform/data_access/field.h"
#include "tests/platform/child_process.h"

namespace zelvane::test {

class TSecondProcess {
 public:
  // Each query selects one count as N ("SELECT COUNT(*) AS N FROM ..."),
  // below 200.
  TSecondProcess(const std::string& file, std::vector<std::string> queries)
      : m_queries(queries.size()), m_other([file, queries = std::move(queries)](testing_support::ChildChannel& ch) {
          vsx::TVSXDatabase db(nullptr);
          db.SetDatabaseName("other");
          db.SetDatabaseFileName(file);
          db.SetMultiUser(true);
          db.Open();
          for (char c = ch.Receive(); c == 'c'; c = ch.Receive()) {
            for (const std::string& sql : queries) {
              vsx::TVSXQuery query(nullptr);
              query.SetDatabaseName("other");
              query.SetSQLText(sql);
              query.Open();
              ch.Send(static_cast<char>(query.FieldByName("N")->GetAsInteger()));
            }
          }
          db.Close();
          return 0;
        }) {}
  ~TSecondProcess() { m_other.Send('q'); }
  TSecondProcess(const TSecondProcess&) = delete;
  TSecondProcess& operator=(const TSecondProcess&) = delete;

  // The counts the other process sees now, in the order of the queries.
  std::vector<int> Seen() {
    m_other.Send('c');
    std::vector<int> counts;
    for (std::size_t i = 0; i < m_queries; ++i) counts.push_back(static_cast<unsigned char>(m_other.Receive()));
    return counts;
  }

 private:
  std::size_t m_queries;
  testing_support::ChildProcess m_other;
};

}  // namespace zelvane::test
