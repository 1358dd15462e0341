/*
 * Checks how index keys are laid out, built from rows and compared. Setup takes the columns from
 * an index definition and a table, MakeKey writes the key kept on a page, and MakeFullKey writes
 * one without cut texts. CompareSearchKey works on page keys and, when cut texts tie at a leaf,
 * goes back to the rows. MakeKey also remembers its row as the searched row, so the searched key
 * must be made last. Further tests cover rebuilding records from keys, partial searches, damaged
 * keys, and the ordering of page numbers and references.
 */
#include "engine/storage/table/record_key_ref.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/storage/base/sql_types.h"
#include "engine/storage/base/time_stamp.h"
#include "engine/storage/btree/page_key_ref.h"
#include "tests/engine/storage/btree/btree_fixtures.h"
#include "tests/engine/storage/file/file_format_fixtures.h"
#include "tests/support/engine_error_util.h"

namespace vsx::btreetest {
namespace {

using fixtures::Hex;
using testutil::RaisedBy;

// One field of every kind a key can hold, in a table the tests share.
class KeyTable : public FakeIndexedTable {
 public:
  KeyTable() {
    AddField("I", atInteger);
    AddField("S16", atSmallint);
    AddField("L", atLargeint);
    AddField("W", atWord);
    AddField("F", atFloat);
    AddField("D", atDate);
    AddField("DT", atDateTime);
    AddField("B", atLogical);
    AddField("C", atCurrency);
    AddField("S", atString, 10);
    AddField("WS", atWideString, 10);
    AddField("CH", atChar, 5);
    // Longer than the 4 or 5 bytes the prefix cases keep, so the page key can tie while the rows
    // differ.
    AddField("LONG", atString, 30);
    AddField("WLONG", atWideString, 30);
    AddField("M", atMemo);
  }
};

using Setter = std::function<void(TVSXVariant&)>;
// These helpers capture their value by copy, so the static case table can hold them until a test
// calls them on its variant.
Setter Int(std::int32_t v) { return [=](TVSXVariant& x) { x.SetAsInteger(v); }; }
Setter Small(std::int16_t v) { return [=](TVSXVariant& x) { x.SetAsSmallint(v); }; }
Setter Large(std::int64_t v) { return [=](TVSXVariant& x) { x.SetAsLargeint(v); }; }
Setter Word(std::uint16_t v) { return [=](TVSXVariant& x) { x.SetAsWord(v); }; }
Setter Dbl(double v) { return [=](TVSXVariant& x) { x.SetAsDouble(v); }; }
Setter Day(std::int32_t v) { return [=](TVSXVariant& x) { x.SetAsDayNumber(v); }; }
Setter Stamp(std::int32_t d, std::int32_t t) { return [=](TVSXVariant& x) { x.SetAsTimeStamp({d, t}); }; }
Setter Bool(bool v) { return [=](TVSXVariant& x) { x.SetAsBoolean(v); }; }
Setter Money(double v) { return [=](TVSXVariant& x) { x.SetAsCurrency(v); }; }
Setter Text(std::string v) { return [=](TVSXVariant& x) { x.SetAsString(v); }; }
Setter Wide(std::u16string v) { return [=](TVSXVariant& x) { x.SetAsWideString(v); }; }
// An empty function: the row builder below tests for it and leaves the field of a new record as it
// is, which is NULL.
const Setter kNull;

// One comparison of two rows over a single index column. expected is the sign for first against
// second, with the column's descending option already applied.
struct CompareCase {
  const char* what;
  ColumnSpec column;
  Setter first;   // the searched row
  Setter second;  // the row of the page entry
  // On a leaf, a tie between cut texts is settled by reading the rows; on a node it stays 0.
  bool leafMode;
  int expected;
  bool readsRows;  // whether the rows had to be read to decide
};

class RecordKeyCompareTest : public ::testing::TestWithParam<CompareCase> {};

TEST_P(RecordKeyCompareTest, ComparesAsTheColumnOptionsSay) {
  const CompareCase& c = GetParam();
  KeyTable table;
  TVSXRecordKeyRef keyRef;
  keyRef.Setup(*MakeIndexDef({c.column}), &table);
  // References are record IDs here, which is what lets a comparison find the stored row from ref2.
  keyRef.SetRefSize(TVSXRecordID::kSize);
  const std::int32_t fieldNo = table.fields.IndexOfName(c.column.field);
  auto row = [&](const Setter& set) {
    Bytes record = table.NewRecord();
    if (set) {
      TVSXVariant value;
      set(value);
      table.Set(record, fieldNo, value);
    }
    return record;
  };
  const Bytes first = row(c.first);
  const Bytes second = row(c.second);
  const TVSXRecordID secondID{3, 7};
  // Only the second row is stored in the table. The searched row has no place there and is reached
  // through the record buffer alone.
  table.Store(secondID, second);
  EngineBuffer key1 = keyRef.AllocKey();
  EngineBuffer key2 = keyRef.AllocKey();
  // The second row is keyed first, since MakeKey keeps the row it was last given; in the other
  // order a prefix tie would compare the second row with itself.
  keyRef.MakeKey(second.data(), key2.data());
  keyRef.MakeKey(first.data(), key1.data());  // the searched row is the layout's record buffer
  const Bytes ref2 = RefBytes(secondID);
  EXPECT_EQ(keyRef.CompareSearchKey(key1.data(), key2.data(), ref2.data(), nullptr, 1, c.leafMode), c.expected);
  // Reading a row costs table access, so the cases also pin down that it happens only for a tie
  // the page key cannot settle.
  EXPECT_EQ(table.reads > 0, c.readsRows);
  // The opposite order gives the opposite answer (the rows swap roles).
  if (!c.readsRows) {
    // Left out when rows were read: the record buffer still holds the first row, which would not
    // match the key now passed as the searched one. Without row reads no references are needed, so
    // null will do.
    EXPECT_EQ(keyRef.CompareSearchKey(key2.data(), key1.data(), nullptr, nullptr, 1, c.leafMode), -c.expected);
  }
  // Full keys agree wherever the on-page key could decide.
  EngineBuffer full1 = keyRef.AllocFullKey();
  EngineBuffer full2 = keyRef.AllocFullKey();
  keyRef.MakeFullKey(first.data(), full1.data());
  keyRef.MakeFullKey(second.data(), full2.data());
  // The two node cases expect 0 for rows that differ behind the prefix. Full keys hold the whole
  // texts and would tell them apart, so only leaf cases are compared here.
  if (c.leafMode) {
    EXPECT_EQ(keyRef.CompareFullKeys(full1.data(), full2.data()), c.expected);
  }
}

// The column options are descending, case-insensitive and the prefix size in bytes. With 5 bytes,
// abcdefX and abcdefY both keep abcde and tie, while abcd against abcdefg is decided on the page
// because the shorter text ends within the prefix. A wide text cut to 5 bytes keeps two whole
// characters, so abZ and abY tie on ab and the rows decide.
const CompareCase kCompareCases[] = {
    {"integers signed", {"I"}, Int(-5), Int(3), true, -1, false},
    {"integers equal", {"I"}, Int(42), Int(42), true, 0, false},
    {"NULL before a value", {"I"}, kNull, Int(-100), true, -1, false},
    {"two NULLs equal", {"I"}, kNull, kNull, true, 0, false},
    {"descending negates", {"I", true}, Int(-5), Int(3), true, 1, false},
    {"descending puts NULL last", {"I", true}, kNull, Int(3), true, 1, false},
    {"smallint signed", {"S16"}, Small(-1), Small(1), true, -1, false},
    {"largeint beyond 32 bits", {"L"}, Large(std::int64_t{1} << 40), Large(-(std::int64_t{1} << 40)), true, 1, false},
    {"word unsigned", {"W"}, Word(65535), Word(1), true, 1, false},
    {"float", {"F"}, Dbl(1.5), Dbl(2.25), true, -1, false},
    {"date", {"D"}, Day(730000), Day(729999), true, 1, false},
    {"datetime by date then time", {"DT"}, Stamp(730000, 5), Stamp(730000, 6), true, -1, false},
    {"logical false first", {"B"}, Bool(false), Bool(true), true, -1, false},
    {"currency", {"C"}, Money(-0.5), Money(0.25), true, -1, false},
    {"texts by collation", {"S"}, Text("apple"), Text("banana"), true, -1, false},
    {"lower case before upper", {"S"}, Text("a"), Text("A"), true, -1, false},
    {"case-insensitive", {"S", false, true}, Text("Mixed"), Text("mIXED"), true, 0, false},
    {"accent after its letter, before the next", {"S"}, Text("\xE9"), Text("f"), true, -1, false},
    {"wide texts", {"WS"}, Wide(u"zeta"), Wide(u"alpha"), true, 1, false},
    {"wide case-insensitive", {"WS", false, true}, Wide(u"\u00C9t\u00E9"), Wide(u"\u00E9T\u00C9"), true, 0, false},
    {"char", {"CH"}, Text("abc"), Text("abd"), true, -1, false},
    {"prefix tie, node: undecided", {"LONG", false, false, 5}, Text("abcdefX"), Text("abcdefY"), false, 0, false},
    {"prefix tie, leaf: rows decide", {"LONG", false, false, 5}, Text("abcdefY"), Text("abcdefX"), true, 1, true},
    {"prefix tie, rows equal", {"LONG", false, false, 5}, Text("abcdefX"), Text("abcdefX"), true, 0, true},
    {"prefix differs", {"LONG", false, false, 5}, Text("abcdX"), Text("abcdY"), true, -1, false},
    {"shorter than the prefix: no row read", {"LONG", false, false, 5}, Text("abc"), Text("abc"), true, 0, false},
    {"one fills the prefix, one does not", {"LONG", false, false, 5}, Text("abcd"), Text("abcdefg"), true, -1, false},
    {"prefix descending, rows decide", {"LONG", true, false, 5}, Text("abcdefY"), Text("abcdefX"), true, -1, true},
    {"wide prefix of odd length", {"WLONG", false, false, 5}, Wide(u"abZ"), Wide(u"abY"), true, 1, true},
    {"wide prefix tie", {"WLONG", false, false, 4}, Wide(u"abZ"), Wide(u"abY"), false, 0, false},
};

// Test names are made from the what texts, so two cases must not have texts that give the same
// name.
INSTANTIATE_TEST_SUITE_P(Cases, RecordKeyCompareTest, ::testing::ValuesIn(kCompareCases),
                         [](const ::testing::TestParamInfo<CompareCase>& info) { return CaseName(info.param.what); });

TEST(RecordKeyRefTest, SetupLaysColumnsOutBackToBack) {
  KeyTable table;
  TVSXRecordKeyRef keyRef;
  // Three kinds of column: a text cut to 20 bytes, a number for which a cut of 2 is asked, and a
  // text kept whole.
  keyRef.Setup(*MakeIndexDef({{"LONG", false, true, 20}, {"I", true, false, 2}, {"S"}}), &table);
  ASSERT_EQ(keyRef.GetKeyColumnCount(), 3);
  EXPECT_EQ(keyRef.ColumnCount(), 3);
  const TVSXKeyColumn& text = keyRef.Column(0);
  // Null flag, 20 bytes of text, and two zero bytes that end the cut text.
  EXPECT_EQ(text.KeyColumnSize, 23);  // 1 + 20 + 2
  EXPECT_EQ(text.PadSize, 2);
  // The full column has the null flag, 30 characters and the terminator, without pads.
  EXPECT_EQ(text.FullColumnSize, 32);
  EXPECT_TRUE(text.CaseInsensitive);
  EXPECT_EQ(text.FieldNo, table.fields.IndexOfName("LONG"));
  EXPECT_EQ(text.RecordOffset, table.fields.GetFieldDef(text.FieldNo).MemoryOffset());
  EXPECT_EQ(text.DataType, btString);
  // A number is never cut: half an integer does not order like the integer.
  const TVSXKeyColumn& number = keyRef.Column(1);
  // The size of 2 asked for the INTEGER is ignored: the column takes a null flag and 4 bytes, and
  // the next one starts at 23 + 5 = 28.
  EXPECT_EQ(number.KeyOffset, 23);
  EXPECT_EQ(number.KeyColumnSize, 5);
  EXPECT_EQ(number.PadSize, 0);
  EXPECT_TRUE(number.Descending);
  const TVSXKeyColumn& whole = keyRef.Column(2);
  EXPECT_EQ(whole.KeyOffset, 28);
  EXPECT_EQ(whole.FullOffset, 32 + 5);
  // A text kept whole brings its own terminator, so it needs no pads: 1 + 10 + 1. The page key
  // comes to 23 + 5 + 12 = 40 bytes.
  EXPECT_EQ(whole.KeyColumnSize, 12);
  EXPECT_EQ(keyRef.KeySize(), 40);
  EXPECT_EQ(keyRef.FullKeySize(), 32 + 5 + 12);
  // A single cut column is enough to set this.
  EXPECT_TRUE(keyRef.HasPrefixColumns());
}

TEST(RecordKeyRefTest, SetupRefusesWhatCannotBeIndexed) {
  KeyTable table;
  TVSXRecordKeyRef keyRef;
  EXPECT_EQ(RaisedBy([&] { keyRef.Setup(*MakeIndexDef({{"NOPE"}}), &table); }).message,
            "Cannot find index field 'NOPE' - Native error: 20043");
  // The field exists but is a MEMO, which cannot be a key column, so the error differs from the
  // one for an unknown name.
  EXPECT_EQ(RaisedBy([&] { keyRef.Setup(*MakeIndexDef({{"M"}}), &table); }).code, 20295);
  EXPECT_EQ(RaisedBy([&] { keyRef.Setup(*MakeIndexDef({{"I"}}), nullptr); }).code, 20044);
  // A table that is there but gives no field definitions has a code of its own, apart from the one
  // for a null table.
  table.withoutFields = true;
  EXPECT_EQ(RaisedBy([&] { keyRef.Setup(*MakeIndexDef({{"I"}}), &table); }).code, 20045);
}

TEST(RecordKeyRefTest, KeysHoldFlagValueAndZeroPads) {
  FakeIndexedTable table;
  table.AddField("N", atInteger);
  table.AddField("T", atString, 8);
  TVSXRecordKeyRef keyRef;
  keyRef.Setup(*MakeIndexDef({{"N"}, {"T", false, false, 3}}), &table);
  Bytes record = table.NewRecord();
  table.SetInt(record, 0, 0x01020304);
  table.SetText(record, 1, "hello");
  Bytes key(static_cast<std::size_t>(keyRef.KeySize()), std::byte{0xEE});  // dirt the key must overwrite
  keyRef.MakeKey(record.data(), key.data());
  // A flag of 00 means a value follows: the number low byte first, then the text cut to hel with
  // its two zero pads. That is 5 + 6 = 11 bytes in all.
  EXPECT_EQ(key, Hex("00 04030201  00 68656c 0000"));
  // The address of the row is kept and not a copy, so the row must stay alive as long as a
  // comparison may need it.
  EXPECT_EQ(keyRef.RecordBuffer(), record.data());

  Bytes nulls = table.NewRecord();
  keyRef.MakeKey(nulls.data(), key.data());
  // The value bytes of a NULL column are zeroed and only the flag is 01, so keys of NULL rows are
  // alike byte for byte.
  EXPECT_EQ(key, Hex("01 00000000  01 000000 0000"));

  Bytes full(static_cast<std::size_t>(keyRef.FullKeySize()), std::byte{0xEE});
  keyRef.MakeFullKey(record.data(), full.data());
  // The full text column has room for 8 characters and a terminator, so hello is followed by four
  // zeros.
  EXPECT_EQ(full, Hex("00 04030201  00 68656c6c6f000000 00"));
  EXPECT_EQ(keyRef.RecordBuffer(), nulls.data());  // a full key leaves the record buffer alone
}

// Two rows hold the same key when each key field is NULL in both or has the
// same bytes; fields outside the key never matter, and a key field that
// differs in its value or in being NULL always does. Alike bytes mean equal
// full keys, which is what lets an update skip the index.
TEST(RecordKeyRefTest, SameKeyBytesLooksAtTheKeyFieldsOnly) {
  FakeIndexedTable table;
  table.AddField("N", atInteger);
  table.AddField("T", atString, 8);
  table.AddField("OTHER", atInteger);
  TVSXRecordKeyRef keyRef;
  keyRef.Setup(*MakeIndexDef({{"N"}, {"T", false, false, 3}}), &table);
  // A missing value leaves the field NULL, as NewRecord made it.
  const auto row = [&](std::optional<std::int32_t> n, std::optional<std::string> t, std::int32_t other) {
    Bytes record = table.NewRecord();
    if (n) table.SetInt(record, 0, *n);
    if (t) table.SetText(record, 1, *t);
    table.SetInt(record, 2, other);
    return record;
  };
  const Bytes base = row(5, "hello", 1);
  // The hellp case is the delicate one: its page key equals that of hello, as both keep hel, but
  // the rows do not hold the same key. The comparison has to look at the whole field in the record
  // and not at the cut column.
  const struct {
    const char* what;
    Bytes other;
    bool same;
  } cases[] = {
      {"only a field outside the key differs", row(5, "hello", 2), true},
      {"the number differs", row(6, "hello", 1), false},
      {"the text differs past the prefix the page keeps", row(5, "hellp", 1), false},
      {"the number is NULL", row(std::nullopt, "hello", 1), false},
      {"the text is NULL", row(5, std::nullopt, 1), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(keyRef.SameKeyBytes(base.data(), c.other.data()), c.same) << c.what;
    // The answer may not depend on which row comes first, which matters when only one of the two
    // is NULL.
    EXPECT_EQ(keyRef.SameKeyBytes(c.other.data(), base.data()), c.same) << c.what;
    if (c.same) {
      Bytes fullA(static_cast<std::size_t>(keyRef.FullKeySize()));
      Bytes fullB(fullA.size());
      keyRef.MakeFullKey(base.data(), fullA.data());
      keyRef.MakeFullKey(c.other.data(), fullB.data());
      EXPECT_EQ(fullA, fullB) << c.what;
    }
  }
  // NULL in both rows counts as the same key, even though OTHER is 1 in one row and 9 in the
  // other.
  const Bytes nulls = row(std::nullopt, std::nullopt, 1);
  EXPECT_TRUE(keyRef.SameKeyBytes(nulls.data(), row(std::nullopt, std::nullopt, 9).data()));
}

// An index answers for the fields it holds whole: a record read back from a
// key has their values (NULL as NULL) and every other field NULL, past the
// first byte of the null bitmap too; a prefix column holds no whole value.
TEST(RecordKeyRefTest, RecordsReadFromKeysHoldTheWholeColumnsOnly) {
  FakeIndexedTable table;
  // Eight fields fill the first byte of the null bitmap, so the key fields N, T and P, numbers 8
  // to 10, have their flags in the second.
  for (const char* name : {"A", "B", "C", "D", "E", "F", "G", "H"}) table.AddField(name, atInteger);
  table.AddField("N", atInteger);
  table.AddField("T", atString, 8);
  table.AddField("P", atString, 8);
  TVSXRecordKeyRef keyRef;
  keyRef.Setup(*MakeIndexDef({{"N"}, {"T"}, {"P", false, false, 3}}), &table);
  // The arguments are field numbers of the table and not column positions in the index. An empty
  // list asks for nothing, so any index can answer it.
  EXPECT_TRUE(keyRef.HoldsWhole({8, 9}));
  EXPECT_TRUE(keyRef.HoldsWhole({}));
  EXPECT_FALSE(keyRef.HoldsWhole({8, 10}));  // P is cut to a prefix
  EXPECT_FALSE(keyRef.HoldsWhole({0}));

  for (const bool nullText : {false, true}) {
    SCOPED_TRACE(nullText ? "T NULL" : "T set");
    Bytes record = table.NewRecord();
    // The fields outside the key get values here, so the comparison below shows whether they
    // really come back as NULL.
    for (std::int32_t f = 0; f < 8; ++f) table.SetInt(record, f, f + 1);
    table.SetInt(record, 8, -7);
    if (!nullText) table.SetText(record, 9, "hello");
    table.SetText(record, 10, "prefixed");
    Bytes key(static_cast<std::size_t>(keyRef.KeySize()));
    keyRef.MakeKey(record.data(), key.data());

    Bytes read(record.size(), std::byte{0xEE});  // dirt the read must overwrite
    keyRef.ReadKeyColumns(key.data(), read.data());
    // P stays NULL in the expected record although the key holds its first three bytes: a cut
    // value must not pass for the whole one.
    Bytes expected = table.NewRecord();
    table.SetInt(expected, 8, -7);
    if (!nullText) table.SetText(expected, 9, "hello");
    EXPECT_EQ(read, expected);
  }
}

TEST(RecordKeyRefTest, PartialKeysCompareOverTheSearchLength) {
  FakeIndexedTable table;
  table.AddField("T", atString, 10);
  table.AddField("W", atWideString, 10);
  TVSXRecordKeyRef keyRef;
  keyRef.Setup(*MakeIndexDef({{"T"}, {"W"}}), &table);
  Bytes search = table.NewRecord();
  table.SetText(search, 0, "ab");
  Bytes stored = table.NewRecord();
  table.SetText(stored, 0, "abc");
  TVSXVariant wide;
  wide.SetAsWideString(u"xyz");
  table.Set(search, 1, wide);
  table.Set(stored, 1, wide);
  EngineBuffer k1 = keyRef.AllocKey();
  EngineBuffer k2 = keyRef.AllocKey();
  // The stored row is keyed first, so that the search row ends up as the record buffer.
  keyRef.MakeKey(stored.data(), k2.data());
  keyRef.MakeKey(search.data(), k1.data());
  // Compared in full, ab comes before abc, so a search for texts starting with ab would not stop
  // at this entry.
  EXPECT_EQ(keyRef.CompareSearchKey(k1.data(), k2.data(), nullptr, nullptr, 1, true), -1);
  keyRef.SetCompareLengths(search.data(), true);
  // The lengths are those of the search row's texts in characters: xyz takes 6 bytes as a wide
  // text but counts as 3. The comparison then ends after ab in the first column, and the keys are
  // equal.
  EXPECT_EQ(keyRef.CompareLengths(), (std::vector<std::int32_t>{2, 3}));
  EXPECT_EQ(keyRef.CompareSearchKey(k1.data(), k2.data(), nullptr, nullptr, 1, true), 0);
  keyRef.SetCompareLengths(search.data(), false);
  // A length of -1 means that the column is compared whole.
  EXPECT_EQ(keyRef.CompareLengths(), (std::vector<std::int32_t>{-1, -1}));
  // Narrowed to no column, every key is equal.
  keyRef.SetColumnCount(0);
  EXPECT_EQ(keyRef.CompareSearchKey(k1.data(), k2.data(), nullptr, nullptr, 1, true), 0);
}

TEST(RecordKeyRefTest, AnUnreadableRowRaises20170) {
  FakeIndexedTable table;
  table.AddField("T", atString, 20);
  TVSXRecordKeyRef keyRef;
  // Both texts keep abc on the page, so the comparison at the leaf cannot be settled without the
  // rows.
  keyRef.Setup(*MakeIndexDef({{"T", false, false, 3}}), &table);
  Bytes a = table.NewRecord();
  table.SetText(a, 0, "abcdef");
  Bytes b = table.NewRecord();
  table.SetText(b, 0, "abcxyz");
  EngineBuffer k1 = keyRef.AllocKey();
  EngineBuffer k2 = keyRef.AllocKey();
  keyRef.MakeKey(b.data(), k2.data());
  keyRef.MakeKey(a.data(), k1.data());
  // No row is stored under this reference yet, so the entry's row cannot be read.
  const Bytes missing = RefBytes({5, 5});
  EXPECT_EQ(RaisedBy([&] { (void)keyRef.CompareSearchKey(k1.data(), k2.data(), missing.data(), nullptr, 1, true); })
                .message,
            "Cannot retrieve record for index - Native error: 20170");
  // Now the entry's row can be read, but the searched row is gone: the record buffer is null and
  // no reference is given for it. The error is the same.
  keyRef.SetRecordBuffer(nullptr);
  table.Store({5, 5}, b);
  EXPECT_EQ(RaisedBy([&] { (void)keyRef.CompareSearchKey(k1.data(), k2.data(), missing.data(), nullptr, 1, true); })
                .code,
            20170);
  // With the searched row named, it is read instead.
  table.Store({6, 1}, a);
  const Bytes first = RefBytes({6, 1});
  // The first reference stands in for the missing record buffer, and the whole texts decide:
  // abcdef comes before abcxyz.
  EXPECT_EQ(keyRef.CompareSearchKey(k1.data(), k2.data(), missing.data(), first.data(), 1, true), -1);
}

TEST(RecordKeyRefTest, ADamagedTextIsNeverReadPastItsColumn) {
  FakeIndexedTable table;
  table.AddField("T", atString, 4);
  table.AddField("N", atInteger);
  TVSXRecordKeyRef keyRef;
  keyRef.Setup(*MakeIndexDef({{"T"}}), &table);
  // Keys without any terminator, one at the very end of its buffer.
  const Bytes a = Hex("00 6162636465");
  const Bytes b = Hex("00 6162636466");
  // A VARCHAR(4) column takes 1 + 4 + 1 = 6 bytes, and here all five text bytes are filled, with
  // no zero to stop at. The column's size has to end the comparison, which is settled by its last
  // byte, 65 against 66.
  EXPECT_EQ(keyRef.CompareSearchKey(a.data(), b.data(), nullptr, nullptr, 1, false), -1);
}

TEST(PageKeyRefTest, PageNumbersCompareSigned) {
  TVSXPageKeyRef keyRef;
  EXPECT_EQ(keyRef.KeySize(), 4);
  EXPECT_EQ(keyRef.RefSize(), 2);
  // Stored low byte first. Taken as unsigned, ffffffff would come after 1, and 00000080 would not
  // be the smallest number of all.
  const Bytes minusOne = Hex("ffffffff");
  const Bytes one = Hex("01000000");
  const Bytes big = Hex("00000080");  // INT32_MIN
  EXPECT_EQ(keyRef.CompareSearchKey(minusOne.data(), one.data(), nullptr, nullptr, 1, true), -1);
  EXPECT_EQ(keyRef.CompareFullKeys(big.data(), minusOne.data()), -1);
  EXPECT_EQ(keyRef.CompareFullKeys(one.data(), one.data()), 0);
}

// References of 6 bytes are taken as record IDs. Slot 65535 would be -1 as a signed number and
// sort before slot 1, so the slot has to be read as unsigned, while page -1 still comes before
// page 0.
TEST(CompareRefsTest, RecordIDsByPageSignedThenSlotUnsigned) {
  EXPECT_EQ(CompareRefs(RefBytes({-1, 0}).data(), RefBytes({0, 0}).data(), 6), -1);
  EXPECT_EQ(CompareRefs(RefBytes({2, 65535}).data(), RefBytes({2, 1}).data(), 6), 1);
  EXPECT_EQ(CompareRefs(RefBytes({2, 9}).data(), RefBytes({2, 9}).data(), 6), 0);
  // Other sizes byte by byte, unsigned.
  EXPECT_EQ(CompareRefs(Hex("0001").data(), Hex("0100").data(), 2), -1);
  // A signed byte ff would be -1 and sort before 01; unsigned it is 255 and comes after.
  EXPECT_EQ(CompareRefs(Hex("ff").data(), Hex("01").data(), 1), 1);
}

}  // namespace
}  // namespace vsx::btreetest
