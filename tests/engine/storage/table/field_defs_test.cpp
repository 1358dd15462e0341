/*
 * Checks field definitions from single fields to whole lists: the sizes and offsets derived from
 * types, copying and comparing, name lookup, and the stream form. AddField builds the lists for
 * most tests. The stream tests hold a hand-written byte image against the same three fields built
 * through setters, then load that image whole, cut short and damaged. Expected offsets and error
 * codes are written as plain numbers, so a change of layout or stream format shows up here.
 */
#include "engine/storage/table/field_defs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/storage/base/sql_types.h"
#include "engine/storage/table/definition_name_key.h"
#include "platform/collation.h"
#include "tests/support/engine_error_util.h"
#include "tests/engine/storage/table/definition_fixtures.h"

namespace vsx {
namespace {

using fixtures::Bytes;
using fixtures::FormBuilder;
using fixtures::Hex;
using testutil::RaisedBy;

// Returns a reference to the field inside the list, so a test can go on setting it. The offsets
// stay 0 until the list's CalcOffsets runs.
TVSXFieldDef& AddField(TVSXFieldDefs& defs, std::string_view name, std::uint8_t advancedType,
                       std::int32_t size = 0) {
  TVSXFieldDef& field = defs.AddCreated();
  field.SetName(name);
  field.SetDataType(advancedType, size);
  return field;
}

// One bitmap byte comes first, so A starts at 1; its 4 bytes put B at 5, and B's 10 characters
// plus terminator put C at 16. The BLOB takes 10 bytes in memory and 6 stored, hence records of 26
// and 22 bytes.
TEST(FieldDefsLayoutTest, IntegerVarcharBlobLayOutBehindAOneByteBitmap) {
  TVSXFieldDefs defs;
  AddField(defs, "A", atInteger);
  AddField(defs, "B", atString, 10);
  AddField(defs, "C", atBlob);
  defs.CalcOffsets();
  const std::vector<std::int32_t> memory{defs[0].MemoryOffset(), defs[1].MemoryOffset(), defs[2].MemoryOffset()};
  const std::vector<std::int32_t> stored{defs[0].StoredOffset(), defs[1].StoredOffset(), defs[2].StoredOffset()};
  EXPECT_EQ(memory, (std::vector<std::int32_t>{1, 5, 16}));
  // Both layouts agree here because the BLOB, the one field whose two sizes differ, comes last; a
  // field after it would start at different offsets.
  EXPECT_EQ(stored, memory);
  EXPECT_EQ(defs[1].MemoryDataSize(), 11);
  EXPECT_EQ(defs[2].StoredDataSize(), 6);
  EXPECT_EQ(defs[2].MemoryDataSize(), 10);
  EXPECT_EQ(defs.GetMemoryRecordSize(), 26);
  EXPECT_EQ(defs.GetStoredRecordSize(), 22);
}

// One bit per field, rounded up to whole bytes. Nine SMALLINT fields need 2 bitmap bytes and 2 * 9
// data bytes, 20 in all; a list without fields has size 0.
TEST(FieldDefsLayoutTest, BitmapTakesOneByteFor8FieldsAndTwoFor9) {
  struct Case {
    int fields;
    std::int32_t bitmap;
  };
  for (const Case c : {Case{0, 0}, Case{1, 1}, Case{8, 1}, Case{9, 2}, Case{16, 2}, Case{17, 3}}) {
    TVSXFieldDefs defs;
    for (int i = 0; i < c.fields; ++i) AddField(defs, "F" + std::to_string(i), atSmallint);
    defs.CalcOffsets();
    EXPECT_EQ(NullBitmapSize(c.fields), c.bitmap);
    EXPECT_EQ(defs.GetMemoryRecordSize(), c.fields == 0 ? 0 : c.bitmap + 2 * c.fields) << c.fields;
    if (c.fields > 0) {
      EXPECT_EQ(defs[0].MemoryOffset(), c.bitmap);
      EXPECT_EQ(defs[0].StoredOffset(), c.bitmap);
    }
  }
}

// Together the two longest wide strings exceed the limit. The failing CalcOffsets must not store
// part of a new layout: A keeps offset 1 from the first call and B still has its initial 0.
TEST(FieldDefsLayoutTest, ARecordBeyondOneMemoryBlockIsRefusedAndOffsetsStay) {
  TVSXFieldDefs defs;
  AddField(defs, "A", atString, 5);
  defs.CalcOffsets();
  AddField(defs, "B", atWideString, TVSXFieldDef::kMaxSize);
  AddField(defs, "C", atWideString, TVSXFieldDef::kMaxSize);
  EXPECT_EQ(RaisedBy([&] { defs.CalcOffsets(); }).code, 10160);
  EXPECT_EQ(defs[0].MemoryOffset(), 1);
  EXPECT_EQ(defs[1].MemoryOffset(), 0);
  EXPECT_EQ(RaisedBy([&] { defs.GetMemoryRecordSize(); }).code, 10160);
}

// One field goes through several types, so sizes left over from the previous type would show. A
// GUID of 38 characters takes 39 bytes with its terminator.
TEST(FieldDefTest, SetDataTypeDerivesBaseTypeAndSizes) {
  TVSXFieldDef field;
  field.SetDataType(atAutoinc, 0);
  EXPECT_EQ(field.BaseType(), btInteger);
  EXPECT_EQ(field.MemoryDataSize(), 4);
  field.SetDataType(atWideMemo, 0);
  EXPECT_EQ(field.BaseType(), btWideMemo);
  EXPECT_EQ(field.MemoryDataSize(), 10);
  EXPECT_EQ(field.StoredDataSize(), 6);
  field.SetDataType(atGuid, 38);
  EXPECT_EQ(field.BaseType(), btChar);
  EXPECT_EQ(field.MemoryDataSize(), 39);
}

TEST(FieldDefTest, SetDataTypeRefusesTypesWithoutABaseTypeAndSizesOutOfRange) {
  TVSXFieldDef field;
  field.SetDataType(atInteger, 0);
  // A refused type is not rolled back: the field keeps the unknown number as its advanced type and
  // has base type 0 instead of its former INTEGER.
  const auto unknown = RaisedBy([&] { field.SetDataType(37, 0); });
  EXPECT_EQ(unknown.code, 30007);
  EXPECT_EQ(unknown.message, "Unsupported data type 'Unknown' - Native error: 30007");
  EXPECT_EQ(field.AdvancedType(), 37);
  EXPECT_EQ(field.BaseType(), 0);

  const auto negative = RaisedBy([&] { field.SetDataType(atString, -1); });
  EXPECT_EQ(negative.code, 30007);
  EXPECT_EQ(negative.message, "Unsupported data type 'STRING(-1)' - Native error: 30007");
  EXPECT_EQ(RaisedBy([&] { field.SetDataType(atBytes, TVSXFieldDef::kMaxSize + 1); }).code, 30007);
  // The largest size is still accepted, while one more was refused just before. Wide strings take
  // two bytes per character, terminator included.
  field.SetDataType(atWideString, TVSXFieldDef::kMaxSize);
  EXPECT_EQ(field.MemoryDataSize(), (TVSXFieldDef::kMaxSize + 1) * 2);
}

// The golden bytes further down contain these autoinc defaults, so changing one of them also
// changes the stream form of a plain field. The maximum is the largest signed 64-bit value.
TEST(FieldDefTest, NewDefinitionHasTheDocumentedDefaults) {
  TVSXFieldDef field;
  EXPECT_EQ(field.ObjectID(), -1);
  EXPECT_EQ(field.FieldNo(), 0);
  EXPECT_TRUE(field.DefaultValue().IsNull());
  EXPECT_EQ(field.DefaultExpression(), nullptr);
  EXPECT_EQ(field.BLOBBlockSize(), 102400);
  EXPECT_EQ(field.AutoincIncrement(), 1);
  EXPECT_EQ(field.AutoincInitialValue(), 0);
  EXPECT_EQ(field.AutoincMinValue(), 0);
  EXPECT_EQ(field.AutoincMaxValue(), 9223372036854775807);
  EXPECT_FALSE(field.AutoincCycled());
}

// 255 is also the longest name that the one-byte length in front of a name in the stream can
// describe.
TEST(FieldDefTest, SetNameKeepsTheFirst255Characters) {
  TVSXFieldDef field;
  field.SetName(std::string(300, 'n'));
  EXPECT_EQ(field.Name(), std::string(255, 'n'));
}

// X stands in front so that Name has offset 5, one bitmap byte plus a 4-byte integer, and a copied
// offset can be told from an unset one.
TEST(FieldDefTest, AssignCopiesEverythingButFieldNoAndCopiesTheDefault) {
  TVSXFieldDefs defs;
  AddField(defs, "X", atInteger);
  TVSXFieldDef& source = AddField(defs, "Name", atString, 20);
  defs.CalcOffsets();
  source.SetObjectID(12);
  source.SetFieldNo(5);
  source.SetAutoincMaxValue(99);
  source.SetAutoincCycled(true);
  TVSXVariant value;
  value.SetAsString("abc");
  source.SetDefaultValue(value);

  TVSXFieldDef copy;
  copy.Assign(source);
  EXPECT_EQ(copy.Name(), "Name");
  EXPECT_EQ(copy.ObjectID(), 12);
  // The source has field number 5; the copy keeps its own initial 0.
  EXPECT_EQ(copy.FieldNo(), 0);
  EXPECT_EQ(copy.BaseType(), btString);
  EXPECT_EQ(copy.Size(), 20);
  EXPECT_EQ(copy.MemoryOffset(), 5);
  EXPECT_EQ(copy.StoredOffset(), 5);
  EXPECT_EQ(copy.AutoincMaxValue(), 99);
  EXPECT_TRUE(copy.AutoincCycled());
  EXPECT_EQ(copy.DefaultValue().GetAsString(), "abc");
  // Equal content at different addresses: the copy has its own storage for the default and does
  // not share the source's.
  EXPECT_NE(copy.DefaultValue().Data(), source.DefaultValue().Data());
}

// A reopened cursor keeps its copy of a field when HoldsSameAs says the
// table's field holds the same: a member it misses would show a stale
// definition. Each case changes one thing Assign copies.
TEST(FieldDefTest, HoldsSameAsSeesEveryMemberAssignCopies) {
  struct Case {
    const char* what;
    void (*change)(TVSXFieldDef&);
  };
  const Case cases[] = {
      {"name", [](TVSXFieldDef& f) { f.SetName("Other"); }},
      {"name's letter case", [](TVSXFieldDef& f) { f.SetName("NAME"); }},
      {"object id", [](TVSXFieldDef& f) { f.SetObjectID(13); }},
      {"type, same size", [](TVSXFieldDef& f) { f.SetDataType(atChar, 20); }},
      {"size", [](TVSXFieldDef& f) { f.SetDataType(atString, 21); }},
      {"offsets", [](TVSXFieldDef& f) { f.SetOffsets(f.StoredOffset() + 1, f.MemoryOffset()); }},
      {"memory offset", [](TVSXFieldDef& f) { f.SetOffsets(f.StoredOffset(), f.MemoryOffset() + 1); }},
      {"a default", [](TVSXFieldDef& f) {
         TVSXVariant value;
         value.SetAsString("abc");
         f.SetDefaultValue(value);
       }},
      {"compression algorithm", [](TVSXFieldDef& f) { f.SetBLOBCompressionAlgorithm(1); }},
      {"compression mode", [](TVSXFieldDef& f) { f.SetBLOBCompressionMode(3); }},
      {"block size", [](TVSXFieldDef& f) { f.SetBLOBBlockSize(512); }},
      {"increment", [](TVSXFieldDef& f) { f.SetAutoincIncrement(2); }},
      {"initial value", [](TVSXFieldDef& f) { f.SetAutoincInitialValue(7); }},
      {"minimum", [](TVSXFieldDef& f) { f.SetAutoincMinValue(-5); }},
      {"maximum", [](TVSXFieldDef& f) { f.SetAutoincMaxValue(99); }},
      {"cycled", [](TVSXFieldDef& f) { f.SetAutoincCycled(true); }},
  };
  // Each case starts from a fresh list, so one change cannot hide another. The comparison is
  // tested in both directions after the change, and once more after a new Assign.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TVSXFieldDefs defs;
    AddField(defs, "X", atInteger);
    TVSXFieldDef& table = AddField(defs, "Name", atString, 20);
    defs.CalcOffsets();
    table.SetObjectID(12);
    TVSXFieldDef copy;
    copy.Assign(table);
    // The field number differs from the table's on purpose: Assign does not copy it, and
    // HoldsSameAs must not compare it.
    copy.SetFieldNo(4);
    EXPECT_TRUE(copy.HoldsSameAs(table));
    c.change(table);
    EXPECT_FALSE(copy.HoldsSameAs(table));
    EXPECT_FALSE(table.HoldsSameAs(copy));
    copy.Assign(table);
    // Equal defaults are copied all the same: only NULL ones count as same.
    EXPECT_EQ(copy.HoldsSameAs(table), table.DefaultValue().IsNull());
  }
  // A member added to the definition needs a case here and a comparison
  // in HoldsSameAs.
  EXPECT_EQ(sizeof(TVSXFieldDef), 192u)
      << "TVSXFieldDef gained or lost a member: update HoldsSameAs and this test";
}

// A name must match in full, so the prefix "Custome" is not found. Failed lookups give -1 from the
// index methods and a null pointer from the find methods.
TEST(FieldDefsTest, NamesCompareIgnoringCase) {
  TVSXFieldDefs defs;
  AddField(defs, "Customer", atInteger).SetObjectID(4);
  AddField(defs, "Straße", atInteger).SetObjectID(9);
  EXPECT_EQ(defs.IndexOfName("CUSTOMER"), 0);
  EXPECT_EQ(defs.FindByName("customer"), &defs[0]);
  EXPECT_EQ(defs.IndexOfName("Custome"), -1);
  EXPECT_EQ(defs.IndexOfObjectID(9), 1);
  EXPECT_EQ(defs.FindByObjectID(3), nullptr);
}

// Lists find names by key first, so names the engine takes for the same must
// have the same key; and the engine's equality is the collation's, which the
// organiser's lists use.
TEST(FieldDefsTest, NameKeysAndNameEqualityAgreeWithTheCollationOnEveryPairOfBytes) {
  for (int x = 0; x < 256; ++x) {
    for (int y = 0; y < 256; ++y) {
      // The first letters differ in case, so even pairs with equal second bytes need case folding
      // to match. The brace form makes two-character strings, so byte 0 is part of the name and
      // does not end it.
      const std::string a{'N', static_cast<char>(x)}, b{'n', static_cast<char>(y)};
      const bool same = SameDefinitionName(a, b);
      ASSERT_EQ(same, platform::CollateA(a, b, true) == 0) << x << " vs " << y;
      // The keys are compared in one direction only: equal names must share a key, but different
      // names may share one too, since the key is just the first step of a lookup.
      if (same) {
        ASSERT_EQ(DefinitionNameKey(a), DefinitionNameKey(b)) << x << " vs " << y;
      }
    }
  }
  EXPECT_NE(DefinitionNameKey("ID"), DefinitionNameKey("ID_"));
}

// Building the source list raises nothing, although "Name" and "NAME" are the same name to the
// engine; Assign does the check as it copies. The first two fields stay in the target, and the
// message shows the second spelling.
TEST(FieldDefsTest, AssignRefusesADuplicateNameAndKeepsWhatCameBefore) {
  TVSXFieldDefs source;
  AddField(source, "Name", atInteger);
  AddField(source, "Other", atInteger);
  AddField(source, "NAME", atInteger);
  TVSXFieldDefs copy;
  const auto raised = RaisedBy([&] { copy.Assign(source); });
  EXPECT_EQ(raised.code, 10424);
  EXPECT_EQ(raised.message, "Duplicate field name NAME - Native error: 10424");
  EXPECT_EQ(copy.GetCount(), 2);
}

// The base list cannot know which kind of definition to create, so the call raises an error naming
// the method and class. The message is compared letter by letter, its wording included.
TEST(FieldDefsTest, TheBaseListHasNoKindToCreate) {
  TVSXMetaObjectDefs defs;
  const auto raised = RaisedBy([&] { defs.InternalAddCreated(); });
  EXPECT_EQ(raised.code, 30339);
  EXPECT_EQ(raised.message,
            "The method 'InternalAddCreated' not overrided in class 'TVSXMetaObjectDefs' - Native error: 30339");
}

// The order goes from ABC to BCA by the move, BDCA by the insert, DCA by the delete and DCE by the
// replacement. Index 3 is then one past the end and must throw, as must -1.
TEST(FieldDefsTest, MoveInsertDeleteAndReplaceKeepOwnership) {
  TVSXFieldDefs defs;
  for (const char* name : {"A", "B", "C"}) AddField(defs, name, atInteger);
  defs.Move(0, 2);
  EXPECT_EQ(defs[0].Name() + defs[1].Name() + defs[2].Name(), "BCA");
  auto inserted = std::make_unique<TVSXFieldDef>();
  inserted->SetName("D");
  defs.Insert(1, std::move(inserted));
  defs.Delete(0);
  auto replacement = std::make_unique<TVSXFieldDef>();
  replacement->SetName("E");
  defs.ReplaceItem(2, std::move(replacement));
  EXPECT_EQ(defs[0].Name() + defs[1].Name() + defs[2].Name(), "DCE");
  EXPECT_THROW(defs.Delete(3), std::out_of_range);
  EXPECT_THROW(defs.GetItem(-1), std::out_of_range);
}

// INTEGER "ID" (id 7) with default 5, VARCHAR(10) "Name" (id 8) without a
// default, BLOB "Pic" (id 9, BZIP level 9, blocks of 4096), all else default.
const Bytes kThreeFields = Hex(
    "03 00 00 00"                                // count
    "02 49 44  07 00 00 00"                      // "ID", id 7
    "07 07  00 00 00 00"                         // INTEGER, INTEGER, Size 0
    "01 00 00 00 00 00 00 00"                    // increment 1
    "00 00 00 00 00 00 00 00"                    // initial 0
    "00 00 00 00 00 00 00 00"                    // min 0
    "FF FF FF FF FF FF FF 7F"                    // max
    "00"                                         // not cycled
    "07 00 04 00 00 00 05 00 00 00"              // default INTEGER 5
    "04 4E 61 6D 65  08 00 00 00"                // "Name", id 8
    "03 02  0A 00 00 00"                         // STRING, VARCHAR, Size 10
    "01 00 00 00 00 00 00 00"
    "00 00 00 00 00 00 00 00"
    "00 00 00 00 00 00 00 00"
    "FF FF FF FF FF FF FF 7F"
    "00"
    "00 FF"                                      // no default (untyped NULL)
    "03 50 69 63  09 00 00 00"                   // "Pic", id 9
    "12 1F  00 00 00 00"                         // BLOB, BLOB, Size 0
    "02 09 00 10 00 00"                          // BZIP, level 9, block 4096
    "01 00 00 00 00 00 00 00"
    "00 00 00 00 00 00 00 00"
    "00 00 00 00 00 00 00 00"
    "FF FF FF FF FF FF FF 7F"
    "00"
    "00 FF");

// Builds through setters what kThreeFields spells out in bytes; the two must be changed together.
// CalcOffsets is not called, as the stream form contains no offsets.
TVSXFieldDefs ThreeFields() {
  TVSXFieldDefs defs;
  TVSXFieldDef& id = AddField(defs, "ID", atInteger);
  id.SetObjectID(7);
  TVSXVariant five;
  five.SetAsInteger(5);
  id.SetDefaultValue(five);
  AddField(defs, "Name", atString, 10).SetObjectID(8);
  TVSXFieldDef& pic = AddField(defs, "Pic", atBlob);
  pic.SetObjectID(9);
  pic.SetBLOBCompressionAlgorithm(2);
  pic.SetBLOBCompressionMode(9);
  pic.SetBLOBBlockSize(4096);
  return defs;
}

TEST(FieldDefsStreamTest, ThreeFieldsGiveTheGoldenBytes) {
  EXPECT_EQ(fixtures::SavedBytes(ThreeFields()), kThreeFields);
}

TEST(FieldDefsStreamTest, GoldenBytesLoadBackWithSizesRecomputed) {
  TVSXFieldDefs defs;
  // The return value is the number of bytes read, so this also shows that the load stops exactly
  // at the end of the form.
  EXPECT_EQ(fixtures::LoadBytes(defs, kThreeFields), static_cast<std::int64_t>(kThreeFields.size()));
  ASSERT_EQ(defs.GetCount(), 3);
  EXPECT_EQ(defs[0].Name(), "ID");
  EXPECT_EQ(defs[0].ObjectID(), 7);
  EXPECT_EQ(defs[0].DefaultValue().GetAsInteger(), 5);
  EXPECT_EQ(defs[1].MemoryDataSize(), 11);
  EXPECT_TRUE(defs[1].DefaultValue().IsNull());
  EXPECT_EQ(defs[2].BLOBCompressionAlgorithm(), 2);
  EXPECT_EQ(defs[2].BLOBCompressionMode(), 9);
  EXPECT_EQ(defs[2].BLOBBlockSize(), 4096);
  EXPECT_EQ(defs[2].StoredDataSize(), 6);
  EXPECT_EQ(defs[2].MemoryDataSize(), 10);
  // The stream holds no sizes in memory; they follow from type and Size on loading. The record is
  // 1 + 4 + 11 + 10 = 26 bytes, as for the same types in the layout test.
  defs.CalcOffsets();
  EXPECT_EQ(defs.GetMemoryRecordSize(), 26);
}

// A value of the base type's memory form, for defaults.
Bytes SampleValue(std::uint8_t baseType, std::int32_t size) {
  // Wide characters take two bytes each, so the letter and its terminator make four bytes.
  if (IsWideStringBaseType(baseType)) return Hex("41 00 00 00");  // "A"
  if (IsStringBaseType(baseType) || IsBLOBBaseType(baseType)) return Hex("41 00");
  if (baseType == btBytes || baseType == btVarBytes) return Bytes(static_cast<std::size_t>(size) + 1, std::byte{7});
  // For a fixed-size type all bytes but the first are 0, which makes an integer of that form the
  // value 3 in little-endian order.
  Bytes bytes(static_cast<std::size_t>(GetBaseTypeDataSize(baseType, 0)), std::byte{0});
  bytes[0] = std::byte{3};
  return bytes;
}

// A BLOB field's default is held as a plain string, so its type byte differs from the field's own
// base type.
std::uint8_t DefaultType(std::uint8_t baseType) {
  return IsBLOBBaseType(baseType) ? std::uint8_t{btString} : baseType;
}

// Every advanced type, once without and once with a default, and with its
// own autoinc and BLOB settings so each item is told apart.
TEST(FieldDefsStreamTest, EveryTypeWithAndWithoutADefaultRoundTripsByteExact) {
  // 36 types with two variants each give the 72 items. The expected form is put together by
  // FormBuilder beside the definitions and not by the code under test, so a mistake made alike in
  // saving and loading cannot pass.
  TVSXFieldDefs defs;
  FormBuilder expected;
  expected.I32(72);
  for (std::uint8_t type = 1; type <= 36; ++type) {
    const std::uint8_t base = AdvancedTypeToBaseType(type);
    // Types with a length use their own type number as size, so a size written for the wrong item
    // is noticed; the other types have size 0.
    const bool sized = IsStringBaseType(base) || base == btBytes || base == btVarBytes;
    const std::int32_t size = sized ? type : 0;
    for (int withDefault = 0; withDefault < 2; ++withDefault) {
      const std::string name = "F" + std::to_string(type) + (withDefault ? "d" : "");
      const std::int32_t id = type * 2 + withDefault;
      TVSXFieldDef& field = AddField(defs, name, type, size);
      field.SetObjectID(id);
      field.SetAutoincIncrement(type);
      field.SetAutoincInitialValue(-type);
      field.SetAutoincMinValue(type * 1000);
      // Shifting by 40 bits gives values beyond 32 bits, so a maximum stored or read as a 32-bit
      // number would fail.
      field.SetAutoincMaxValue(std::int64_t{type} << 40);
      field.SetAutoincCycled(withDefault == 1);
      field.SetBLOBCompressionAlgorithm(type % 4);
      field.SetBLOBCompressionMode(type % 10);
      field.SetBLOBBlockSize(type * 100);
      const Bytes sample = SampleValue(base, size);
      if (withDefault) {
        TVSXVariant value;
        value.SetData(sample.data(), static_cast<std::int32_t>(sample.size()), DefaultType(base), true);
        field.SetDefaultValue(value);
      }

      expected.Header(name, id).U8(base).U8(type).I32(size);
      // The BLOB settings are in the stream for BLOB types only, although the loop sets them on
      // all fields; the check for the default block size after loading depends on this.
      if (IsBLOBBaseType(base)) expected.U8(type % 4).U8(type % 10).I32(type * 100);
      expected.I64(type).I64(-type).I64(type * 1000).I64(std::int64_t{type} << 40).Bool(withDefault == 1);
      if (withDefault)
        expected.Value(DefaultType(base), sample);
      else
        expected.NullValue(0);
    }
  }
  ASSERT_EQ(fixtures::SavedBytes(defs), expected.bytes());

  TVSXFieldDefs loaded;
  fixtures::LoadBytes(loaded, expected.bytes());
  ASSERT_EQ(loaded.GetCount(), 72);
  for (std::int32_t i = 0; i < 72; ++i) {
    const TVSXFieldDef& a = defs[i];
    const TVSXFieldDef& b = loaded[i];
    SCOPED_TRACE(a.Name());
    EXPECT_EQ(b.Name(), a.Name());
    EXPECT_EQ(b.BaseType(), a.BaseType());
    EXPECT_EQ(b.AdvancedType(), a.AdvancedType());
    EXPECT_EQ(b.MemoryDataSize(), a.MemoryDataSize());
    EXPECT_EQ(b.StoredDataSize(), a.StoredDataSize());
    EXPECT_EQ(b.AutoincMaxValue(), a.AutoincMaxValue());
    EXPECT_EQ(b.AutoincCycled(), a.AutoincCycled());
    if (IsBLOBBaseType(a.BaseType())) {
      EXPECT_EQ(b.BLOBBlockSize(), a.BLOBBlockSize());
    } else {
      EXPECT_EQ(b.BLOBBlockSize(), TVSXFieldDef::kDefaultBlobBlockSize);  // not stored
    }
    EXPECT_EQ(b.DefaultValue().IsNull(), a.DefaultValue().IsNull());
    if (!a.DefaultValue().IsNull()) {
      const TVSXVariant& da = a.DefaultValue();
      const TVSXVariant& db = b.DefaultValue();
      EXPECT_EQ(db.DataType(), da.DataType());
      EXPECT_EQ(Bytes(db.Data(), db.Data() + db.Size()), Bytes(da.Data(), da.Data() + da.Size()));
    }
  }
  // Saving again covers what the loop above does not compare one by one, such as object IDs,
  // increments and minimum values.
  EXPECT_EQ(fixtures::SavedBytes(loaded), expected.bytes());
}

TEST(FieldDefsStreamTest, AFormCutAtEveryByteFailsWithAReadError) {
  // Field 1 takes 56 bytes and field 2 takes 50, so they end at 60 and 110. A cut at 59 may leave
  // no definition, at 60 one, at 110 two.
  const std::vector<std::size_t> ends{4, 4 + 56, 4 + 56 + 50};  // after the count, field 1, field 2
  for (std::size_t cut = 0; cut < kThreeFields.size(); ++cut) {
    TVSXFieldDefs defs;
    const auto raised =
        RaisedBy([&] { fixtures::LoadBytes(defs, Bytes(kThreeFields.begin(), kThreeFields.begin() + cut)); });
    ASSERT_NE(raised.code, 0) << "cut at " << cut;
    EXPECT_EQ(raised.message.rfind("Cannot read from stream", 0), 0u) << raised.message;
    // Only whole definitions stay (none when the count is already refused).
    std::int32_t whole = 0;
    for (std::size_t i = 1; i < ends.size(); ++i)
      if (cut >= ends[i]) ++whole;
    // An upper bound and not an exact count, because a short stream can be refused at the count,
    // before the first field is read.
    EXPECT_LE(defs.GetCount(), whole) << "cut at " << cut;
  }
}

TEST(FieldDefsStreamTest, ALoadThatFailsKeepsTheDefinitionsReadBeforeIt) {
  Bytes bytes = kThreeFields;
  // The third field starts at 110; 4 bytes of name and 4 of object ID come before its base type.
  bytes[110 + 8] = std::byte{0x30};  // the third field's base type
  TVSXFieldDefs defs;
  EXPECT_EQ(RaisedBy([&] { fixtures::LoadBytes(defs, bytes); }).code, 10187);
  ASSERT_EQ(defs.GetCount(), 2);
  EXPECT_EQ(defs[1].Name(), "Name");
}

TEST(FieldDefsStreamTest, DamagedItemsRaiseTheirReadCodes) {
  // The numbers are byte offsets into kThreeFields: field 1 starts at 4, field 2 at 60, field 3 at
  // 110. The base type at 11, for example, follows the 4 count bytes, 3 name bytes and 4 ID bytes,
  // and the default's length at 52 follows its type and null bytes.
  fixtures::ExpectDamageCodes<TVSXFieldDefs>(kThreeFields, {
      {"count beyond the bytes left", 0, Hex("00 00 01 00"), 10159},
      {"negative count", 0, Hex("FF FF FF FF"), 10159},
      {"base type 0", 11, Hex("00"), 10187},
      {"base type 25", 11, Hex("19"), 10187},
      {"advanced type of another base type", 12, Hex("08"), 10188},
      {"negative string size", 60 + 11, Hex("FF FF FF FF"), 10189},
      {"negative BLOB block size", 110 + 16, Hex("00 00 00 80"), 10194},
      {"default longer than the stream", 52, Hex("FF FF 00 00"), 10186},
  });
}

}  // namespace
}  // namespace vsx
