// Columns converted between the dataset's, the advanced and the engine's
// definitions: every advanced type through every route, the engine route
// through the stored form of the definitions as a table keeps them.
#include "engine/sql/components/field_def_conversions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/storage/base/memory_stream.h"
#include "engine/storage/base/sql_types.h"
#include "tests/support/engine_error_util.h"

namespace vsx {
namespace {

using platform::TFieldType;
using testutil::RaisedBy;

// Sends column definitions along each conversion route and checks what survives, what falls back
// to a construction value and what is refused. A parameterised suite runs a table of types through
// the routes; separate tests cover bad input, key constraints made from indexes, columns shown
// under aliases, and names. Required, minimum and maximum travel in the engine's form as NOT NULL
// and CHECK constraints, so the routes that keep them need a constraint list beside the fields.
// Such constraints find their column by object ID, which therefore has to be set on both sides
// before reading back.
struct TypeCase {
  std::uint8_t type;
  std::int32_t size;               // declared size of the column
  TFieldType fieldType;            // the dataset's field type for it
  // Differs from type where several advanced types share one field type: atByte becomes ftWord,
  // and ftWord comes back as atWord.
  std::uint8_t typeFromFieldType;  // the advanced type that field type gives back
  // Equals size except for atGuid, which is declared with 38 but reported as 0.
  std::int32_t sizeInDataSet;      // the size the dataset's form reports from the engine
};

// googletest finds this function through the argument's namespace and prints the type's name in
// failure messages instead of the raw bytes of the struct.
void PrintTo(const TypeCase& c, std::ostream* os) {
  *os << AdvancedTypeName(c.type);
}

// Written out by hand from the SQL type table, so a change of the table or of
// a conversion shows here.
const TypeCase kTypes[] = {
    {atChar, 40, platform::ftFixedChar, atChar, 40},
    {atString, 40, platform::ftString, atString, 40},
    {atWideChar, 40, platform::ftWideString, atWideChar, 40},
    {atWideString, 40, platform::ftWideString, atWideChar, 40},
    {atShortint, 0, platform::ftSmallint, atSmallint, 0},
    {atSmallint, 0, platform::ftSmallint, atSmallint, 0},
    {atInteger, 0, platform::ftInteger, atInteger, 0},
    {atLargeint, 0, platform::ftLargeint, atLargeint, 0},
    {atByte, 0, platform::ftWord, atWord, 0},
    {atWord, 0, platform::ftWord, atWord, 0},
    {atCardinal, 0, platform::ftLargeint, atLargeint, 0},
    {atAutoinc, 0, platform::ftAutoInc, atAutoinc, 0},
    {atAutoincShortint, 0, platform::ftAutoInc, atAutoinc, 0},
    {atAutoincSmallint, 0, platform::ftAutoInc, atAutoinc, 0},
    {atAutoincInteger, 0, platform::ftAutoInc, atAutoinc, 0},
    {atAutoincLargeint, 0, platform::ftLargeint, atLargeint, 0},
    {atAutoincByte, 0, platform::ftAutoInc, atAutoinc, 0},
    {atAutoincWord, 0, platform::ftAutoInc, atAutoinc, 0},
    {atAutoincCardinal, 0, platform::ftAutoInc, atAutoinc, 0},
    {atSingle, 0, platform::ftFloat, atFloat, 0},
    {atFloat, 0, platform::ftFloat, atFloat, 0},
    {atExtended, 0, platform::ftFloat, atFloat, 0},
    {atLogical, 0, platform::ftBoolean, atLogical, 0},
    {atCurrency, 0, platform::ftCurrency, atCurrency, 0},
    {atDate, 0, platform::ftDate, atDate, 0},
    {atTime, 0, platform::ftTime, atTime, 0},
    {atDateTime, 0, platform::ftDateTime, atDateTime, 0},
    {atTimeStamp, 0, platform::ftTimeStamp, atTimeStamp, 0},
    {atBytes, 40, platform::ftBytes, atBytes, 40},
    {atVarBytes, 40, platform::ftVarBytes, atVarBytes, 40},
    {atBlob, 0, platform::ftBlob, atBlob, 0},
    {atGraphic, 0, platform::ftGraphic, atGraphic, 0},
    {atMemo, 0, platform::ftMemo, atMemo, 0},
    {atFormattedMemo, 0, platform::ftFmtMemo, atFormattedMemo, 0},
    {atWideMemo, 0, platform::ftBlob, atBlob, 0},
    {atGuid, 38, platform::ftGuid, atGuid, 0},
};

// What a table does to definitions it is created with: the database hands
// out field ids, the constraint manager resolves the fields constraints
// name, and the lists go through their stored form.
void StoreAndLoad(TVSXFieldDefs& fields, TVSXConstraintDefs& constraints) {
  // Starting at 100 keeps IDs apart from list positions, so a conversion that mixed up the two
  // would fail.
  for (std::int32_t i = 0; i < fields.GetCount(); ++i) fields.GetFieldDef(i).SetObjectID(100 + i);
  for (std::int32_t i = 0; i < constraints.GetCount(); ++i) {
    TVSXConstraintDef& constraint = constraints.GetConstraintDef(i);
    // The conversion fills in only the column's name that a constraint refers to. Its ID can be
    // copied only now, after the loop above has given the fields theirs; a name without a field is
    // passed over.
    if (const TVSXFieldDef* field = fields.FindByName(constraint.ObjectRef().Name))
      constraint.ObjectRef().ID = field->ObjectID();
  }
  TVSXMemoryStream stream;
  fields.SaveToStream(stream);
  constraints.SaveToStream(stream);
  stream.Seek(0, platform::TStream::kFromBeginning);
  // Both lists share one stream, so they are loaded in the order they were saved. Ending exactly
  // at the stream's size shows that neither load stopped short of what was written.
  fields.LoadFromStream(stream);
  constraints.LoadFromStream(stream);
  EXPECT_EQ(stream.Position(), stream.Size());
}

// An ID column, then the column under test with every setting away from its
// construction value.
void FillColumns(TVSXAdvFieldDefs& defs, const TypeCase& c) {
  // This column gets no settings of its own, so a setting that spills over from its neighbour
  // shows up here.
  TVSXAdvFieldDef& id = defs.AddFieldDef();
  id.Name = "ID";
  id.DataType = atInteger;
  TVSXAdvFieldDef& def = defs.AddFieldDef();
  def.Name = "Value";
  def.DataType = c.type;
  def.Size = c.size;
  def.Required = true;
  def.DefaultValue.SetAsString("7");
  def.MinValue.SetAsInteger(-3);
  // Needs more than 32 bits, so a limit narrowed on the way would no longer compare equal.
  def.MaxValue.SetAsLargeint(1234567890123);
  def.AutoincIncrement = 5;
  def.AutoincInitialValue = 10;
  def.AutoincMinValue = -100;
  def.AutoincMaxValue = 1000;
  def.AutoincCycled = true;
  // Other types keep the construction values of these three settings. The tests therefore compare
  // them with the original definition and not with fixed numbers.
  if (IsBLOBAdvancedType(c.type)) {
    def.BLOBCompressionAlgorithm = 2;
    def.BLOBCompressionMode = 5;
    def.BLOBBlockSize = 4096;
  }
}

void ExpectSameValue(const TVSXVariant& actual, const TVSXVariant& expected, const char* what) {
  SCOPED_TRACE(what);
  EXPECT_EQ(actual.IsNull(), expected.IsNull());
  // Comparing the text alone would not do: the integer 7 and the string "7" read the same as
  // strings.
  EXPECT_EQ(actual.DataType(), expected.DataType());
  if (!expected.IsNull()) {
    EXPECT_EQ(actual.GetAsString(), expected.GetAsString());
    EXPECT_NE(actual.Data(), expected.Data()) << "a copy, not shared";
  }
}

class EveryType : public ::testing::TestWithParam<TypeCase> {};

TEST_P(EveryType, AdvancedDefinitionsSurviveTheEngineFormAndItsStoredForm) {
  const TypeCase& c = GetParam();
  TVSXAdvFieldDefs defs;
  FillColumns(defs, c);
  TVSXFieldDefs fields;
  TVSXIndexDefs noIndexes;
  TVSXConstraintDefs constraints;
  AdvFieldDefsToEngineDefs(defs, fields, noIndexes, false, constraints);
  ASSERT_EQ(fields.GetCount(), 2);
  EXPECT_EQ(fields.GetFieldDef(1).AdvancedType(), c.type);
  EXPECT_EQ(fields.GetFieldDef(1).BaseType(), AdvancedTypeToBaseType(c.type));
  // Required gives the NOT NULL constraint, and minimum and maximum together give a single CHECK.
  // Both belong to the second column, as ID asks for neither, and the empty index list adds no
  // keys.
  ASSERT_EQ(constraints.GetCount(), 2);
  EXPECT_EQ(constraints.GetConstraintDef(0).ConstraintType(), ctNotNull);
  EXPECT_EQ(constraints.GetConstraintDef(1).ConstraintType(), ctCheck);
  EXPECT_EQ(constraints.GetConstraintDef(0).ObjectRef().Name, "Value");

  StoreAndLoad(fields, constraints);
  TVSXAdvFieldDefs back;
  // The field list is passed twice, as the columns shown and as the table's own columns, because
  // here they are the same. The test with aliases further down passes two different lists.
  EngineDefsToAdvFieldDefs(fields, fields, constraints, back);

  ASSERT_EQ(back.Count(), 2);
  EXPECT_EQ(back[0].FieldNo, 0);
  EXPECT_FALSE(back[0].Required);
  EXPECT_TRUE(back[0].MinValue.IsNull());
  const TVSXAdvFieldDef& want = defs[1];
  const TVSXAdvFieldDef& got = back[1];
  EXPECT_EQ(got.Name, "Value");
  EXPECT_EQ(got.FieldNo, 1);
  EXPECT_EQ(got.DataType, c.type);
  EXPECT_EQ(got.Size, c.type == atGuid ? 0 : c.size) << "a GUID's size is the table component's to set";
  EXPECT_TRUE(got.Required);
  ExpectSameValue(got.DefaultValue, want.DefaultValue, "default");
  ExpectSameValue(got.MinValue, want.MinValue, "minimum");
  ExpectSameValue(got.MaxValue, want.MaxValue, "maximum");
  EXPECT_EQ(got.AutoincIncrement, 5);
  EXPECT_EQ(got.AutoincInitialValue, 10);
  EXPECT_EQ(got.AutoincMinValue, -100);
  EXPECT_EQ(got.AutoincMaxValue, 1000);
  EXPECT_TRUE(got.AutoincCycled);
  EXPECT_EQ(got.BLOBCompressionAlgorithm, want.BLOBCompressionAlgorithm);
  EXPECT_EQ(got.BLOBCompressionMode, want.BLOBCompressionMode);
  EXPECT_EQ(got.BLOBBlockSize, want.BLOBBlockSize);
}

TEST_P(EveryType, TheDataSetFormKeepsNameTypeSizeAndRequired) {
  const TypeCase& c = GetParam();
  TVSXAdvFieldDefs defs;
  FillColumns(defs, c);
  platform::TFieldDefs fieldDefs(nullptr);
  AdvFieldDefsToFieldDefs(defs, fieldDefs);
  ASSERT_EQ(fieldDefs.Count(), 2);
  const platform::TFieldDef& field = *fieldDefs[1];
  EXPECT_EQ(field.Name, "Value");
  EXPECT_EQ(field.DataType, c.fieldType);
  // The declared size passes through unchanged on this route, even the 38 of a GUID that the
  // engine route reports as 0.
  EXPECT_EQ(field.Size, c.size);
  EXPECT_TRUE(field.Required());
  EXPECT_FALSE(fieldDefs[0]->Required());

  TVSXAdvFieldDefs back;
  FieldDefsToAdvFieldDefs(fieldDefs, back);
  ASSERT_EQ(back.Count(), 2);
  EXPECT_EQ(back[1].Name, "Value");
  EXPECT_EQ(back[1].DataType, c.typeFromFieldType);
  EXPECT_EQ(back[1].Size, c.size);
  EXPECT_TRUE(back[1].Required);
  EXPECT_EQ(back[1].FieldNo, -1) << "everything else at its construction value";
  EXPECT_TRUE(back[1].DefaultValue.IsNull());
  EXPECT_TRUE(back[1].MinValue.IsNull());
  // FillColumns had set 5, and 4096 as the block size of BLOB columns. The dataset's form has no
  // place for either, so the way back yields the values of a new definition.
  EXPECT_EQ(back[1].AutoincIncrement, 1);
  EXPECT_EQ(back[1].BLOBBlockSize, 102400);
}

TEST_P(EveryType, TheEngineFormReadsBackIntoTheDataSetForm) {
  const TypeCase& c = GetParam();
  platform::TFieldDefs fieldDefs(nullptr);
  fieldDefs.Add("ID", platform::ftInteger, 0, true);
  fieldDefs.Add("Value", c.fieldType, c.size, true);
  TVSXFieldDefs fields;
  FieldDefsToEngineFieldDefs(fieldDefs, fields);
  ASSERT_EQ(fields.GetCount(), 2);
  // This route starts from the field type, so the original advanced type may already be lost:
  // atWideString enters as ftWideString and arrives as atWideChar.
  EXPECT_EQ(fields.GetFieldDef(1).AdvancedType(), c.typeFromFieldType);
  EXPECT_EQ(fields.GetFieldDef(1).Size(), c.size);

  // Required lives in the engine as NOT NULL constraints.
  TVSXConstraintDefs constraints;
  for (std::int32_t i = 0; i < 2; ++i) {
    // The conversion above delivers fields only, so the constraints that stand for Required are
    // added by hand. IDs 7 and 8 tie them to their columns.
    fields.GetFieldDef(i).SetObjectID(7 + i);
    constraints.AddNotNull().ObjectRef() = TVSXObjectRef{fields.GetFieldDef(i).Name(), 7 + i};
  }
  platform::TFieldDefs back(nullptr);
  EngineDefsToFieldDefs(fields, constraints, back);
  ASSERT_EQ(back.Count(), 2);
  EXPECT_EQ(back[1]->Name, "Value");
  EXPECT_EQ(back[1]->DataType, c.fieldType);
  EXPECT_EQ(back[1]->Size, c.sizeInDataSet);
  // The dataset's field type decides this. The atAutoincLargeint row enters as ftLargeint, becomes
  // a plain atLargeint and so stays required.
  EXPECT_EQ(back[1]->Required(), c.fieldType != platform::ftAutoInc) << "the engine fills an autoinc column";
  EXPECT_TRUE(back[0]->Required());
}

// googletest accepts only letters, digits and underscores in these names and wants them unique, so
// the name of each type in the table has to meet that.
INSTANTIATE_TEST_SUITE_P(AdvancedTypes, EveryType, ::testing::ValuesIn(kTypes),
                         [](const auto& info) { return AdvancedTypeName(info.param.type); });

TEST(FieldDefConversions, EveryAdvancedTypeIsInTheTable) {
  ASSERT_EQ(std::size(kTypes), 36u);
  // Row i has to hold type i + 1, which rules out gaps, duplicates and rows out of order.
  for (std::size_t i = 0; i < std::size(kTypes); ++i) EXPECT_EQ(kTypes[i].type, i + 1);
}

TEST(FieldDefConversions, AFieldTypeWithoutAnAdvancedTypeIsRefused) {
  platform::TFieldDefs fieldDefs(nullptr);
  fieldDefs.Add("C", platform::ftCursor);
  TVSXFieldDefs fields;
  TVSXAdvFieldDefs defs;
  const auto toEngine = RaisedBy([&] { FieldDefsToEngineFieldDefs(fieldDefs, fields); });
  EXPECT_EQ(toEngine.code, 30289);
  EXPECT_EQ(toEngine.message, "Unknown DataType: '22' - Native error: 30289");
  EXPECT_EQ(RaisedBy([&] { FieldDefsToAdvFieldDefs(fieldDefs, defs); }).code, 30289);
  // The refusal must leave both target lists without a half-converted column.
  EXPECT_EQ(fields.GetCount(), 0);
  EXPECT_EQ(defs.Count(), 0);
}

TEST(FieldDefConversions, AnAdvancedTypeWithoutABaseTypeOrABadSizeIsRefused) {
  TVSXFieldDefs fields;
  TVSXIndexDefs indexes;
  TVSXConstraintDefs constraints;
  TVSXAdvFieldDefs defs;
  defs.AddFieldDef().Name = "X";  // DataType 0
  auto raised = RaisedBy([&] { AdvFieldDefsToEngineDefs(defs, fields, indexes, false, constraints); });
  EXPECT_EQ(raised.code, 30007);
  EXPECT_EQ(raised.message, "Unsupported data type 'Unknown' - Native error: 30007");

  // With a valid type in place the size becomes the reason for the refusal, and the message shows
  // it in brackets after the type.
  defs[0].DataType = atString;
  defs[0].Size = -1;
  raised = RaisedBy([&] { AdvFieldDefsToEngineDefs(defs, fields, indexes, false, constraints); });
  EXPECT_EQ(raised.code, 30007);
  EXPECT_EQ(raised.message, "Unsupported data type 'STRING(-1)' - Native error: 30007");

  platform::TFieldDefs fieldDefs(nullptr);
  // The route from the dataset's form refuses a negative size with the same code.
  fieldDefs.Add("S", platform::ftString, -5);
  EXPECT_EQ(RaisedBy([&] { FieldDefsToEngineFieldDefs(fieldDefs, fields); }).code, 30007);
}

TEST(FieldDefConversions, AnAdvancedTypeWithoutAFieldTypeIsUnknownToTheDataSet) {
  TVSXAdvFieldDefs defs;
  TVSXAdvFieldDef& def = defs.AddFieldDef();
  def.Name = "X";
  // Lies past the last of the 36 types. Towards the dataset this is no error: the column is still
  // listed, only as ftUnknown, whereas the engine route above raises for a type it cannot map.
  def.DataType = 99;
  platform::TFieldDefs fieldDefs(nullptr);
  AdvFieldDefsToFieldDefs(defs, fieldDefs);
  ASSERT_EQ(fieldDefs.Count(), 1);
  EXPECT_EQ(fieldDefs[0]->DataType, platform::ftUnknown);
}

TEST(FieldDefConversions, BLOBBlockSizeAndCompressionGetUsableValues) {
  TVSXAdvFieldDefs defs;
  // Zero and negative sizes fall back to 102400, the value a new definition has, while a small
  // positive size such as 512 is kept as it is.
  for (const std::int32_t blockSize : {0, -5, 512}) {
    TVSXAdvFieldDef& def = defs.AddFieldDef();
    def.Name = "B" + std::to_string(defs.Count());
    def.DataType = atBlob;
    def.BLOBBlockSize = blockSize;
  }
  TVSXFieldDefs fields;
  TVSXIndexDefs indexes;
  TVSXConstraintDefs constraints;
  AdvFieldDefsToEngineDefs(defs, fields, indexes, false, constraints);
  EXPECT_EQ(fields.GetFieldDef(0).BLOBBlockSize(), 102400);
  EXPECT_EQ(fields.GetFieldDef(1).BLOBBlockSize(), 102400);
  EXPECT_EQ(fields.GetFieldDef(2).BLOBBlockSize(), 512);

  // Back from the engine only the algorithms it knows stay.
  const std::uint8_t algorithms[] = {0, 1, 2, 3, 4, 255};
  // 3 is the highest algorithm kept; 4 and 255 turn into 0 without an error.
  const std::uint8_t expected[] = {0, 1, 2, 3, 0, 0};
  for (std::size_t i = 0; i < std::size(algorithms); ++i) {
    fields.GetFieldDef(0).SetBLOBCompressionAlgorithm(algorithms[i]);
    TVSXAdvFieldDefs back;
    EngineDefsToAdvFieldDefs(fields, fields, constraints, back);
    EXPECT_EQ(back[0].BLOBCompressionAlgorithm, expected[i]) << int(algorithms[i]);
  }
}

TEST(FieldDefConversions, IndexesAddTheirKeyConstraintsEvenWithoutColumnConstraints) {
  TVSXAdvFieldDefs defs;
  for (const char* name : {"ID", "A", "B"}) {
    TVSXAdvFieldDef& def = defs.AddFieldDef();
    def.Name = name;
    def.DataType = atInteger;
    def.Required = true;
    // Each of the three columns now calls for two constraints, a NOT NULL and a CHECK, which the
    // first conversion has to leave out and the second has to add.
    def.MinValue.SetAsInteger(0);
  }
  TVSXIndexDefs indexes;
  TVSXIndexDef& primary = indexes.AddCreated();
  primary.SetName("PK");
  primary.SetPrimary(true);
  primary.SetColumnCount(1);
  primary.GetColumn(0).FieldName = "ID";
  TVSXIndexDef& unique = indexes.AddCreated();
  unique.SetName("U");
  unique.SetUnique(true);
  unique.SetColumnCount(2);
  unique.GetColumn(0).FieldName = "A";
  unique.GetColumn(1).FieldName = "B";
  // Neither primary nor unique, so it must not add a constraint.
  indexes.AddCreated().SetName("Plain");

  TVSXFieldDefs fields;
  TVSXConstraintDefs constraints;
  AdvFieldDefsToEngineDefs(defs, fields, indexes, /*skipConstraints=*/true, constraints);
  ASSERT_EQ(constraints.GetCount(), 2);
  EXPECT_EQ(constraints.GetConstraintDef(0).ConstraintType(), ctPrimaryKey);
  EXPECT_EQ(constraints.GetConstraintDef(0).Name(), "C_PK$ID");
  EXPECT_EQ(constraints.GetConstraintDef(1).ConstraintType(), ctUnique);
  // The name is made of the constraint's kind and its columns in index order, not of the index
  // name: the index is called "U", yet the constraint says "Unique".
  EXPECT_EQ(constraints.GetConstraintDef(1).Name(), "C_Unique$A$B");

  AdvFieldDefsToEngineDefs(defs, fields, indexes, /*skipConstraints=*/false, constraints);
  // Three columns with two constraints each and two keys make 8. Keeping the two from the first
  // call would give 10.
  EXPECT_EQ(constraints.GetCount(), 3 * 2 + 2) << "the target list is cleared first";
  EXPECT_EQ(fields.GetCount(), 3);
}

TEST(FieldDefConversions, AConstraintOnAFieldTheTableLacksIsRefused) {
  TVSXFieldDefs fields;
  TVSXFieldDef& field = fields.AddCreated();
  field.SetName("A");
  field.SetDataType(atInteger, 0);
  field.SetObjectID(5);
  TVSXAdvFieldDefs back;

  TVSXConstraintDefs notNull;
  // The name "A" exists but its field has ID 5, so the refusal shows that the lookup goes by ID
  // alone. NOT NULL and CHECK constraints report a missing field with different codes, 30032 here
  // and 30031 below.
  notNull.AddNotNull().ObjectRef() = TVSXObjectRef{"A", 6};
  auto raised = RaisedBy([&] { EngineDefsToAdvFieldDefs(fields, fields, notNull, back); });
  EXPECT_EQ(raised.code, 30032);
  EXPECT_EQ(raised.message, "Field #6 not found - Native error: 30032");

  TVSXConstraintDefs check;
  check.AddCheck().ObjectRef() = TVSXObjectRef{"A", 9};
  raised = RaisedBy([&] { EngineDefsToAdvFieldDefs(fields, fields, check, back); });
  EXPECT_EQ(raised.code, 30031);
  EXPECT_EQ(raised.message, "Field #9 not found - Native error: 30031");

  // Key constraints are not column constraints: whatever they name passes.
  TVSXConstraintDefs keys;
  keys.AddPrimaryKey().Columns().push_back(TVSXObjectRef{"Gone", 77});
  EngineDefsToAdvFieldDefs(fields, fields, keys, back);
  EXPECT_FALSE(back[0].Required);
}

// A constraint kind the engine does not have (a damaged or future list).
class TVSXOddConstraint : public TVSXConstraintDef {
 public:
  TVSXOddConstraint() : TVSXConstraintDef(1) {}
};

TEST(FieldDefConversions, AnUnknownConstraintKindIsRefused) {
  TVSXFieldDefs fields;
  TVSXConstraintDefs constraints;
  constraints.Add(std::make_unique<TVSXOddConstraint>());
  TVSXAdvFieldDefs back;
  // The table has no fields, so a column lookup would have raised a "not found" code. Getting
  // 30039 shows that the kind is judged first.
  const auto raised = RaisedBy([&] { EngineDefsToAdvFieldDefs(fields, fields, constraints, back); });
  EXPECT_EQ(raised.code, 30039);
  EXPECT_EQ(raised.message, "Not implemented yet - Native error: 30039");
}

// A cursor's field list may show a table column twice, under two aliases,
// and leave others out.
TEST(FieldDefConversions, ColumnConstraintsReachEveryShownCopyOfTheirColumn) {
  TVSXFieldDefs table;
  for (const char* name : {"A", "B"}) {
    TVSXFieldDef& field = table.AddCreated();
    field.SetName(name);
    field.SetDataType(atInteger, 0);
    field.SetObjectID(name[0] == 'A' ? 11 : 12);
  }
  TVSXFieldDefs shown;
  for (const char* alias : {"B1", "B2"}) {
    auto copy = std::make_unique<TVSXFieldDef>();
    // The copy keeps the object ID of column B. Only the name changes afterwards, so B1 and B2
    // both still lead to ID 12.
    copy->Assign(table.GetFieldDef(1));
    copy->SetName(alias);
    shown.Add(std::move(copy));
  }
  TVSXConstraintDefs constraints;
  // Column A exists in the table but is not shown, so its constraint has to be accepted without
  // effect. The separate table list makes this possible: it tells a hidden column from a missing
  // one, which would raise.
  constraints.AddNotNull().ObjectRef() = TVSXObjectRef{"A", 11};
  TVSXConstraintDefCheck& check = constraints.AddCheck();
  check.ObjectRef() = TVSXObjectRef{"B", 12};
  check.MaxValue().SetAsInteger(9);

  TVSXAdvFieldDefs back;
  EngineDefsToAdvFieldDefs(shown, table, constraints, back);
  ASSERT_EQ(back.Count(), 2);
  for (std::int32_t i = 0; i < 2; ++i) {
    EXPECT_FALSE(back[i].Required) << "A is not shown";
    EXPECT_TRUE(back[i].MinValue.IsNull());
    EXPECT_EQ(back[i].MaxValue.GetAsInteger(), 9);
  }

  platform::TFieldDefs fieldDefs(nullptr);
  constraints.AddNotNull().ObjectRef() = TVSXObjectRef{"B", 12};
  // This route gets no table list, so the constraint on the hidden A is simply passed over. The
  // names B1 and B2 do not match "B", which leaves the ID as the only link to both copies.
  EngineDefsToFieldDefs(shown, constraints, fieldDefs);
  EXPECT_TRUE(fieldDefs[0]->Required());
  EXPECT_TRUE(fieldDefs[1]->Required());
}

TEST(FieldDefConversions, EngineNamesAreCutTo255Characters) {
  platform::TFieldDefs fieldDefs(nullptr);
  fieldDefs.Add(std::string(300, 'n'), platform::ftInteger);
  TVSXFieldDefs fields;
  FieldDefsToEngineFieldDefs(fieldDefs, fields);
  // The cut happens without an error, so names that differ only after the 255th character end up
  // the same in the engine.
  EXPECT_EQ(fields.GetFieldDef(0).Name(), std::string(255, 'n'));
}

TEST(FieldDefConversions, FieldDefExistsComparesUpperCasedNames) {
  platform::TFieldDefs fieldDefs(nullptr);
  fieldDefs.Add("LockRequest", platform::ftString, 20);
  fieldDefs.Add("Caf\xE9", platform::ftString, 20);  // Windows-1252 e acute
  EXPECT_TRUE(FieldDefExists(fieldDefs, "LOCKREQUEST"));
  EXPECT_TRUE(FieldDefExists(fieldDefs, "lockrequest"));
  // Upper-casing has to follow the Windows-1252 table, where \xE9 becomes \xC9; an ASCII-only
  // conversion would leave the accented letter as it is and miss the match. Accents still count,
  // so "CAFE" is a different name.
  EXPECT_TRUE(FieldDefExists(fieldDefs, "CAF\xC9"));
  EXPECT_FALSE(FieldDefExists(fieldDefs, "CAFE"));
  // Only whole names match, not the beginning of one.
  EXPECT_FALSE(FieldDefExists(fieldDefs, "Lock"));
}

}  // namespace
}  // namespace vsx
