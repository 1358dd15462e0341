// Every field type through a record buffer: set and get in the field-data
// form, NULL, the typed value, and comparison, as one table of cases.
#include "engine/storage/table/record_field_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/sql/values/variant.h"
#include "engine/storage/base/sql_types.h"
#include "tests/engine/storage/table/definition_fixtures.h"
#include "engine/storage/table/field_defs.h"
#include "engine/storage/table/record_field_value.h"
#include "engine/storage/table/record_forms.h"
#include "platform/field_data_form.h"
#include "tests/support/engine_error_util.h"

namespace vsx {
namespace {

using fixtures::Bytes;
using fixtures::Hex;
using testutil::RaisedBy;

// One row of the case table: type and size define the field under test, and the byte strings are
// what goes in and what must be found. An empty high on a type that is not a BLOB means that
// comparing has to raise an error.
struct TypeCase {
  std::uint8_t type;
  std::int32_t size;
  Bytes low;     // a value in the field-data form
  Bytes high;    // a greater one (empty: the type has no order)
  Bytes memory;  // what low looks like in the record
};

// Fills a text up to the whole width of its field, terminator included: VARCHAR(10) takes 11 bytes
// and a wide text of 4 takes (4 + 1) * 2 = 10. The zero tail matters because the tests compare
// whole buffers.
Bytes Padded(Bytes bytes, std::size_t size) {
  bytes.resize(size, std::byte{0});
  return bytes;
}

// Field-data forms written from the form table of platform/field_data_form.h.
std::vector<TypeCase> Cases() {
  // Several pairs would order the other way if their bytes were misread. SHORTINT -1 is FF in the
  // record, which is above 05 when taken as unsigned, and the higher DATETIME has a later day but
  // a time of zero, so the day must be compared first.
  return {
      {atChar, 5, Padded(Hex("61 62"), 6), Padded(Hex("61 63"), 6), Padded(Hex("61 62"), 6)},
      {atString, 10, Padded(Hex("41 62 63"), 11), Padded(Hex("42"), 11), Padded(Hex("41 62 63"), 11)},
      {atWideChar, 3, Padded(Hex("61 00 62 00"), 8), Padded(Hex("7A 00"), 8), Padded(Hex("61 00 62 00"), 8)},
      {atWideString, 4, Padded(Hex("0C 01 61 00"), 10), Padded(Hex("0D 01 62 00"), 10), Padded(Hex("0C 01 61 00"), 10)},
      {atShortint, 0, Hex("FF FF"), Hex("05 00"), Hex("FF")},                     // -1 -> 1 byte
      {atSmallint, 0, Hex("D4 FE"), Hex("2C 01"), Hex("D4 FE")},                  // -300, 300
      {atInteger, 0, Hex("90 EE FE FF"), Hex("01 00 00 00"), Hex("90 EE FE FF")},  // -70000, 1
      {atLargeint, 0, Hex("00 F0 E7 EB 73 FB FF FF"), Hex("01 00 00 00 00 00 00 00"), Hex("00 F0 E7 EB 73 FB FF FF")},
      {atByte, 0, Hex("C8 00"), Hex("C9 00"), Hex("C8")},  // ftWord: 200 widened with zeros
      {atWord, 0, Hex("60 EA"), Hex("61 EA"), Hex("60 EA")},
      {atCardinal, 0, Hex("FE FF FF FF 00 00 00 00"), Hex("FF FF FF FF 00 00 00 00"), Hex("FE FF FF FF")},
      {atAutoinc, 0, Hex("7B 00 00 00"), Hex("7C 00 00 00"), Hex("7B 00 00 00")},
      {atAutoincShortint, 0, Hex("FB FF FF FF"), Hex("05 00 00 00"), Hex("FB")},  // -5 as ftAutoInc
      {atAutoincSmallint, 0, Hex("A8 FD FF FF"), Hex("00 00 00 00"), Hex("A8 FD")},
      {atAutoincInteger, 0, Hex("01 00 00 00"), Hex("02 00 00 00"), Hex("01 00 00 00")},
      {atAutoincLargeint, 0, Hex("01 00 00 00 00 00 00 80"), Hex("02 00 00 00 00 00 00 00"),
       Hex("01 00 00 00 00 00 00 80")},
      {atAutoincByte, 0, Hex("FA 00 00 00"), Hex("FB 00 00 00"), Hex("FA")},
      {atAutoincWord, 0, Hex("E8 FD 00 00"), Hex("E9 FD 00 00"), Hex("E8 FD")},
      {atAutoincCardinal, 0, Hex("01 00 00 00"), Hex("FF FF FF FF"), Hex("01 00 00 00")},  // bit pattern kept
      {atSingle, 0, Hex("00 00 00 00 00 00 F8 3F"), Hex("00 00 00 00 00 00 00 40"), Hex("00 00 C0 3F")},  // 1.5
      {atFloat, 0, Hex("00 00 00 00 00 00 02 C0"), Hex("00 00 00 00 00 00 00 00"), Hex("00 00 00 00 00 00 02 C0")},
      {atExtended, 0, Hex("00 00 00 00 00 00 09 40"), Hex("00 00 00 00 00 00 10 40"),
       Hex("00 00 00 00 00 00 00 C8 00 40")},  // 3.125 as x87 extended
      {atLogical, 0, Hex("00 00"), Hex("FF FF"), Hex("00 00")},
      {atCurrency, 0, Hex("AE 47 E1 7A 14 AE 28 40"), Hex("00 00 00 00 00 00 59 40"), Hex("AE 47 E1 7A 14 AE 28 40")},
      {atDate, 0, Hex("08 24 0B 00"), Hex("09 24 0B 00"), Hex("08 24 0B 00")},
      {atTime, 0, Hex("00 5C 93 02"), Hex("01 5C 93 02"), Hex("00 5C 93 02")},
      {atDateTime, 0, Hex("08 24 0B 00 00 5C 93 02"), Hex("09 24 0B 00 00 00 00 00"), Hex("08 24 0B 00 00 5C 93 02")},
      {atTimeStamp, 0, Hex("08 24 0B 00 00 5C 93 02"), Hex("08 24 0B 00 01 5C 93 02"), Hex("08 24 0B 00 00 5C 93 02")},
      {atBytes, 4, Hex("01 02 00 03 04"), Hex("01 03 00 00 00"), Hex("01 02 00 03 04")},
      {atVarBytes, 4, Hex("09 08 07 06 05"), {}, Hex("09 08 07 06 05")},
      {atBlob, 0, Hex("AA"), {}, {}},
      {atGraphic, 0, Hex("AA"), {}, {}},
      {atMemo, 0, Hex("AA"), {}, {}},
      {atFormattedMemo, 0, Hex("AA"), {}, {}},
      {atWideMemo, 0, Hex("AA"), {}, {}},
      {atGuid, 38, Padded(Hex("7B 41 7D"), 39), Padded(Hex("7B 42 7D"), 39), Padded(Hex("7B 41 7D"), 39)},
  };
}

// A table of one field of the case's type after a SMALLINT, so the value
// does not start at the bitmap's end by accident.
struct OneField {
  TVSXFieldDefs defs;
  // Two records of the same layout, so a value can be moved from one to the other and the two
  // compared.
  std::vector<std::byte> a, b;
  explicit OneField(const TypeCase& c) {
    TVSXFieldDef& first = defs.AddCreated();
    first.SetName("First");
    first.SetDataType(atSmallint, 0);
    TVSXFieldDef& field = defs.AddCreated();
    field.SetName("F");
    field.SetDataType(c.type, c.size);
    // Offsets and record sizes depend on all the fields, so this runs after the last field is
    // defined and before the buffers are sized from it.
    defs.CalcOffsets();
    a.assign(static_cast<std::size_t>(defs.GetMemoryRecordSize()), std::byte{0});
    b = a;
    a[0] = b[0] = std::byte{0x03};  // both fields NULL
  }
  const TVSXFieldDef& Field() const { return defs[1]; }
  // Cuts out the field's bytes as they stand in the record, without asking for the null flag, so
  // it also shows what a NULL field still holds.
  Bytes Value(const std::vector<std::byte>& record) const {
    const auto at = record.begin() + Field().MemoryOffset();
    return Bytes(at, at + Field().MemoryDataSize());
  }
};

// Width of the value in the field-data form, which can differ from its width in the record: a
// SHORTINT takes 2 bytes here and 1 there, a CARDINAL 8 and 4.
std::int32_t CursorSize(const TypeCase& c) {
  return platform::CursorDataSize(AdvancedTypeToFieldType(c.type), c.size);
}

// Runs each type through set, get, set to NULL and get again on field 1, with field 0 as a
// neighbour that must not change.
TEST(RecordFieldDataTest, EveryTypeSetsAndGetsInTheFieldDataForm) {
  for (const TypeCase& c : Cases()) {
    SCOPED_TRACE(AdvancedTypeName(c.type));
    OneField table(c);
    const bool blob = IsBLOBAdvancedType(c.type);
    SetRecordFieldData(1, table.defs, c.low.data(), table.a.data());
    EXPECT_EQ(IsFieldNull(1, table.a.data()), blob);  // a BLOB takes nothing from Source
    if (!blob) {
      EXPECT_EQ(table.Value(table.a), c.memory);
      // The buffer read back below is sized by CursorSize and compared with low as a whole, so low
      // must have exactly that length.
      ASSERT_EQ(static_cast<std::int32_t>(c.low.size()), CursorSize(c));
    }
    // Setting field 1 clears its own bit in the null bitmap; the bit of the SMALLINT before it
    // must stay set.
    EXPECT_TRUE(IsFieldNull(0, table.a.data()));

    // A BLOB is still NULL at this point, since the set took nothing. Clearing the flag by hand
    // gets the read past the NULL check; for the other types it changes nothing.
    SetFieldNull(1, table.a.data(), false);
    // The 0x5A filler shows which bytes a read leaves alone. The minimum of one byte gives a BLOB
    // something to leave alone whatever its width is.
    Bytes out(static_cast<std::size_t>(std::max(CursorSize(c), 1)), std::byte{0x5A});
    EXPECT_TRUE(GetRecordFieldData(1, table.defs, out.data(), table.a.data()));
    EXPECT_EQ(out, blob ? Bytes(out.size(), std::byte{0x5A}) : c.low);  // nothing copied for a BLOB

    // A null source pointer is how a caller sets a field to NULL. Reading it then returns false
    // and leaves the destination as it was.
    SetRecordFieldData(1, table.defs, nullptr, table.a.data());
    EXPECT_TRUE(IsFieldNull(1, table.a.data()));
    out.assign(out.size(), std::byte{0x5A});
    EXPECT_FALSE(GetRecordFieldData(1, table.defs, out.data(), table.a.data()));
    EXPECT_EQ(out, Bytes(out.size(), std::byte{0x5A}));
  }
}

TEST(RecordFieldDataTest, EveryTypeReadsWritesAndComparesAsATypedValue) {
  for (const TypeCase& c : Cases()) {
    SCOPED_TRACE(AdvancedTypeName(c.type));
    // SetRecordFieldData stores nothing for a BLOB, so there is no value here to take through a
    // variant.
    if (IsBLOBAdvancedType(c.type)) continue;
    OneField table(c);
    SetRecordFieldData(1, table.defs, c.low.data(), table.a.data());
    TVSXVariant value;
    ReadFieldValue(table.Field(), 1, table.a.data(), value);
    ASSERT_FALSE(value.IsNull());
    EXPECT_EQ(value.DataType(), table.Field().BaseType());
    // Record b starts with the field NULL, so the write has to copy the bytes and clear the flag
    // as well.
    WriteFieldValue(table.Field(), 1, table.b.data(), value);
    EXPECT_FALSE(IsFieldNull(1, table.b.data()));
    EXPECT_EQ(table.Value(table.b), c.memory);

    if (c.high.empty()) {
      // Both records hold the same value at this point, and still the comparison raises: a type
      // without an order is refused before equality could count.
      EXPECT_EQ(RaisedBy([&] { CompareFieldValues(table.Field(), 1, table.a.data(), table.b.data(), false); }).code,
                30047);
      continue;
    }
    SetRecordFieldData(1, table.defs, c.high.data(), table.b.data());
    const auto compare = [&](const std::vector<std::byte>& x, const std::vector<std::byte>& y) {
      return CompareFieldValues(table.Field(), 1, x.data(), y.data(), false);
    };
    // The results are codes and not signs: 0 equal, 1 first less, 2 first greater, 3 only the
    // first NULL, 4 only the second NULL, 5 both NULL. A caller that tests for a negative result
    // would miss the first case.
    EXPECT_EQ(compare(table.a, table.b), 1);
    EXPECT_EQ(compare(table.b, table.a), 2);
    EXPECT_EQ(compare(table.a, table.a), 0);
    // From here a is NULL, though its value bytes are still in the record; the flag alone has to
    // decide.
    SetFieldNull(1, table.a.data(), true);
    EXPECT_EQ(compare(table.a, table.b), 3);
    EXPECT_EQ(compare(table.b, table.a), 4);
    EXPECT_EQ(compare(table.a, table.a), 5);
  }
}

TEST(RecordFieldDataTest, AnEmptyTextIsStoredAsNull) {
  for (std::uint8_t type : {atChar, atString, atGuid, atWideChar, atWideString}) {
    OneField table(TypeCase{type, 10, {}, {}, {}});
    // Fields start out NULL, so the flag is cleared first; otherwise the check below would pass
    // even if the set did nothing.
    SetFieldNull(1, table.a.data(), false);
    // 22 bytes cover the widest field in the list, a wide text of 10: (10 + 1) * 2.
    const Bytes empty(22, std::byte{0});
    SetRecordFieldData(1, table.defs, empty.data(), table.a.data());
    EXPECT_TRUE(IsFieldNull(1, table.a.data())) << AdvancedTypeName(type);
    EXPECT_FALSE(GetRecordFieldData(1, table.defs, nullptr, table.a.data()));
  }
}

// With a null destination the read copies nothing and its result alone tells whether the field has
// a value: true here, false for the empty texts above.
TEST(RecordFieldDataTest, AMissingDestOnlyAsksWhetherThereIsAValue) {
  OneField table(TypeCase{atInteger, 0, {}, {}, {}});
  const Bytes seven = Hex("07 00 00 00");
  SetRecordFieldData(1, table.defs, seven.data(), table.a.data());
  EXPECT_TRUE(GetRecordFieldData(1, table.defs, nullptr, table.a.data()));
}

TEST(RecordFieldDataTest, ATextWithoutTerminatorIsCutToTheField) {
  OneField table(TypeCase{atString, 3, {}, {}, {}});
  // No zero follows the text in this buffer, so the copy has to stop at the field's size and not
  // look for an end. VARCHAR(3) keeps 3 characters and writes its own terminator as the fourth
  // byte.
  const Bytes tooLong = Hex("41 42 43 44 45 46");
  SetRecordFieldData(1, table.defs, tooLong.data(), table.a.data());
  EXPECT_EQ(table.Value(table.a), Hex("41 42 43 00"));
  OneField wide(TypeCase{atWideString, 2, {}, {}, {}});
  // The limit counts characters: a wide text of 2 keeps 4 bytes, and its terminator takes 2 more.
  const Bytes wideTooLong = Hex("41 00 42 00 43 00 44 00");
  SetRecordFieldData(1, wide.defs, wideTooLong.data(), wide.a.data());
  EXPECT_EQ(wide.Value(wide.a), Hex("41 00 42 00 00 00"));
  // A shorter text clears what a longer one left behind.
  const Bytes shorter = Hex("5A 00 00 00");
  SetRecordFieldData(1, table.defs, shorter.data(), table.a.data());
  EXPECT_EQ(table.Value(table.a), Hex("5A 00 00 00"));
}

// Two fields are defined, so 0 and 1 are valid and 2 is the first number refused. Reading and
// writing report with codes of their own: 10000 and 10003 for the read, 10004 and 10001 for the
// write.
TEST(RecordFieldDataTest, FieldNumbersAndBuffersAreChecked) {
  OneField table(TypeCase{atInteger, 0, {}, {}, {}});
  const Bytes value = Hex("01 00 00 00");
  const auto get = RaisedBy([&] { GetRecordFieldData(2, table.defs, nullptr, table.a.data()); });
  EXPECT_EQ(get.code, 10000);
  EXPECT_EQ(get.message, "Invalid field number - FieldNo = 2, FieldCount = 2 - Native error: 10000");
  EXPECT_EQ(RaisedBy([&] { GetRecordFieldData(-1, table.defs, nullptr, table.a.data()); }).code, 10000);
  EXPECT_EQ(RaisedBy([&] { SetRecordFieldData(2, table.defs, value.data(), table.a.data()); }).code, 10004);
  EXPECT_EQ(RaisedBy([&] { GetRecordFieldData(0, table.defs, nullptr, nullptr); }).code, 10003);
  EXPECT_EQ(RaisedBy([&] { SetRecordFieldData(0, table.defs, value.data(), nullptr); }).code, 10001);
}

TEST(RecordFieldValueTest, WritingConvertsToTheFieldTypeAndRefusesWhatDoesNotFit) {
  OneField table(TypeCase{atString, 10, {}, {}, {}});
  TVSXVariant text;
  // 12 characters against a VARCHAR(10). The write raises an error where SetRecordFieldData would
  // cut the text to the field.
  text.SetAsString("twelve chars");
  const auto raised = RaisedBy([&] { WriteFieldValue(table.Field(), 1, table.a.data(), text); });
  EXPECT_EQ(raised.code, 20056);
  EXPECT_EQ(raised.message, "Buffer size exceeded - Native error: 20056");
  // The field was NULL before the call and is not NULL after the failure: the flag is cleared
  // before the value is copied. A caller that catches the error must not take the record as
  // unchanged.
  EXPECT_FALSE(IsFieldNull(1, table.a.data()));

  OneField numbers(TypeCase{atSmallint, 0, {}, {}, {}});
  TVSXVariant number;
  // The text is converted to the field's type on the way in: -42 as a 16-bit number is 0xFFD6,
  // stored low byte first as D6 FF.
  number.SetAsString("-42");
  WriteFieldValue(numbers.Field(), 1, numbers.a.data(), number);
  EXPECT_EQ(numbers.Value(numbers.a), Hex("D6 FF"));
  EXPECT_EQ(number.DataType(), btString);  // the caller's value is not converted

  TVSXVariant nullValue(btInteger);
  WriteFieldValue(numbers.Field(), 1, numbers.a.data(), nullValue);
  EXPECT_TRUE(IsFieldNull(1, numbers.a.data()));
  EXPECT_EQ(numbers.Value(numbers.a), Hex("D6 FF"));  // bytes stay
}

TEST(RecordFieldValueTest, ReadingANullFieldKeepsTheValueType) {
  OneField table(TypeCase{atChar, 5, {}, {}, {}});
  TVSXVariant value;
  // Gives the variant a type other than the field's, so that a type kept over a NULL read can be
  // told from one taken from the field.
  value.SetAsInteger(5);
  ReadFieldValue(table.Field(), 1, table.a.data(), value);
  EXPECT_TRUE(value.IsNull());
  EXPECT_EQ(value.DataType(), btInteger);
  const Bytes ab = Padded(Hex("41 42"), 6);
  SetRecordFieldData(1, table.defs, ab.data(), table.a.data());
  ReadFieldValue(table.Field(), 1, table.a.data(), value);
  EXPECT_EQ(value.DataType(), btChar);
  // The size is the field's width, 5 characters and a terminator, while the text itself ends at
  // the first zero.
  EXPECT_EQ(value.Size(), 6);
  EXPECT_EQ(value.GetAsString(), "AB");
}

}  // namespace
}  // namespace vsx
