// The table component's structure operations over a real database file
// reached through a database component: create, restructure, rename, empty,
// delete, field renames and indexes, with the refusals inside a transaction
// and the checks of field definitions.
#include "engine/sql/components/table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/table/local_cursor.h"
#include "engine/storage/table/local_session.h"
#include "platform/data_access/field.h"
#include "tests/engine/sql/components/table_structure_fixture.h"

namespace vsx::componenttest {
namespace {

// The open and close come first because opening fills RestructureFieldDefs with the columns the
// file has now. The definition added below then extends that list, and the restructure sees three
// known columns and a new one.
TEST_F(TableStructureTest, RestructureAddsAColumnNullInOldRowsAndKeepsTheRows) {
  auto items = Items();
  items->Open();
  items->Close();
  TVSXAdvFieldDef& prio = items->RestructureFieldDefs().AddFieldDef();
  prio.Name = "Prio";
  prio.DataType = atInteger;
  ASSERT_TRUE(items->RestructureTable());

  EXPECT_FALSE(items->Active());
  EXPECT_EQ(items->TableName(), "Items");
  EXPECT_EQ(TableNames(), std::vector<std::string>{"ITEMS"});
  // Rows opens and closes the table itself, so it has to be given closed. The old rows keep their
  // three values and show NULL in the fourth place, since Prio was given no default.
  EXPECT_EQ(Rows(*items),
            (Rowset{{"1", "one", "note 1", "NULL"}, {"2", "two", "NULL", "NULL"}, {"3", "NULL", "note 3", "NULL"}}));
  items->IndexDefs().Update();
  ASSERT_NE(items->IndexDefs().Find("PK"), nullptr);
  // Options is a set of bits, and the key was made with ixPrimary and ixUnique together, so the
  // primary bit is masked out instead of comparing the whole value.
  EXPECT_NE(items->IndexDefs().Find("PK")->Options & platform::ixPrimary, 0u);
  // The key still holds: a second row with ID 1 is refused.
  items->Open();
  items->Append();
  // The key value 1 is already taken by the first row. The refusal comes from Post, and Cancel
  // then drops the pending row so that the table is not left in the middle of an insert.
  items->FieldByName("ID")->SetAsInteger(1);
  EXPECT_ANY_THROW(items->Post());
  items->Cancel();
}

// A restructure has to know which old column feeds which new one. The name can't tell it here,
// because the definition is renamed in place; its FieldNo still refers to the old column and
// carries the values over.
TEST_F(TableStructureTest, ARenamedDefinitionWithItsFieldNoCarriesTheValues) {
  auto items = Items();
  items->Open();
  items->Close();
  TVSXAdvFieldDef* name = items->RestructureFieldDefs().FindFieldDef("Name");
  ASSERT_NE(name, nullptr);
  ASSERT_GE(name->FieldNo, 0);
  name->Name = "Title";
  ASSERT_TRUE(items->RestructureTable());
  items->Open();
  EXPECT_NE(items->FindField("Title"), nullptr);
  EXPECT_EQ(items->FindField("Name"), nullptr);
  items->Close();
  // Rows compares values by position and leaves column names out, so the original rows still fit
  // although the second column is now called Title.
  EXPECT_EQ(Rows(*items), Original());
}

TEST_F(TableStructureTest, ARestructureStoppedByTheUserLeavesTheOldTable) {
  auto items = Items();
  items->Open();
  items->Close();
  items->RestructureFieldDefs().AddFieldDef().Name = "Extra";
  // AddFieldDef puts the new definition at the end of the list: after the three columns of Items
  // it has index 3, which is Count() - 1.
  items->RestructureFieldDefs()[items->RestructureFieldDefs().Count() - 1].DataType = atInteger;
  int calls = 0;
  // The handler answers false at its first call. A count of exactly 1 shows that the work ends
  // there, without asking again for the remaining rows.
  items->OnRestructureProgress = [&](platform::TObject*, int, bool& continueWork) {
    ++calls;
    continueWork = false;
  };
  std::string log;
  // A stop by the user is reported through the result and the log, without an exception, unlike a
  // row that cannot be copied.
  EXPECT_FALSE(items->RestructureTableWithLog(log));
  EXPECT_EQ(calls, 1);
  EXPECT_NE(log.find("Terminated by User."), std::string::npos);
  EXPECT_EQ(items->TableName(), "Items");
  // A single name in the list means that no half-filled new table stays behind next to the
  // restored one.
  EXPECT_EQ(TableNames(), std::vector<std::string>{"ITEMS"});
  EXPECT_EQ(Rows(*items), Original());
}

TEST_F(TableStructureTest, AFailingCopyPassesOnAndPutsTheOldTableBack) {
  auto items = Items();
  items->Open();
  items->Close();
  // Row 3 has no Name: NOT NULL refuses it.
  items->RestructureFieldDefs().FindFieldDef("Name")->Required = true;
  std::string log;
  // The log is filled before the exception leaves the call, so it can be read afterwards. It names
  // the row by its place counted from 1: the third row appended is the one whose Name was left
  // NULL.
  EXPECT_ANY_THROW(items->RestructureTableWithLog(log));
  EXPECT_NE(log.find("Record #3"), std::string::npos) << log;
  EXPECT_EQ(items->TableName(), "Items");
  EXPECT_EQ(TableNames(), std::vector<std::string>{"ITEMS"});
  EXPECT_EQ(Rows(*items), Original());
}

TEST_F(TableStructureTest, ANewTableThatCannotBeMadeIsLoggedAndTheOldOneStays) {
  auto items = Items();
  items->Open();
  items->Close();
  // The definition gets a type but no name, so making the new table fails before a row is copied.
  // That error does not leave the call: the result is false and its text stands in the log behind
  // a fixed introduction.
  items->RestructureFieldDefs().AddFieldDef().DataType = atInteger;  // no name
  std::string log;
  EXPECT_FALSE(items->RestructureTableWithLog(log));
  EXPECT_NE(log.find("Error restructuring table. Cannot create table due to error: Missing field name."),
            std::string::npos)
      << log;
  EXPECT_EQ(TableNames(), std::vector<std::string>{"ITEMS"});
  EXPECT_EQ(Rows(*items), Original());
}

// The new definition has a single column on purpose: one field and no records afterwards prove
// that the three-column table and its three rows were replaced and not reused.
TEST_F(TableStructureTest, CreateTableOverAnExistingTableReplacesIt) {
  auto other = NewTable("Items");
  TVSXAdvFieldDef& code = other->AdvFieldDefs().AddFieldDef();
  code.Name = "Code";
  code.DataType = atString;
  code.Size = 5;
  other->CreateTable();
  other->Open();
  ASSERT_EQ(other->FieldCount(), 1);
  EXPECT_EQ(other->RecordCount(), 0);
  EXPECT_EQ(TableNames(), std::vector<std::string>{"ITEMS"});
}

// No AdvFieldDefs are given here. CreateTable builds them from the plain FieldDefs and IndexDefs,
// which is why the three columns can be counted in AdvFieldDefs after the call.
TEST_F(TableStructureTest, CreateTableFromTheDatasetDefinitions) {
  auto made = NewTable("Made");
  made->FieldDefs().Add("ID", platform::ftInteger, 0, true);
  made->FieldDefs().Add("Key", platform::ftGuid);
  made->FieldDefs().Add("Label", platform::ftString, 10);
  made->IndexDefs().Add("ByLabel", "Label", platform::ixCaseInsensitive);
  made->CreateTable();
  ASSERT_EQ(made->AdvFieldDefs().Count(), 3);
  // Key was added without a size; its derived definition carries 38.
  EXPECT_EQ(made->AdvFieldDefs()[1].Size, 38);
  made->Open();
  made->Append();
  made->FieldByName("Label")->SetAsString("x");
  EXPECT_ANY_THROW(made->Post());  // ID is NOT NULL
  made->Cancel();
  // ByLabel is already in the list from the Add above. Update reads the list again from the table,
  // so that finding the name says something about the file.
  made->IndexDefs().Update();
  EXPECT_NE(made->IndexDefs().Find("ByLabel"), nullptr);
}

// Index columns keep an indexed length only when they are text or bytes.
TEST_F(TableStructureTest, IndexLengthsAreNormalised) {
  auto made = NewTable("Made");
  TVSXAdvFieldDef& id = made->AdvFieldDefs().AddFieldDef();
  id.Name = "ID";
  id.DataType = atInteger;
  TVSXAdvFieldDef& label = made->AdvFieldDefs().AddFieldDef();
  label.Name = "Label";
  label.DataType = atString;
  label.Size = 40;
  TVSXAdvIndexDef& index = made->AdvIndexDefs().AddIndexDef();
  index.Name = "ByIDLabel";
  index.Fields = "ID;Label";
  index.MaxIndexedSizes = "8;30";
  made->CreateTable();
  // The lengths stand in the order of Fields. The 8 asked for the INTEGER column ID gives way to
  // 20, while the 30 for the STRING(40) column Label stays as given.
  EXPECT_EQ(made->AdvIndexDefs()[0].MaxIndexedSizes, "20;30");
}

// One refused definition: set fills it in, code is the native error expected, and message is a
// part of the text that the error must contain.
struct BadField {
  const char* what;
  std::function<void(TVSXAdvFieldDef&)> set;
  int code;
  const char* message;
};

TEST_F(TableStructureTest, BadFieldDefinitionsAreRefusedBeforeAnythingIsMade) {
  const std::vector<BadField> cases = {
      {"no name", [](TVSXAdvFieldDef& d) { d.DataType = atInteger; }, 30499,
       "Missing field name. FieldNo=1, table 'Made'"},
      {"string of size 0", [](TVSXAdvFieldDef& d) { d.Name = "S", d.DataType = atString; }, 30453,
       "Cannot create table 'Made' with field: S STRING(0)"},
      {"bytes of negative size", [](TVSXAdvFieldDef& d) { d.Name = "B", d.DataType = atBytes, d.Size = -1; }, 30453,
       "Cannot create table 'Made' with field: B BYTES(-1)"},
      {"compressed memo without a level",
       [](TVSXAdvFieldDef& d) {
         // With an algorithm chosen the level counts, and 0 lies just below the allowed 1..9; the
         // next case takes 10, just above it.
         d.Name = "M", d.DataType = atMemo, d.BLOBCompressionAlgorithm = 1, d.BLOBCompressionMode = 0;
       },
       20257, "Invalid BlobCompressionMode (must be in 1..9 range) for blob field 'M'. Cannot create table 'Made'"},
      {"compressed blob with level 10",
       [](TVSXAdvFieldDef& d) {
         d.Name = "G", d.DataType = atBlob, d.BLOBCompressionAlgorithm = 2, d.BLOBCompressionMode = 10;
       },
       20257, "Invalid BlobCompressionMode (must be in 1..9 range) for blob field 'G'. Cannot create table 'Made'"},
  };
  // Every case starts from a new component with a valid ID column, so the refusal must come from
  // the second definition. Its index counts from 0, hence FieldNo=1 in the first message.
  // TableExists then shows that the check ran before the file was touched.
  for (const BadField& bad : cases) {
    SCOPED_TRACE(bad.what);
    auto made = NewTable("Made");
    TVSXAdvFieldDef& id = made->AdvFieldDefs().AddFieldDef();
    id.Name = "ID";
    id.DataType = atInteger;
    bad.set(made->AdvFieldDefs().AddFieldDef());
    const EngineFailure failure = FailureOf([&] { made->CreateTable(); });
    EXPECT_EQ(failure.code, bad.code);
    EXPECT_NE(failure.message.find(bad.message), std::string::npos) << failure.message;
    EXPECT_FALSE(db->TableExists("Made"));
  }
  // A BLOB without compression needs no level.
  auto made = NewTable("Made");
  TVSXAdvFieldDef& blob = made->AdvFieldDefs().AddFieldDef();
  blob.Name = "G";
  blob.DataType = atBlob;
  EXPECT_NO_THROW(made->CreateTable());
}

// CreateTable rewrites the definitions it is given, and the test reads them back: N loses its size
// of 99, since an INTEGER has none, its default "7" becomes an integer value, and empty texts
// become NULL instead of standing as a limit or default.
TEST_F(TableStructureTest, PreparedDefinitionsDropEmptyValuesAndConvertTheRest) {
  auto made = NewTable("Made");
  TVSXAdvFieldDef& n = made->AdvFieldDefs().AddFieldDef();
  n.Name = "N";
  n.DataType = atInteger;
  n.Size = 99;
  n.DefaultValue.SetAsString("7");
  n.MaxValue.SetAsString("");
  TVSXAdvFieldDef& s = made->AdvFieldDefs().AddFieldDef();
  s.Name = "S";
  s.DataType = atString;
  s.Size = 10;
  s.DefaultValue.SetAsString("");
  made->CreateTable();
  EXPECT_EQ(made->AdvFieldDefs()[0].Size, 0);
  EXPECT_EQ(made->AdvFieldDefs()[0].DefaultValue.DataType(), btInteger);
  EXPECT_TRUE(made->AdvFieldDefs()[0].MaxValue.IsNull());
  EXPECT_TRUE(made->AdvFieldDefs()[1].DefaultValue.IsNull());
  made->Open();
  made->Append();
  // The row is posted without setting a field, so the 7 read below can come only from the
  // converted default.
  made->Post();
  EXPECT_EQ(made->FieldByName("N")->GetAsInteger(), 7);
}

// One operation with its name as the error text quotes it and the native code it must raise; the
// codes differ from operation to operation.
struct Refusal {
  const char* operation;
  int code;
  std::function<void(TVSXTable&)> run;
};

TEST_F(TableStructureTest, EveryStructureChangeIsRefusedInsideATransaction) {
  const std::vector<Refusal> cases = {
      {"CreateTable", 20182, [](TVSXTable& t) { t.CreateTable(); }},
      {"DeleteTable", 20183, [](TVSXTable& t) { t.DeleteTable(); }},
      {"RenameTable", 20181, [](TVSXTable& t) { t.RenameTable("Other"); }},
      {"RenameField", 20179, [](TVSXTable& t) { t.RenameField("Name", "Title"); }},
      {"AddIndex", 20175, [](TVSXTable& t) { t.AddIndex("ByName", "Name", 0); }},
      {"DeleteIndex", 20177, [](TVSXTable& t) { t.DeleteIndex("PK"); }},
      {"RestructureTable", 20180, [](TVSXTable& t) { t.RestructureTable(); }},
  };
  for (const Refusal& refusal : cases) {
    SCOPED_TRACE(refusal.operation);
    auto items = Items();
    // Opening and closing before the transaction loads the restructure definitions and leaves the
    // table closed, so that the transaction is what the operation is refused for.
    items->Open();
    items->Close();
    db->StartTransaction();
    const EngineFailure failure = FailureOf([&] { refusal.run(*items); });
    // FailureOf catches the exception, so the rollback is reached after a refusal too. It has to
    // come before the checks below, and the next case can then start its own transaction.
    db->Rollback();
    EXPECT_EQ(failure.code, refusal.code);
    // Searching backwards from position 0 can match only at the start of the text, so a result of
    // 0 means that the message begins with this sentence.
    EXPECT_EQ(failure.message.rfind(std::string("Cannot perform '") + refusal.operation +
                                        "' operation on a database in transaction",
                                    0),
              0u)
        << failure.message;
    EXPECT_EQ(items->TableName(), "Items");
    EXPECT_EQ(TableNames(), std::vector<std::string>{"ITEMS"});
    EXPECT_EQ(Rows(*items), Original());
  }
}

TEST_F(TableStructureTest, EmptyingInsideATransactionIsAllowed) {
  auto items = Items();
  db->StartTransaction();
  EXPECT_NO_THROW(items->EmptyTable());
  db->Commit(false);
  // The rows are read after the commit, which shows that the emptying was kept and not just
  // visible inside the transaction.
  EXPECT_EQ(Rows(*items), Rowset{});
}

TEST_F(TableStructureTest, RenameEmptyAndDeleteTheTable) {
  auto items = Items();
  // RenameTable also changes the component's TableName, so the same object goes on to read, empty
  // and delete the table under its new name.
  items->RenameTable("Things");
  EXPECT_EQ(items->TableName(), "Things");
  EXPECT_EQ(TableNames(), std::vector<std::string>{"THINGS"});
  EXPECT_EQ(Rows(*items), Original());
  items->EmptyTable();
  EXPECT_EQ(Rows(*items), Rowset{});
  items->Open();
  items->DeleteTable();  // closes the table first
  EXPECT_FALSE(items->Active());
  EXPECT_TRUE(TableNames().empty());
  // The table is gone by now, so deleting it a second time fails with its own code instead of
  // passing silently.
  EXPECT_EQ(FailureOf([&] { items->DeleteTable(); }).code, 20132);
}

TEST_F(TableStructureTest, OperationsThatNeedAClosedTableRefuseAnOpenOne) {
  auto items = Items();
  items->Open();
  // Adding or deleting an index and DeleteTable are not in this list: other tests here run them on
  // an open table.
  for (const auto& run : std::vector<std::function<void()>>{
           [&] { items->CreateTable(); }, [&] { items->RenameTable("X"); }, [&] { items->EmptyTable(); },
           [&] { items->RenameField("Name", "Title"); }, [&] { items->RestructureTable(); }}) {
    EXPECT_FALSE(DatabaseErrorOf(run).empty());
  }
  EXPECT_EQ(Rows(*items), Original());
}

TEST_F(TableStructureTest, RenameFieldKeepsTheValuesAndRestoresExclusive) {
  auto items = Items();
  items->RenameField("Name", "Title");
  // Exclusive was off before the call and must be off again after it, or the next Open would ask
  // for the table alone.
  EXPECT_FALSE(items->Exclusive());
  EXPECT_FALSE(items->Active());
  items->Open();
  ASSERT_NE(items->FindField("Title"), nullptr);
  items->Close();
  EXPECT_EQ(Rows(*items), Original());
  // The local cursor renames through the table data, with its codes.
  EXPECT_EQ(FailureOf([&] { items->RenameField("Nope", "X"); }).code, 30343);
  // Note is already a column of the table, so the new name collides; the line above fails earlier,
  // on an old name that does not exist.
  EXPECT_EQ(FailureOf([&] { items->RenameField("Title", "Note"); }).code, 30344);
  // The failed renames must leave the component closed as well, like the successful one.
  EXPECT_FALSE(items->Active());
}

TEST_F(TableStructureTest, IndexesAreAddedAndDeletedOnAnOpenOrClosedTable) {
  auto items = Items();
  items->AddIndex("ByName", "Name", platform::ixDescending);
  items->IndexDefs().Update();
  ASSERT_NE(items->IndexDefs().Find("ByName"), nullptr);
  items->Open();
  items->SetIndexName("ByName");
  std::vector<std::string> names;
  for (items->First(); !items->Eof(); items->Next()) names.push_back(items->FieldByName("Name")->GetAsString());
  // In descending order the NULL name comes last, and GetAsString gives it as an empty text. Rows
  // writes "NULL" for the same value.
  EXPECT_EQ(names, (std::vector<std::string>{"two", "one", ""}));
  // The table goes back to no chosen index, while it stays open for the next index to be added.
  items->SetIndexName("");
  items->AddIndex("ByNote", "Name;ID", 0);
  items->IndexDefs().Update();
  EXPECT_NE(items->IndexDefs().Find("ByNote"), nullptr);
  items->DeleteIndex("ByNote");
  items->IndexDefs().Update();
  // Update has read the list anew, and IndexOf answers -1 for a name that is not in it.
  EXPECT_EQ(items->IndexDefs().IndexOf("ByNote"), -1);
  EXPECT_TRUE(items->Active());
  items->Close();
  items->DeleteIndex("ByName");
  items->IndexDefs().Update();
  EXPECT_EQ(items->IndexDefs().IndexOf("ByName"), -1);

  // The four refusals have separate codes: no index name, no columns, a name already in use, and a
  // name to delete that is not there.
  EXPECT_EQ(FailureOf([&] { items->AddIndex("", "Name", 0); }).code, 20046);
  EXPECT_EQ(FailureOf([&] { items->AddIndex("X", "", 0); }).code, 20047);
  EXPECT_EQ(FailureOf([&] { items->AddIndex("PK", "Name", 0); }).code, 20022);
  EXPECT_EQ(FailureOf([&] { items->DeleteIndex("Nope"); }).code, 20021);
}

TEST_F(TableStructureTest, RepairTableOpensTheTableOnceInRepairMode) {
  auto items = Items();
  EXPECT_NO_THROW(items->RepairTable());
  // The mode must be switched off again after the repair, or later openings of this component
  // would run in it too. A sound table comes out with its rows unchanged.
  EXPECT_FALSE(items->RepairMode);
  EXPECT_EQ(Rows(*items), Original());
}

}  // namespace
}  // namespace vsx::componenttest
