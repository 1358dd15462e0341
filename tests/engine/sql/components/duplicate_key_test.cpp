// A row whose primary or unique key is taken, inserted the ways the
// organiser inserts (a prepared INSERT, alone and in a transaction, on a
// file opened single-user and shared): refused with the key constraint's
// name and code, the table left as it was, and the next free row accepted.
#include <gtest/gtest.h>

#include <string>

#include "engine/sql/components/query.h"
#include "platform/data_access/field.h"
#include "tests/engine/sql/components/database_fixture.h"

namespace vsx::componenttest {
namespace {

class DuplicateKeyTest : public ComponentLayerTest {};

template <class Body>
std::string MessageOf(Body&& body) {
  try {
    body();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no error)";
}

TEST_F(DuplicateKeyTest, ATakenKeyIsRefusedWithItsConstraintsNameAndTheNextFreeRowGoesIn) {
  struct Case {
    const char* values;  // ID, NAME
    int code;
    std::string message;
  };
  const Case cases[] = {
      {"1, 'b'", 30319, "Primary Key constraint 'C_PK$ID' violated. Duplicate found."},
      {"2, 'a'", 30320, "Constraint unique 'C_Unique$NAME' violated. Duplicate found."},
      // Both keys taken: the first constraint in the table's order.
      {"1, 'a'", 30319, "Primary Key constraint 'C_PK$ID' violated. Duplicate found."},
  };
  int fileNo = 0;
  for (const bool multiUser : {false, true}) {
    for (const bool inTransaction : {false, true}) {
      SCOPED_TRACE(std::string(multiUser ? "shared" : "single-user") + (inTransaction ? ", in a transaction" : ""));
      const std::string file = dir.File("keys" + std::to_string(++fileNo) + ".zdb");
      Create(file);
      auto db = Database(file, "db");
      db->SetMultiUser(multiUser);
      db->Open();
      TVSXQuery run(nullptr);
      run.SetDatabaseName("db");
      for (const char* sql : {"CREATE TABLE T (ID INTEGER, NAME VARCHAR(10), PRIMARY KEY PK (ID))",
                              "CREATE UNIQUE INDEX UX ON T (NAME)", "INSERT INTO T (ID, NAME) VALUES (1, 'a')"}) {
        run.SetSQLText(sql);
        run.ExecSQL();
      }
      TVSXQuery insert(nullptr);
      insert.SetDatabaseName("db");
      insert.SetSQLText("INSERT INTO T (ID, NAME) VALUES (:ID, :NAME)");
      insert.Prepare();
      auto insertRow = [&](int id, const std::string& name) {
        insert.ParamByName("ID")->SetAsInteger(id);
        insert.ParamByName("NAME")->SetAsString(name);
        insert.ExecSQL();
      };
      if (inTransaction) db->StartTransaction();
      insertRow(5, "e");  // the table's load is kept from here on
      for (const Case& c : cases) {
        TVSXQuery literal(nullptr);
        literal.SetDatabaseName("db");
        literal.SetSQLText(std::string("INSERT INTO T (ID, NAME) VALUES (") + c.values + ")");
        const std::string raised = MessageOf([&] { literal.ExecSQL(); });
        EXPECT_NE(raised.find(c.message), std::string::npos) << raised;
        EXPECT_NE(raised.find("Native error: " + std::to_string(c.code)), std::string::npos) << raised;
      }
      const std::string prepared = MessageOf([&] { insertRow(5, "f"); });
      EXPECT_NE(prepared.find("Native error: 30319"), std::string::npos) << prepared;
      insertRow(6, "f");
      if (inTransaction) db->Commit(false);
      run.SetSQLText("SELECT ID FROM T ORDER BY ID");
      run.Open();
      std::string ids;
      for (run.First(); !run.Eof(); run.Next()) ids += std::to_string(run.FieldByName("ID")->GetAsInteger()) + " ";
      run.Close();
      EXPECT_EQ(ids, "1 5 6 ");
      db->Close();
    }
  }
}

}  // namespace
}  // namespace vsx::componenttest
