// What the abstract cursor does itself: field access through shown fields,
// projection, positions, ranges, the buffer geometry and its own rename.
#include "engine/storage/table/cursor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/sql/values/variant.h"
#include "engine/storage/base/sql_types.h"
#include "tests/engine/storage/table/contract_cursor.h"
#include "tests/engine/storage/table/fake_table_kind.h"
#include "tests/support/engine_error_util.h"

namespace vsx {
namespace {

using testutil::RaisedBy;

// A cursor whose field lists are set by hand: ID INTEGER, CODE CHAR(5),
// NAME VARCHAR(10), WIDE WIDESTRING(4), AMOUNT FLOAT.
class CursorTest : public ::testing::Test {
 protected:
  // No table is opened: definitions and row buffer are made by hand, so a test that reached
  // ContractCursor::Table() would get std::logic_error. The geometry must be calculated before the
  // row is allocated, since RecordBufferSize gives its length.
  void SetUp() override {
    cursor.TableFieldDefs = std::make_unique<TVSXFieldDefs>();
    Add("ID", atInteger, 0);
    Add("CODE", atChar, 5);
    Add("NAME", atString, 10);
    Add("WIDE", atWideString, 4);
    Add("AMOUNT", atFloat, 0);
    cursor.TableFieldDefs->CalcOffsets();
    cursor.FieldDefs = std::make_unique<TVSXFieldDefs>();
    cursor.FieldDefs->Assign(*cursor.TableFieldDefs);
    for (std::int32_t i = 0; i < cursor.FieldDefs->GetCount(); ++i) cursor.FieldDefs->GetFieldDef(i).SetFieldNo(i);
    cursor.CalcBufferGeometry();
    row.assign(static_cast<std::size_t>(cursor.RecordBufferSize), std::byte{0});
    std::memset(row.data(), 0xFF, 1);  // every field NULL
    cursor.CurrentRecord = row.data();
  }
  void Add(const char* name, std::uint8_t type, std::int32_t size) {
    TVSXFieldDef& field = cursor.TableFieldDefs->AddCreated();
    field.SetName(name);
    field.SetDataType(type, size);
  }
  std::vector<std::string> ShownNames() const {
    std::vector<std::string> names;
    for (std::int32_t i = 0; i < cursor.FieldDefs->GetCount(); ++i)
      names.push_back(cursor.FieldDefs->GetFieldDef(i).Name());
    return names;
  }

