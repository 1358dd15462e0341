/*
 * Checks the two layouts a record can have: the memory form, where each BLOB field carries a cache
 * handle after its reference, and the stored form, which leaves the handles out. Several tests use
 * the definitions of MixedTable with the byte images kMemory and kStored, while one changes a
 * definition list step by step and compares the conversions with FormModel. Definitions need
 * CalcOffsets after a change and before sizes or offsets are used. The remaining tests cover BLOB
 * references, equality, the six-byte forms of identities and the handle table.
 */
#include "engine/storage/table/record_forms.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <random>
#include <tuple>
#include <vector>

#include "engine/storage/base/sql_types.h"
#include "tests/engine/storage/table/definition_fixtures.h"
#include "engine/storage/table/field_defs.h"
#include "engine/storage/table/handle_table.h"
#include "tests/support/engine_error_util.h"

namespace vsx {
namespace {

using fixtures::Bytes;
using fixtures::Hex;
using testutil::RaisedBy;

// INTEGER, BLOB, VARCHAR(3), MEMO: the forms part at the first BLOB.
TVSXFieldDefs MixedTable() {
  TVSXFieldDefs defs;
  for (auto [name, type, size] : {std::tuple{"I", atInteger, 0}, std::tuple{"B", atBlob, 0},
                                  std::tuple{"S", atString, 3}, std::tuple{"M", atMemo, 0}}) {
    TVSXFieldDef& field = defs.AddCreated();
    field.SetName(name);
    field.SetDataType(type, size);
  }
  // Has to come after the last field, since it works out the offsets the tests and conversions
  // use.
  defs.CalcOffsets();
  return defs;
}

// Memory form: bitmap, I, B (ref + handle), S, M (ref + handle).
const Bytes kMemory = Hex(
    "04"
    "2A 00 00 00"
    "07 00 00 00 FF FF  11 00 00 00"
    "00 00 00 00"
    "09 00 00 00 03 00  22 00 00 00");
// Stored form: the same without the handles.
const Bytes kStored = Hex(
    "04"
    "2A 00 00 00"
    "07 00 00 00 FF FF"
    "00 00 00 00"
    "09 00 00 00 03 00");

TEST(RecordFormsTest, OffsetsPartAtTheFirstBlobField) {
  const TVSXFieldDefs defs = MixedTable();
  // In memory the VARCHAR comes after the bitmap (1), the INTEGER (4) and the BLOB with its handle
  // (6 + 4), which makes 15. Stored, the BLOB is 6 bytes and the offset is 11. The whole records
  // come to 29 and 21 bytes.
  EXPECT_EQ(defs[2].MemoryOffset(), 15);
  EXPECT_EQ(defs[2].StoredOffset(), 11);
  EXPECT_EQ(defs.GetMemoryRecordSize(), static_cast<std::int32_t>(kMemory.size()));
  EXPECT_EQ(defs.GetStoredRecordSize(), static_cast<std::int32_t>(kStored.size()));
}

TEST(RecordFormsTest, FormsConvertBothWaysAndHandlesComeBackZero) {
  const TVSXFieldDefs defs = MixedTable();
  // The 0xEE filler makes any byte the conversion leaves out show up in the comparison.
  Bytes stored(kStored.size(), std::byte{0xEE});
  ToStoredForm(defs, kMemory.data(), stored.data());
  EXPECT_EQ(stored, kStored);
  Bytes memory(kMemory.size(), std::byte{0xEE});
  ToMemoryForm(defs, kStored.data(), memory.data());
  // The stored form has no handles to bring back, so they must be written as zero and not left as
  // filler. Putting the two handles back then makes the record equal to kMemory byte for byte.
  EXPECT_EQ(GetBlobCacheHandle(defs[1], memory.data()), 0u);
  EXPECT_EQ(GetBlobCacheHandle(defs[3], memory.data()), 0u);
  SetBlobCacheHandle(defs[1], memory.data(), 0x11);
  SetBlobCacheHandle(defs[3], memory.data(), 0x22);
  EXPECT_EQ(memory, kMemory);
}

// The forms as the layout describes them, worked out from the fields' sizes
// alone: a zeroed record, the bitmap, then each field's stored bytes.
struct FormModel {
  // Only sizes are taken from the definitions, not offsets, so a wrong offset cannot make its way
  // into the model as well.
  std::vector<std::int32_t> storedSizes, memorySizes;

