// Field and index definitions.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/collation.h"
#include "platform/data_access/database_error.h"
#include "platform/data_access/field.h"
#include "platform/data_access/field_classes.h"
#include "platform/data_access/index_defs.h"
#include "tests/support/in_memory_data_set.h"

namespace platform {
namespace {

// Positions count from 0 but FieldNo counts from 1, so LockRequest is defs[1] with FieldNo 2.
// Look-ups by name ignore case.
TEST(FieldDefsTest, DefinitionsNumberThemselvesAndRefuseDuplicates) {
  testutil::TInMemoryDataSet data;
  TFieldDefs& defs = data.FieldDefs();
  defs.Add("ID", ftAutoInc);
  defs.Add("LockRequest", ftWideString, 40, true);
  EXPECT_EQ(defs.Count(), 2);
  EXPECT_EQ(defs.Find("lockrequest")->FieldNo, 2);
  EXPECT_TRUE(defs[1]->Required());
  EXPECT_EQ(defs.IndexOf("Nope"), -1);
  // The clash is decided by name alone: "id" equals "ID" although the two types differ.
  EXPECT_THROW(defs.Add("id", ftInteger), EDatabaseError);
  EXPECT_THROW(defs.Add("", ftInteger), EDatabaseError);
  EXPECT_THROW(defs.Find("Nope"), EDatabaseError);
  TFieldDefs copy(nullptr);
  copy.Assign(defs);
  EXPECT_EQ(copy.Count(), 2);
  EXPECT_EQ(copy[1]->Size, 40);
  defs.Delete(0);
  EXPECT_EQ(defs.Count(), 1);
}

TEST(FieldDefsTest, CreateFieldMakesTheTypesClassWithTheDefinitionsSettings) {
  testutil::TInMemoryDataSet data;
  TFieldDef* def = data.FieldDefs().Add("Notes", ftFmtMemo);
  TFieldDef* name = data.FieldDefs().Add("Name", ftString, 50, true);
  // Or-ing adds the read-only bit without replacing other attributes. It has to happen before
  // CreateField, which passes the setting on to the field's ReadOnly.
  name->Attributes |= faReadonly;
  TField* notes = def->CreateField(&data);
  TField* nameField = name->CreateField(&data);
  EXPECT_EQ(notes->ClassName(), "TBlobField");
  EXPECT_EQ(notes->DataType(), ftFmtMemo);
  EXPECT_EQ(nameField->Size(), 50);
  EXPECT_TRUE(nameField->Required);
  EXPECT_TRUE(nameField->ReadOnly);
  EXPECT_EQ(data.FieldCount(), 2);
  EXPECT_EQ(data.FindField("NAME"), nameField);
  // ftCursor has no field class, and a refused CreateField must not leave a half-made field
  // behind: the count stays at 2.
  TFieldDef* cursor = data.FieldDefs().Add("Cursor", ftCursor);
  EXPECT_THROW(cursor->CreateField(&data), EDatabaseError);
  EXPECT_EQ(data.FieldCount(), 2);
  EXPECT_FALSE(HasFieldClass(ftBCD));
  EXPECT_TRUE(HasFieldClass(ftOraClob));
}

TEST(FieldDefsTest, AFieldWithoutADefinitionOrOfAnotherTypeIsRefusedOnOpen) {
  testutil::TInMemoryDataSet data;
  data.FieldDefs().Add("A", ftInteger);
  TField* wrong = CreateFieldOfType(ftString, &data);
  wrong->SetFieldName("A");
  wrong->SetDataSet(&data);
  // Caught by hand because the message counts too. With start position 0, rfind can match only at
  // the front, so this is a prefix test that leaves the rest of the text open.
  try {
    data.Open();
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Type mismatch for field 'A'", 0), 0u) << e.what();
  }
  EXPECT_FALSE(data.Active());
  // The failed Open left the data set closed, so it can be tried again, this time with a field
  // name that has no definition.
  wrong->SetFieldName("B");
  EXPECT_THROW(data.Open(), EDatabaseError);
  // Destroying the field takes it off the data set, so the next Open makes one from definition A
  // instead.
  delete wrong;
  data.Open();
  EXPECT_EQ(data.FieldCount(), 1);
}

TEST(FieldDefsTest, DestroyingAFieldOfAnOpenDatasetClosesItFirst) {
  testutil::TInMemoryDataSet data;
  data.FieldDefs().Add("A", ftInteger);
  data.FieldDefs().Add("B", ftInteger);
  TField* a = data.FieldDefs()[0]->CreateField(&data);
  data.FieldDefs()[1]->CreateField(&data);
  data.Open();
  data.AppendRecord({VarFromInteger(1), VarFromInteger(2)});
  delete a;
  EXPECT_FALSE(data.Active());
  // B is the one field left, and reopening makes none for definition A while a field already
  // exists. The record outlives the closing: B still reads 2.
  data.Open();
  EXPECT_EQ(data.FieldCount(), 1);
  EXPECT_EQ(data.FieldByName("B")->GetAsInteger(), 2);
}

// FindField starts after the field it found last: whatever the order of
// the look-ups and whatever changed in the list meanwhile, it answers what
// a search from the front answers (the first field whose name matches,
// ignoring case; null when none does).
TEST(FieldListTest, LookUpsByNameAgreeWithASearchFromTheFront) {
  testutil::TInMemoryDataSet data;
  for (const char* name : {"ID", "Name", "Note", "Begin", "Bgn", "Done", "Priority"})
    data.FieldDefs().Add(name, ftInteger)->CreateField(&data);
  const auto fromTheFront = [&](std::string_view name) -> TField* {
    for (TField* field : data.Fields())
      if (SameTextIgnoringCaseA(field->FieldName(), name)) return field;
    return nullptr;
  };
  // "Begi" and "Begins" are one letter shorter and longer than "Begin", so a comparison of mere
  // prefixes would show up here.
  const std::vector<std::string> asked = {
      "ID",   "Name", "Note",  "Begin",  "Bgn",   "Done", "Priority",  // in order
      "Priority", "Done", "Bgn", "Begin", "Note", "Name", "ID",       // backwards
      "done", "NOTE", "id",    "Missing", "", "",  "Name", "Name",     // case, none, twice
      "Priority", "ID", "Priority", "Begi", "Begins", "bgn"};
  const auto askAll = [&](const char* stage) {
    for (const std::string& name : asked) EXPECT_EQ(data.FindField(name), fromTheFront(name)) << stage << " " << name;
  };
  askAll("as made");
  // FieldByName has just found this very field, so a position remembered from that look-up refers
  // to the one that goes away.
  delete data.FieldByName("Note");  // leaves the list
  askAll("one gone");
  // Done vanishes as a name, and Note comes back further down the list, behind Bgn.
  data.FieldByName("Done")->SetFieldName("Note");
  askAll("renamed");
  for (int i = 0; i < 2; ++i) CreateFieldOfType(ftInteger, &data)->SetDataSet(&data);
  askAll("two unnamed fields added");  // "" finds the first of them, also asked twice
  while (data.FieldCount() > 2) delete data.Fields()[data.FieldCount() - 1];
  askAll("shrunk to two");
  EXPECT_THROW(data.FieldByName("Priority"), EDatabaseError);
}

TEST(IndexDefsTest, FindIndexForFieldsPrefersAnExactIndex) {
  TIndexDefs indexes(nullptr);
  indexes.Add("PrimaryKey", "ID", ixPrimary | ixUnique);
  // Added before ByTask although its fields also begin with ID_Task: a search content with the
  // first matching start would return this index for "id_task".
  indexes.Add("ByTaskAndCategory", "ID_Task;ID_Category", 0);
  indexes.Add("ByTask", "ID_Task", 0);
  indexes.Add("Description", "Description", ixCaseInsensitive);
  EXPECT_EQ(indexes.FindIndexForFields("id_task")->Name, "ByTask");
  EXPECT_EQ(indexes.FindIndexForFields("ID_Task; ID_Category")->Name, "ByTaskAndCategory");
  // The second argument asks for a case-insensitive index. ID has an index without
  // ixCaseInsensitive, so the answer is null, whereas FindIndexForFields throws when nothing fits.
  EXPECT_EQ(indexes.GetIndexForFields("Description", true)->Name, "Description");
  EXPECT_EQ(indexes.GetIndexForFields("ID", true), nullptr);
  try {
    indexes.FindIndexForFields("Name");
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "No index for fields 'Name'");
  }
  EXPECT_THROW(indexes.Add("bytask", "X", 0), EDatabaseError);
  EXPECT_EQ(indexes.Find("PRIMARYKEY")->Options, ixPrimary | ixUnique);
  TIndexDefs copy(nullptr);
  copy.Assign(indexes);
  EXPECT_EQ(copy.Count(), 4);
  EXPECT_EQ(copy[1]->Fields, "ID_Task;ID_Category");
}

}  // namespace
}  // namespace platform
