// tests/data/dm/old_data_file.h
// Data files of older schemas, made through SQL the way earlier versions
// left them: the current schema script with columns, widths or a table
// taken out (TOldSchema), optionally with smaller pages, and rows in the
// tables whose keeping the upgrade tests check.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/dm/schema_script.h"
#include "engine/sql/components/database.h"
#include "engine/sql/components/query.h"
#include "platform/data_access/field.h"

namespace zelvane::dmtest {

struct TOldSchema {
  bool LockColumns = true;         // TSystem.LockRequest, LockTime
  bool ContactFaxAndState = true;  // TContact.Fax, State
  bool ContactUID = true;          // TContact.UID (VARCHAR(38) when narrow)
  bool NarrowUIDs = false;         // TTask.UID and TContact.UID of 38
  bool TaskNrAttachments = true;   // TTask.NrAttachments
  bool Attachments = true;         // table TAttachment
  bool NoteUID = true;             // TNote.UID
  int PageSize = 4096;

  // Everything the upgrade adds, missing; pages of 2048 (a contact row of
  // the current width does not fit a page of 1024 bytes in this engine).
  static TOldSchema Oldest() {
    return {false, false, true, true, false, false, false, 2048};
  }
};

inline void ReplaceOnce(std::string& text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

inline std::string OldScript(const TOldSchema& old) {
  std::string script = kCreateTablesScript;
  if (!old.LockColumns) ReplaceOnce(script, ",\n  LockRequest WIDECHAR(40),\n  LockTime DATETIME\n", "\n");
  if (!old.ContactFaxAndState) {
    ReplaceOnce(script, "  Fax VARCHAR(50),\n", "");
    ReplaceOnce(script, "  State WIDESTRING(30),\n", "");
  }
  const std::string uid = old.NarrowUIDs ? "  UID VARCHAR(38),\n" : "  UID VARCHAR(150),\n";
  ReplaceOnce(script, "CREATE TABLE TTask (\n  ID AUTOINC,\n  UID VARCHAR(150),\n", "CREATE TABLE TTask (\n  ID AUTOINC,\n" + uid);
  ReplaceOnce(script, "CREATE TABLE TContact (\n  ID AUTOINC,\n  UID VARCHAR(150),\n",
              "CREATE TABLE TContact (\n  ID AUTOINC,\n" + (old.ContactUID ? uid : std::string()));
  if (!old.TaskNrAttachments) ReplaceOnce(script, "  NrAttachments INTEGER DEFAULT 0,\n", "");
  if (!old.NoteUID) ReplaceOnce(script, "CREATE TABLE TNote (\n  ID AUTOINC,\n  UID VARCHAR(150),\n", "CREATE TABLE TNote (\n  ID AUTOINC,\n");
  if (!old.Attachments) script.erase(script.find("CREATE TABLE TAttachment"));
  return script;
}

// A file of the old schema with `rows` tasks, contacts and notes (and the
// TSystem row). The component is named "old" and gone afterwards.
inline void MakeOldDataFile(const std::string& path, const TOldSchema& old, int rows) {
  vsx::TVSXDatabase db(nullptr);
  db.SetDatabaseName("old");
  db.SetDatabaseFileName(path);
  db.PageSize = old.PageSize;
  db.SetMaxConnections(vsx::TVSXDatabase::kDefaultMaxConnections);
  db.CreateDatabase();
  db.Open();
  std::string script = OldScript(old);
  script += ";\nINSERT INTO TSystem (BackupDays) VALUES (1)";
  for (int i = 0; i < rows; ++i) {
    const std::string n = std::to_string(i);
    script += ";\nINSERT INTO TTask (UID, IsATask, Description, TaskOrder) VALUES ('uid" + n + "', True, 'Task " + n +
              "', " + n + ")";
    script += old.ContactUID ? ";\nINSERT INTO TContact (UID, DisplayAs, LastName) VALUES ('cuid" + n + "', 'Contact " +
                                   n + "', 'Name " + n + "')"
                             : ";\nINSERT INTO TContact (DisplayAs, LastName) VALUES ('Contact " + n + "', 'Name " + n +
                                   "')";
    script += old.NoteUID ? ";\nINSERT INTO TNote (UID, DateTime, Content) VALUES ('nuid" + n + "', '2020-01-01', 'Note " +
                                n + "')"
                          : ";\nINSERT INTO TNote (DateTime, Content) VALUES ('2020-01-01', 'Note " + n + "')";
  }
  vsx::TVSXQuery query(nullptr);
  query.SetDatabaseName("old");
  query.SetSQLText(script);
  query.ExecSQL();
  query.Close();
  db.Close();
}

}  // namespace zelvane::dmtest