  explicit FormModel(const TVSXFieldDefs& defs) {
    for (std::int32_t i = 0; i < defs.GetCount(); ++i) {
      storedSizes.push_back(defs[i].StoredDataSize());
      memorySizes.push_back(defs[i].MemoryDataSize());
    }
  }
  // One bit per field, rounded up to whole bytes: 8 fields take 1 byte, 9 take 2.
  std::int32_t Bitmap() const { return static_cast<std::int32_t>((storedSizes.size() + 7) / 8); }
  std::int32_t Size(const std::vector<std::int32_t>& sizes) const {
    std::int32_t size = sizes.empty() ? 0 : Bitmap();
    for (std::int32_t s : sizes) size += s;
    return size;
  }
  // A field's stored bytes are the front part of its memory bytes, so storedSizes[i] bytes are
  // copied in both directions. Towards memory, the handle stays zero from the fill; towards the
  // stored form, the larger fromSizes step passes over it.
  Bytes Convert(const Bytes& from, const std::vector<std::int32_t>& fromSizes,
                const std::vector<std::int32_t>& toSizes) const {
    Bytes to(static_cast<std::size_t>(Size(toSizes)), std::byte{0});
    std::copy_n(from.begin(), Bitmap(), to.begin());
    std::int32_t fromOffset = Bitmap(), toOffset = Bitmap();
    for (std::size_t i = 0; i < storedSizes.size(); ++i) {
      std::copy_n(from.begin() + fromOffset, storedSizes[i], to.begin() + toOffset);
      fromOffset += fromSizes[i];
      toOffset += toSizes[i];
    }
    return to;
  }
};

// Every byte of both targets is written (they start as 0xEE) and matches the
// model, for the first layout and for each one after the list is changed.
TEST(RecordFormsTest, FormsFollowTheLayoutAfterEveryChangeOfDefinitions) {
  auto add = [](TVSXFieldDefs& defs, const char* name, std::uint8_t type, std::int32_t size) -> TVSXFieldDef& {
    TVSXFieldDef& field = defs.AddCreated();
    field.SetName(name);
    field.SetDataType(type, size);
    return field;
  };
  TVSXFieldDefs defs;
  add(defs, "A", atInteger, 0);
  add(defs, "B", atBlob, 0);
  add(defs, "C", atString, 5);
  // The changes build on each other: each runs on the list the one before left. The list grows to
  // nine fields, drops to eight on the delete and returns to nine on the insert, so the bitmap
  // changes its width in both directions.
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"as made", [] {}},
      {"field added", [&] { add(defs, "D", atMemo, 0); }},
      {"nine fields: a second bitmap byte",
       [&] {
         for (const char* name : {"E", "F", "G", "H", "I"}) add(defs, name, atSmallint, 0);
       }},
      {"field retyped", [&] { defs[2].SetDataType(atString, 40); }},
      {"field moved", [&] { defs.Move(1, 7); }},
      {"field deleted", [&] { defs.Delete(0); }},
      {"field inserted",
       [&] {
         // Insert takes ownership of the definition, so its name and type are set before the
         // pointer is moved away.
         auto field = std::make_unique<TVSXFieldDef>();
         field->SetName("J");
         field->SetDataType(atWideMemo, 0);
         defs.Insert(0, std::move(field));
       }},
      {"all deleted", [&] { defs.Clear(); }},
  };
  // The fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 random(7);
  auto randomBytes = [&](std::int32_t count) {
    Bytes bytes(static_cast<std::size_t>(count));
    for (std::byte& b : bytes) b = static_cast<std::byte>(random());
    return bytes;
  };
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    change();
    // Each change leaves the offsets out of date until this call; the conversions below rely on
    // them.
    defs.CalcOffsets();
    const FormModel model(defs);
    // These two are assertions because the buffers below take their sizes from the definitions and
    // the model reads them by its own.
    ASSERT_EQ(defs.GetMemoryRecordSize(), model.Size(model.memorySizes));
    ASSERT_EQ(defs.GetStoredRecordSize(), model.Size(model.storedSizes));

    // The null bitmap is random too, so fields marked NULL hold arbitrary bytes. They must be
    // copied like the others, whatever their flag says.
    const Bytes stored = randomBytes(defs.GetStoredRecordSize());
    Bytes memory(static_cast<std::size_t>(defs.GetMemoryRecordSize()), std::byte{0xEE});
    ToMemoryForm(defs, stored.data(), memory.data());
    EXPECT_EQ(memory, model.Convert(stored, model.storedSizes, model.memorySizes));

    // Here the handles are random bytes as well, and none of them may reach the stored record.
    const Bytes memorySource = randomBytes(defs.GetMemoryRecordSize());
    Bytes storedBack(static_cast<std::size_t>(defs.GetStoredRecordSize()), std::byte{0xEE});
    ToStoredForm(defs, memorySource.data(), storedBack.data());
    EXPECT_EQ(storedBack, model.Convert(memorySource, model.memorySizes, model.storedSizes));
  }
}

