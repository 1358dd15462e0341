// engine/sql/components/database_client.h
// TVSXDatabaseClient: what a database component and a session need of a
// dataset that uses them. The engine's dataset implements it beside its
// platform dataset base; the database component lists its clients
// (TVSXDatabase::DataSets) and closes them when it closes.
//  * CloseDataSet: closes the dataset; it leaves the component's list as it
//    stops using the component.
//  * IsQuery: queries are closed before the other datasets.
//  * ClientSessionName / AssignSessionName: the dataset's SessionName, and a
//    session with AutoSessionName giving it its own name without the
//    dataset's checks.
// Ownership: the component only lists clients; a client leaves the list
//  before it is destroyed.
#pragma once

#include <string>

namespace vsx {

class TVSXDatabaseClient {
 public:
  virtual void CloseDataSet() = 0;
  virtual bool IsQuery() const noexcept = 0;
  virtual std::string ClientSessionName() const = 0;
  virtual void AssignSessionName(const std::string& sessionName) = 0;

 protected:
  ~TVSXDatabaseClient() = default;
};

}  // namespace vsx
