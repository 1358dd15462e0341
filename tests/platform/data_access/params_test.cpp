#include "platform/data_access/params.h"

#include <gtest/gtest.h>

#include "platform/data_access/database_error.h"
#include "platform/data_access/field.h"
#include "tests/support/in_memory_data_set.h"

namespace platform {
namespace {

std::vector<std::string> NamesOf(const TParams& params) {
  std::vector<std::string> names;
  for (int i = 0; i < params.Count(); ++i) names.push_back(params[i]->Name);
  return names;
}

TEST(ParamsTest, ParseSqlFindsTheParametersOutsideQuotes) {
  const struct {
    const char* sql;
    const char* parsed;
    std::vector<std::string> names;
  } cases[] = {
      {"SELECT * FROM TAttachment WHERE (ItemType = :AItemType) AND (ID_Item = :AItemID)",
       "SELECT * FROM TAttachment WHERE (ItemType = ?) AND (ID_Item = ?)", {"AItemType", "AItemID"}},
      {"UPDATE T SET A = :X, B = :Y WHERE C = :X", "UPDATE T SET A = ?, B = ? WHERE C = ?", {"X", "Y"}},
      {"SELECT ':NotAParam', \"also:not\" FROM T WHERE A=:P", "SELECT ':NotAParam', \"also:not\" FROM T WHERE A=?", {"P"}},
      {"SELECT '12:30' FROM T", "SELECT '12:30' FROM T", {}},
      {"SELECT a::b FROM T", "SELECT a:b FROM T", {}},
      {"WHERE Name = :\"Last Name\";", "WHERE Name = ?;", {"Last Name"}},
      {"WHERE A = :P\r\nAND B = :Q", "WHERE A = ?\r\nAND B = ?", {"P", "Q"}},
      {"SELECT 1 WHERE A = :", "SELECT 1 WHERE A = :", {}},
  };
  for (const auto& c : cases) {
    TParams params;
    params.CreateParam(ftInteger, "Old", ptInput);
    EXPECT_EQ(params.ParseSQL(c.sql, true), c.parsed) << c.sql;
    EXPECT_EQ(NamesOf(params), c.names) << c.sql;
  }
  TParams kept;
  kept.CreateParam(ftInteger, "Old", ptInput);
  kept.ParseSQL("SELECT :New", false);
  EXPECT_EQ(NamesOf(kept), (std::vector<std::string>{"Old"}));
}

TEST(ParamsTest, TypedSettersSetTypeValueAndBound) {
  TParams params;
  params.ParseSQL("SELECT * FROM T WHERE A = :A AND B = :B AND C = :C", true);
  TParam* a = params.ParamByName("a");
  EXPECT_FALSE(a->Bound);
  EXPECT_TRUE(a->IsNull());
  a->SetAsInteger(7);
  EXPECT_EQ(a->DataType, ftInteger);
  EXPECT_TRUE(a->Bound);
  EXPECT_EQ(a->GetAsInteger(), 7);
  EXPECT_EQ(a->GetAsString(), "7");
  params.ParamByName("B")->SetAsDateTime(45366.5);
  EXPECT_EQ(params.ParamByName("B")->DataType, ftDateTime);
  params.ParamByName("C")->SetAsBlob(std::string("\0\1", 2));
  EXPECT_EQ(params.ParamByName("C")->DataType, ftBlob);
  EXPECT_EQ(params.ParamByName("C")->GetAsString().size(), 2u);
  a->Clear();
  EXPECT_TRUE(a->IsNull());
  EXPECT_EQ(a->DataType, ftInteger);  // a cleared parameter keeps its type
  TParam* untyped = params.CreateParam(ftUnknown, "D", ptInput);
  untyped->SetValue(VarFromWideString(u"x"));
  EXPECT_EQ(untyped->DataType, ftWideString);
  try {
    params.ParamByName("Missing");
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Parameter 'Missing' not found");
  }
  EXPECT_EQ(params.FindParam("Missing"), nullptr);
}

TEST(ParamsTest, AssignValuesCarriesSameNamedValuesOver) {
  TParams old;
  old.CreateParam(ftInteger, "X", ptInput)->SetAsInteger(1);
  old.CreateParam(ftString, "Gone", ptInput)->SetAsString("g");
  TParams fresh;
  fresh.ParseSQL("SELECT :x, :Y", true);
  fresh.AssignValues(old);
  EXPECT_EQ(fresh.ParamByName("X")->GetAsInteger(), 1);
  EXPECT_TRUE(fresh.ParamByName("Y")->IsNull());
  const TPlatformVariant both = fresh.ParamValues("X;Y");
  ASSERT_EQ(both.Elements.size(), 2u);
  fresh.SetParamValues("X;Y", VarArrayOf({VarFromInteger(3), VarFromString("y")}));
  EXPECT_EQ(fresh.ParamByName("Y")->GetAsString(), "y");
  TParams copy;
  copy.Assign(fresh);
  EXPECT_TRUE(copy.IsEqual(fresh));
  copy.ParamByName("X")->SetAsInteger(4);
  EXPECT_FALSE(copy.IsEqual(fresh));
}

TEST(ParamsTest, AssignFieldTakesTheFieldsTypeValueAndName) {
  testutil::TInMemoryDataSet data;
  data.FieldDefs().Add("ID", ftAutoInc);
  data.FieldDefs().Add("Name", ftWideString, 10);
  data.Open();
  data.AppendRecord({VarNull(), VarFromString("Ann")});
  TParams params;
  TParam* param = params.AddParam();
  param->AssignField(*data.FieldByName("ID"));
  EXPECT_EQ(param->Name, "ID");
  EXPECT_EQ(param->DataType, ftInteger);  // an autoinc value is an integer
  EXPECT_EQ(param->GetAsInteger(), 1);
  param->AssignField(*data.FieldByName("Name"));
  EXPECT_EQ(param->DataType, ftWideString);
  EXPECT_EQ(param->GetAsWideString(), u"Ann");
}

}  // namespace
}  // namespace platform
