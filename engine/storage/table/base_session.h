// engine/storage/table/base_session.h
// TVSXBaseSession: one connection of one database component to one
// database, the interface the components and the SQL layer reach storage
// through (with the cursor, cursor.h). The local session implements it.
//
// State (public to the implementation and the component that fills it):
//  DatabaseName      "MEMORY" and "TEMP" name the two built-in databases
//  DatabaseFileName
//  SessionID         -1 until connected; given by the database data on
//                    connection (0 in single-user mode, a slot of the
//                    active-sessions file in multi-user mode)
//  InTransaction     an explicit transaction is open
//  ReadOnly, Exclusive  connection settings (the database data may force
//                    ReadOnly on)
//  MaxConnections, NeedsRepair (set by a disk database opened after an
//  unclean close), MultiUser, SessionName (multi-user only)
//
// Operations, in the order of the interface: GetConnected, SetConnected,
// GetRepairMode, SetRepairMode, CreateDatabase, GetTableNames, TableExists,
// the four named-object operations, StartTransaction, Commit, Rollback,
// FlushBuffers. This base implements the named objects:
//  * AddNamedObject takes ownership. An object whose ID is -1 replaces the
//    object of the same name, any other the object of the same ID (the one
//    replaced is freed); then it is appended.
//  * FindNamedObjectByName: the first whose name equals Name after both are
//    upper-cased (Windows-1252 rules); FindNamedObjectByID: the first with
//    that ID; null when none.
//  * DeleteNamedObject frees the object with that ID; nothing when none.
// Threads: a session is used by one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/storage/table/session_named_object.h"

namespace vsx {

class TVSXBaseSession {
 public:
  TVSXBaseSession() = default;
  virtual ~TVSXBaseSession() = default;
  TVSXBaseSession(const TVSXBaseSession&) = delete;
  TVSXBaseSession& operator=(const TVSXBaseSession&) = delete;

  virtual bool GetConnected() = 0;
  virtual void SetConnected(bool value) = 0;
  virtual bool GetRepairMode() = 0;
  virtual void SetRepairMode(bool value) = 0;
  virtual void CreateDatabase() = 0;
  virtual void GetTableNames(std::vector<std::string>& list) = 0;
  virtual bool TableExists(std::string_view tableName) = 0;
  virtual void AddNamedObject(std::unique_ptr<TVSXSessionNamedObject> object);
  virtual TVSXSessionNamedObject* FindNamedObjectByName(std::string_view name) const;
  virtual TVSXSessionNamedObject* FindNamedObjectByID(std::int32_t id) const;
  virtual void DeleteNamedObject(std::int32_t id);
  virtual void StartTransaction() = 0;
  virtual void Commit(bool flush) = 0;
  virtual void Rollback() = 0;
  virtual void FlushBuffers() = 0;

  std::size_t NamedObjectCount() const noexcept { return m_namedObjects.size(); }

  std::string DatabaseName;
  std::string DatabaseFileName;
  std::int32_t SessionID = -1;
  bool InTransaction = false;
  bool ReadOnly = false;
  bool Exclusive = false;
  std::int32_t MaxConnections = 0;
  bool NeedsRepair = false;
  bool MultiUser = false;
  std::string SessionName;

 private:
  std::vector<std::unique_ptr<TVSXSessionNamedObject>> m_namedObjects;
};

}  // namespace vsx