TEST(RecordFormsTest, BlobReferencesReadAndWriteInPlace) {
  const TVSXFieldDefs defs = MixedTable();
  // A copy, as kMemory is shared by the tests.
  Bytes memory = kMemory;
  EXPECT_EQ(GetBlobRef(defs[1], memory.data()), (TVSXBlobRef{7, TVSXBlobRef::kLargeBlob}));
  EXPECT_EQ(GetBlobRef(defs[3], memory.data()), (TVSXBlobRef{9, 3}));
  EXPECT_TRUE(GetBlobRef(defs[3], memory.data()).HasValue());
  // The deleted page number marks a reference without a value. Writing the reference touches its
  // six bytes only, so the handle 0x22 behind it stays.
  SetBlobRef(defs[3], memory.data(), TVSXBlobRef{TVSXBlobRef::kDeletedPage, 0});
  EXPECT_FALSE(GetBlobRef(defs[3], memory.data()).HasValue());
  EXPECT_EQ(GetBlobCacheHandle(defs[3], memory.data()), 0x22u);
}

// A cache handle belongs to one buffer and is no part of the row's content, so two records that
// differ only there are equal. A change in a value, a null flag or a BLOB reference makes them
// differ.
TEST(RecordFormsTest, RecordsEqualIgnoresCacheHandlesOnly) {
  const TVSXFieldDefs defs = MixedTable();
  Bytes other = kMemory;
  SetBlobCacheHandle(defs[1], other.data(), 0x99);
  EXPECT_TRUE(RecordsEqual(defs, kMemory.data(), other.data()));
  other = kMemory;
  other[defs[0].MemoryOffset() + 1] = std::byte{0x01};  // second byte of the INTEGER
  EXPECT_FALSE(RecordsEqual(defs, kMemory.data(), other.data()));
  other = kMemory;
  // The INTEGER keeps its bytes and only its null bit changes, which is enough to make the records
  // differ.
  SetFieldNull(0, other.data(), true);
  EXPECT_FALSE(RecordsEqual(defs, kMemory.data(), other.data()));
  other = kMemory;
  SetBlobRef(defs[3], other.data(), TVSXBlobRef{9, 4});
  EXPECT_FALSE(RecordsEqual(defs, kMemory.data(), other.data()));
}

TEST(RecordFormsTest, BuffersEqualNeedsBothBuffers) {
  const Bytes a = Hex("01 02 03");
  const Bytes b = Hex("01 02 04");
  // The buffers differ in the third byte, so the length decides the answer.
  EXPECT_TRUE(BuffersEqual(a.data(), b.data(), 2));
  EXPECT_FALSE(BuffersEqual(a.data(), b.data(), 3));
  // Each pointer has an error code of its own, which tells the caller which of the two was null.
  EXPECT_EQ(RaisedBy([&] { BuffersEqual(nullptr, b.data(), 1); }).code, 10122);
  EXPECT_EQ(RaisedBy([&] { BuffersEqual(a.data(), nullptr, 1); }).message, "Nil pointer occured - Native error: 10123");
}

// Both identities are a signed 32-bit number and a 16-bit number, low byte first. -2 becomes FE FF
// FF FF, and the bytes 02 01 read back as 0x0102 = 258. Input that is too short gives an empty
// result and no exception.
TEST(RecordFormsTest, IdentitiesHaveTheirSixByteForms) {
  std::array<std::byte, 6> at;
  TVSXRecordID{-2, 65535}.Store(at);
  EXPECT_EQ(Bytes(at.begin(), at.end()), Hex("FE FF FF FF FF FF"));
  EXPECT_EQ(TVSXRecordID::Decode(Hex("05 00 00 00 02 01")), (TVSXRecordID{5, 258}));
  EXPECT_FALSE(TVSXRecordID::Decode(Hex("05 00 00 00 02")).has_value());
  TVSXBlobRef{300, -1}.Store(at);
  EXPECT_EQ(Bytes(at.begin(), at.end()), Hex("2C 01 00 00 FF FF"));
  EXPECT_FALSE(TVSXBlobRef::Decode(Hex("2C 01")).has_value());
}

TEST(HandleTableTest, HandlesAreNonZeroAndForgottenOnRemove) {
  int a = 1, b = 2, c = 3;
  TVSXHandleTable<int> table;
  const std::uint32_t ha = table.Add(&a);
  const std::uint32_t hb = table.Add(&b);
  EXPECT_NE(ha, 0u);
  EXPECT_NE(ha, hb);
  EXPECT_EQ(table.Get(hb), &b);
  // Remove tells whether the handle was known, so the second call on the same handle returns
  // false.
  EXPECT_TRUE(table.Remove(ha));
  EXPECT_FALSE(table.Remove(ha));
  EXPECT_EQ(table.Get(ha), nullptr);
  EXPECT_EQ(table.Get(0), nullptr);
  EXPECT_EQ(table.Get(0xFFFFFFFFu), nullptr);  // whatever a damaged buffer holds
  const std::uint32_t hc = table.Add(&c);
  EXPECT_EQ(table.Get(hc), &c);
  EXPECT_EQ(table.Count(), 2u);
  // Adding null is refused, so a null result from Get can only mean that the handle is unknown.
  EXPECT_THROW(table.Add(nullptr), std::invalid_argument);
}

}  // namespace
}  // namespace vsx
