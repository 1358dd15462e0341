#include "engine/storage/base/sql_types.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "engine/storage/base/engine_error.h"

namespace vsx {
namespace {

using namespace platform;

TEST(SqlTypesTest, TableRowsKeepTheirOrder) {
  ASSERT_EQ(SQLTypeTable.size(), 62u);
  const struct {
    int row;
    const char* name;
    int advanced, base;
    TFieldType field;
  } rows[] = {{1, "CHAR", 1, 1, ftFixedChar},    {12, "SHORTINT", 5, 5, ftSmallint},
              {25, "AUTOINC", 12, 7, ftAutoInc}, {29, "AUTOINCLARGEINT", 16, 8, ftLargeint},
              {33, "FLOAT", 21, 13, ftFloat},    {34, "FLOAT", 21, 13, ftBCD},
              {37, "EXTENDED", 22, 14, ftFloat}, {47, "TIMESTAMP", 28, 17, ftTimeStamp},
              {55, "BLOB", 31, 18, ftOraClob},   {60, "WIDEMEMO", 35, 20, ftBlob},
              {61, "WIDECLOB", 35, 20, ftMemo},  {62, "GUID", 36, 1, ftGuid}};
  for (const auto& r : rows) {
    const TSQLFieldType& t = SQLTypeTable[r.row - 1];
    EXPECT_STREQ(t.Name, r.name) << r.row;
    EXPECT_EQ(t.AdvancedType, r.advanced) << r.row;
    EXPECT_EQ(t.BaseType, r.base) << r.row;
    EXPECT_EQ(t.FieldType, r.field) << r.row;
  }
}

TEST(SqlTypesTest, LookupsTakeTheFirstMatchingRow) {
  EXPECT_EQ(AdvancedTypeToBaseType(atAutoinc), 7);
  EXPECT_EQ(AdvancedTypeToBaseType(atGuid), 1);
  EXPECT_EQ(AdvancedTypeToBaseType(0), 0);
  EXPECT_EQ(AdvancedTypeToBaseType(37), 0);
  EXPECT_EQ(BaseTypeToAdvancedType(btInteger), atInteger);
  EXPECT_EQ(BaseTypeToAdvancedType(btChar), atChar);
  EXPECT_EQ(BaseTypeToAdvancedType(0), 0);
  const struct {
    TFieldType field;
    int advanced;
  } fields[] = {{ftBCD, 21},     {ftFloat, 21}, {ftWideString, 3}, {ftLargeint, 8},
                {ftSmallint, 6}, {ftWord, 10},  {ftBlob, 31},      {ftMemo, 33},
                {ftAutoInc, 12}, {ftGuid, 36},  {ftFixedChar, 1},  {ftTimeStamp, 28}};
  for (const auto& f : fields) EXPECT_EQ(FieldTypeToAdvancedType(f.field), f.advanced) << int(f.field);
  EXPECT_EQ(AdvancedTypeToFieldType(atWideMemo), ftBlob);
  EXPECT_EQ(AdvancedTypeToFieldType(atFloat), ftFloat);
  EXPECT_EQ(AdvancedTypeToFieldType(0), ftUnknown);
  EXPECT_EQ(AdvancedTypeName(atAutoinc), "AUTOINC");
  EXPECT_EQ(AdvancedTypeName(99), "Unknown");
  const struct {
    int base;
    const char* name;
  } names[] = {{1, "CHAR"},      {2, "WIDECHAR"}, {3, "STRING"},    {5, "SHORTINT"},
               {9, "BYTE"},      {12, "SINGLE"},  {13, "FLOAT"},    {18, "BLOB"},
               {20, "WIDEMEMO"}, {21, "LOGICAL"}, {24, "VARBYTES"}, {0, "Unknown"}};
  for (const auto& n : names) EXPECT_EQ(BaseTypeName(n.base), n.name) << n.base;
  ASSERT_NE(FindSQLType("varchar2"), nullptr);
  EXPECT_EQ(FindSQLType("varchar2")->AdvancedType, atString);
  EXPECT_EQ(FindSQLType("Float")->FieldType, ftFloat);
  EXPECT_EQ(FindSQLType("VARCHAR3"), nullptr);
}

TEST(SqlTypesTest, UnknownFieldTypeNamesItsOrdinal) {
  try {
    FieldTypeToAdvancedType(ftCursor);
    FAIL() << "no exception";
  } catch (const EVSXException& e) {
    EXPECT_EQ(e.NativeError(), 30289);
    EXPECT_NE(std::string(e.what()).find("Unknown DataType: '22'"), std::string::npos) << e.what();
  }
}

TEST(SqlTypesTest, DataSizes) {
  const struct {
    int base, length, size;
  } cases[] = {{1, 10, 11}, {2, 10, 22}, {3, 0, 1},  {4, 10, 22}, {5, 0, 1},    {6, 0, 2},
               {7, 0, 4},   {8, 0, 8},   {9, 0, 1},  {10, 0, 2},  {11, 0, 4},   {12, 0, 4},
               {13, 0, 8},  {14, 0, 10}, {15, 0, 4}, {16, 0, 4},  {17, 0, 8},   {18, 0, 10},
               {19, 0, 10}, {20, 0, 10}, {21, 0, 2}, {22, 0, 8},  {23, 16, 17}, {24, 5, 6}};
  for (const auto& c : cases) EXPECT_EQ(GetBaseTypeDataSize(c.base, c.length), c.size) << c.base;
  for (int bad : {0, 25, 255}) {
    try {
      GetBaseTypeDataSize(static_cast<std::uint8_t>(bad), 5);
      FAIL() << bad;
    } catch (const EVSXException& e) {
      EXPECT_EQ(e.NativeError(), 30050);
      EXPECT_NE(std::string(e.what()).find("Unknown DataType: 'Unknown'"), std::string::npos);
    }
  }
}

TEST(SqlTypesTest, TypeClasses) {
  using Pred = std::function<bool(std::uint8_t)>;
  const struct {
    const char* name;
    Pred pred;
    std::set<int> trueFor;
  } cases[] = {
      {"IsBLOBBaseType", IsBLOBBaseType, {18, 19, 20}},
      {"IsBLOBAdvancedType", IsBLOBAdvancedType, {31, 32, 33, 34, 35}},
      {"IsStringBaseType", IsStringBaseType, {1, 2, 3, 4}},
      {"IsStringAdvancedType", IsStringAdvancedType, {1, 2, 3, 4, 36}},
      {"IsWideStringBaseType", IsWideStringBaseType, {2, 4}},
      {"IsWideStringAdvancedType", IsWideStringAdvancedType, {3, 4}},
      {"IsBytesAdvancedType", IsBytesAdvancedType, {29, 30}},
      {"IsAutoincAdvancedType", IsAutoincAdvancedType, {12, 13, 14, 15, 16, 17, 18, 19}},
      {"IsNumericBaseType", IsNumericBaseType, {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 22}},
      {"IsDateTimeBaseType", IsDateTimeBaseType, {15, 16, 17}},
      {"IsStringOrBytesAdvancedType", IsStringOrBytesAdvancedType, {1, 2, 3, 4, 29, 30}},
      {"IsConvertibleAdvancedType", IsConvertibleAdvancedType, {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                                                12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
                                                                23, 24, 25, 26, 27, 28, 33, 34, 35}},
  };
  for (const auto& c : cases)
    for (int t = 0; t < 256; ++t)
      EXPECT_EQ(c.pred(static_cast<std::uint8_t>(t)), c.trueFor.count(t) == 1) << c.name << " " << t;
}

}  // namespace
}  // namespace vsx