  fakes::FakeDatabaseData database;
  contract::ContractSession session{database};
  contract::ContractCursor cursor{session, "T"};
  std::vector<std::byte> row;
};

TEST_F(CursorTest, TheBufferGeometryFollowsTheTableFields) {
  // bitmap 1, ID 4, CODE 6, NAME 11, WIDE 10, AMOUNT 8
  EXPECT_EQ(cursor.FirstValueOffset, 1);
  // Texts carry one extra character: CHAR(5) takes 6 bytes, and WIDESTRING(4) takes (4 + 1) * 2 =
  // 10. The sum is 1 + 4 + 6 + 11 + 10 + 8 = 40.
  EXPECT_EQ(cursor.RecordDataSize, 40);
  EXPECT_EQ(cursor.RecordPositionOffset, 40);
  // Behind the data come 6 bytes of row position, and the record buffer adds 1 byte for the
  // bookmark flag: 40 + 6 = 46, then 47.
  EXPECT_EQ(cursor.KeyBufferSize, 46);
  EXPECT_EQ(cursor.RecordBufferSize, 47);
  EXPECT_EQ(cursor.RecordCompareSize, 47);
  EXPECT_EQ(cursor.CalcFieldsOffset, 47);

  cursor.TableFieldDefs->Clear();
  cursor.CalcBufferGeometry();
  EXPECT_EQ(cursor.RecordDataSize, 0);
  // Without fields even the bitmap takes no space, and only position and flag remain: 6 + 1 = 7.
  EXPECT_EQ(cursor.FirstValueOffset, 0);
  EXPECT_EQ(cursor.RecordBufferSize, 7);
}

TEST_F(CursorTest, ANullValueStaysNullOfItsEarlierType) {
  TVSXVariant value;
  value.SetAsInteger(5);
  cursor.GetFieldValue(value, 0, false);
  EXPECT_TRUE(value.IsNull());
  EXPECT_EQ(value.DataType(), atInteger);
}

TEST_F(CursorTest, ACharValueComesWithItsBytesAndBaseType) {
  TVSXVariant in;
  in.SetAsString("abc");
  // Written through the shown list and read through the table list; both numbers mean CODE while
  // the projection is one to one.
  cursor.SetFieldValue(in, 1, false);
  TVSXVariant out;
  cursor.GetFieldValue(out, 1, true);
  EXPECT_EQ(out.DataType(), btChar);
  // The size is that of the whole stored field, 5 characters and a terminator, although the text
  // has only 3.
  EXPECT_EQ(out.Size(), 6);
  EXPECT_EQ(out.GetAsString(), "abc");
}

TEST_F(CursorTest, ATooLongTextIsRefusedAfterTheNullBitIsCleared) {
  TVSXVariant text;
  text.SetAsString("twelve chars");
  EXPECT_EQ(RaisedBy([&] { cursor.SetFieldValue(text, 2, false); }).message,
            "Buffer size exceeded - Native error: 20056");
  // A failed write is not undone: the NULL bit is cleared before the 12 characters are found too
  // long for 10, so a caller that catches the error finds a field that is no longer NULL.
  EXPECT_FALSE(IsFieldNull(2, row.data()));
}

// With five fields the valid numbers are 0 to 4, so the cases take 5 as the first number past the
// end, larger ones, and -1. Each access path has its own error code, which tells from a message
// alone which one was called.
TEST_F(CursorTest, FieldNumbersAreCheckedAgainstTheirList) {
  TVSXVariant value;
  struct Case {
    const char* what;
    std::function<void()> call;
    int code;
    const char* counts;
  };
  const Case cases[] = {
      {"GetFieldValue by table field", [&] { cursor.GetFieldValue(value, 5, true); }, 20191, "5, FieldCount = 5"},
      {"GetFieldValue by shown field", [&] { cursor.GetFieldValue(value, -1, false); }, 10317, "-1, FieldCount = 5"},
      {"SetFieldValue by table field", [&] { cursor.SetFieldValue(value, 9, true); }, 20192, "9, FieldCount = 5"},
      {"SetFieldValue by shown field", [&] { cursor.SetFieldValue(value, 5, false); }, 20193, "5, FieldCount = 5"},
      {"GetFieldData", [&] { cursor.GetFieldData(5, nullptr, row.data()); }, 10005, "5, FieldCount = 5"},
      {"SetFieldData", [&] { cursor.SetFieldData(7, nullptr, row.data()); }, 10006, "7, FieldCount = 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto raised = RaisedBy(c.call);
    EXPECT_EQ(raised.code, c.code);
    EXPECT_EQ(raised.message, std::string("Invalid field number - FieldNo = ") + c.counts +
                                  " - Native error: " + std::to_string(c.code));
  }
}

TEST_F(CursorTest, NoRecordToReadOrWriteIsAClearError) {
  cursor.CurrentRecord = nullptr;
  TVSXVariant value;
  EXPECT_EQ(RaisedBy([&] { cursor.GetFieldValue(value, 0, false); }).code, 20251);
  EXPECT_EQ(RaisedBy([&] { cursor.SetFieldValue(value, 0, false); }).code, 20252);
}

TEST_F(CursorTest, AProjectionShowsTableFieldsUnderTheirAliases) {
  const std::vector<std::string> twice{"NAME", "NAME"};
  cursor.SetProjection(twice, std::vector<std::string>{"", ""});
  EXPECT_EQ(ShownNames(), twice);
  // Repeated aliases are told apart by a suffix: the second X becomes X_1 and the third X_2.
  cursor.SetProjection(std::vector<std::string>{"NAME", "ID", "CODE"}, std::vector<std::string>{"X", "X", "X"});
  EXPECT_EQ(ShownNames(), (std::vector<std::string>{"X", "X_1", "X_2"}));
  // Shown field 1 is ID, which is table field 0, so its FieldNo is 0; the calls below go through
  // this mapping.
  EXPECT_EQ(cursor.FieldDefs->GetFieldDef(1).FieldNo(), 0);

  // A shown field reads and writes its table field.
  TVSXVariant id;
  id.SetAsInteger(42);
  cursor.SetFieldValue(id, 1, false);
  TVSXVariant back;
  cursor.GetFieldValue(back, 0, true);
  EXPECT_EQ(back.GetAsInteger(), 42);
  std::int32_t data = 0;
  EXPECT_TRUE(cursor.GetFieldData(1, &data, row.data()));
  EXPECT_EQ(data, 42);
  EXPECT_FALSE(cursor.GetFieldData(0, nullptr, row.data()));  // NAME is NULL
}

TEST_F(CursorTest, AProjectionNeedsMatchingNonEmptyListsOfKnownFields) {
  EXPECT_EQ(RaisedBy([&] {
              cursor.SetProjection(std::vector<std::string>{"ID"}, std::vector<std::string>{});
            }).message,
            "Error - different list lengths. L1 = 1, L2 = 0 - Native error: 10321");
  EXPECT_EQ(RaisedBy([&] { cursor.SetProjection({}, {}); }).message,
            "No fields were specified while setting projection - Native error: 10322");
  EXPECT_EQ(RaisedBy([&] {
              cursor.SetProjection(std::vector<std::string>{"ID", "Nope"}, std::vector<std::string>{"", ""});
            }).message,
            "Cannot find field Nope - Native error: 10323");
}

// Leftover bytes behind a terminator do not change a text, but they would make a bytewise
// comparison of equal values fail. ZeroStringTails clears them, using the NULL bits to tell
// whether the field has a text at all.
TEST_F(CursorTest, TextTailsAreZeroedSoEqualValuesAreEqualBytes) {
  const TVSXFieldDef& name = cursor.TableFieldDefs->GetFieldDef(2);
  const TVSXFieldDef& wide = cursor.TableFieldDefs->GetFieldDef(3);
  const TVSXFieldDef& code = cursor.TableFieldDefs->GetFieldDef(1);
  std::byte* base = row.data();
  SetFieldNull(2, base, false);
  // Ten bytes are copied into an 11-byte field: the text ab, its terminator and seven bytes that
  // must go. The last byte is already 0 from SetUp.
  std::memcpy(base + name.MemoryOffset(), "ab\0GARBAGE", 10);
  SetFieldNull(3, base, false);
  const char16_t w[] = {u'x', 0, u'?', u'?'};
  std::memcpy(base + wide.MemoryOffset(), w, sizeof w);
  std::memset(base + code.MemoryOffset(), 'Q', 6);  // NULL: all of it goes
  cursor.ZeroStringTails(base);
  EXPECT_EQ(std::memcmp(base + name.MemoryOffset(), "ab\0\0\0\0\0\0\0\0\0", 11), 0);
  const char16_t wantWide[] = {u'x', 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(base + wide.MemoryOffset(), wantWide, sizeof wantWide), 0);
  EXPECT_EQ(std::memcmp(base + code.MemoryOffset(), "\0\0\0\0\0\0", 6), 0);
}

TEST_F(CursorTest, APositionIsSavedAndRestoredExactly) {
  cursor.Bof = false;
  cursor.Eof = true;
  cursor.CurrentPosition = {1234, 7};
  std::byte* saved = cursor.SavePosition();
  // The flags and the position are changed after saving, so RestorePosition has to bring all three
  // back from the saved buffer.
  cursor.Bof = true;
  cursor.Eof = false;
  cursor.CurrentPosition = {1, 1};
  cursor.RestorePosition(saved);
  EXPECT_FALSE(cursor.Bof);
  EXPECT_TRUE(cursor.Eof);
  EXPECT_EQ(cursor.CurrentPosition, (TVSXRecordID{1234, 7}));
  // The caller owns the saved buffer. Restoring does not release it, and FreePosition takes the
  // pointer by reference and sets it to null.
  TVSXCursor::FreePosition(saved);
  EXPECT_EQ(saved, nullptr);
}

TEST_F(CursorTest, RangesAndFiltersAreRestrictionsAndResetTheBitmap) {
  EXPECT_FALSE(cursor.HasRestrictions());
  // The fixture's cursor has no table open, and the record bitmap is built on one, so a separate
  // table kind supplies it.
  fakes::FakeTableKind kind;
  auto creator = kind.NewCursor("T");
  fakes::CreateIdTable(*creator);
  cursor.RecordBitmap = std::make_unique<TVSXRecordBitmap>(kind.Database().FindTableData(*creator));
  cursor.RecordBitmap->SetSize(8);
  // Complete is set by hand before each change, so the check after it shows that the change itself
  // dropped it: rows gathered under one range say nothing about another.
  cursor.RecordBitmap->Complete = true;

  std::byte key[8]{};
  cursor.SetRange(key, nullptr, 1, 0, true, false);
  EXPECT_TRUE(cursor.IsRangeSet());
  EXPECT_TRUE(cursor.HasRestrictions());
  EXPECT_FALSE(cursor.RecordBitmap->Complete);
  cursor.RecordBitmap->Complete = true;
  cursor.CancelRange();
  EXPECT_FALSE(cursor.IsRangeSet());
  EXPECT_FALSE(cursor.RecordBitmap->Complete);

  cursor.OnFilterRecord = [](std::byte*) { return true; };
  EXPECT_TRUE(cursor.IsFiltered());
  cursor.OnFilterRecord = nullptr;
  // Range and filter are both gone by now, so the field count alone makes HasRestrictions true.
  cursor.IndexFieldNameCount = 1;
  EXPECT_TRUE(cursor.HasRestrictions());
}

TEST_F(CursorTest, TheIndexNameFindsItsObjectId) {
  cursor.IndexDefs = std::make_unique<TVSXIndexDefs>();
  TVSXIndexDef& index = cursor.IndexDefs->AddCreated();
  index.SetName("ByName");
  index.SetObjectID(17);
  // The lookup ignores case, so BYNAME finds ByName and takes its object ID 17.
  cursor.SetIndexName("BYNAME");
  EXPECT_EQ(cursor.IndexObjectID, 17);
  EXPECT_TRUE(cursor.HasActiveIndex());
  cursor.SetIndexName("");
  EXPECT_EQ(cursor.IndexObjectID, -1);
  EXPECT_FALSE(cursor.HasActiveIndex());
}

TEST_F(CursorTest, TheBaseRenameKeepsFieldNamesApart) {
  // The qualified calls bypass ContractCursor's override, which would pass the rename to Table()
  // and throw because no table is open.
  TVSXCursor& base = cursor;
  EXPECT_EQ(RaisedBy([&] { base.TVSXCursor::RenameField("Nope", "X"); }).message,
            "Field 'Nope' not found - Native error: 30345");
  EXPECT_EQ(RaisedBy([&] { base.TVSXCursor::RenameField("ID", "code"); }).message,
            "Cannot rename field 'ID'. Field 'code' already exists - Native error: 30346");
  // Names are compared without case, which is why code clashed with CODE above. The renamed field
  // itself has to be left out of that comparison, or changing only its case would be refused.
  base.TVSXCursor::RenameField("name", "NAME");  // a change of case only
  base.TVSXCursor::RenameField("NAME", std::string(300, 'n'));
  EXPECT_EQ(cursor.TableFieldDefs->GetFieldDef(2).Name().size(), 255u);
}

TEST_F(CursorTest, BuffersComeZeroedAndKeyBuffersStartEmpty) {
  std::byte* record = cursor.AllocRecordBuffer();
  for (std::int32_t i = 0; i < cursor.RecordBufferSize; ++i) ASSERT_EQ(record[i], std::byte{0});
  std::byte* key = cursor.AllocKeyBuffer();
  // Filled with a pattern so that InitKeyBuffer has to clear the bytes itself; a fresh buffer
  // could hide that it did nothing.
  std::memset(key, 0x5A, static_cast<std::size_t>(cursor.KeyBufferSize));
  cursor.InitKeyBuffer(key);
  EXPECT_EQ(key[0], std::byte{0xFF});  // every field NULL
  for (std::int32_t i = 1; i < cursor.KeyBufferSize; ++i) ASSERT_EQ(key[i], std::byte{0}) << i;
  cursor.FreeRecordBuffer(record);
  cursor.FreeRecordBuffer(key);
  EXPECT_EQ(record, nullptr);
}

}  // namespace
}  // namespace vsx
