// Field values in both directions: text, numbers, dates, Booleans, bytes and
// NULL through every field class, as tables of cases.
#include <gtest/gtest.h>

#include <functional>

#include "platform/data_access/blob_fields.h"
#include "platform/data_access/boolean_field.h"
#include "platform/data_access/database_error.h"
#include "platform/data_access/date_time_fields.h"
#include "platform/data_access/numeric_fields.h"
#include "platform/format_settings.h"
#include "tests/support/in_memory_data_set.h"

namespace platform::testutil {
namespace {

// One column of each field type, in one record being appended.
class FieldConversionTest : public ::testing::Test {
 protected:
  // Open makes the fields from the definitions, and Append then starts the record that the setters
  // write to. Without it they would be refused, as the memo is after Post in the BLOB test. Each
  // test gets a new fixture, so values never carry over from one test to another.
  FieldConversionTest() {
    // The size is given where the type alone does not fix it and is 0 elsewhere. Guid needs 38
    // characters: 36 for the digits and hyphens plus two braces.
    const struct {
      const char* name;
      TFieldType type;
      int size;
    } columns[] = {
        {"Str", ftString, 10},     {"Fixed", ftFixedChar, 6},  {"Wide", ftWideString, 10}, {"Small", ftSmallint, 0},
        {"Int", ftInteger, 0},     {"Word", ftWord, 0},        {"Auto", ftAutoInc, 0},     {"Large", ftLargeint, 0},
        {"Float", ftFloat, 0},     {"Money", ftCurrency, 0},   {"Flag", ftBoolean, 0},     {"Day", ftDate, 0},
        {"Clock", ftTime, 0},      {"Moment", ftDateTime, 0},  {"Stamp", ftTimeStamp, 0},  {"Raw", ftBytes, 4},
        {"VarRaw", ftVarBytes, 4}, {"Memo", ftMemo, 0},        {"Rich", ftFmtMemo, 0},     {"Blob", ftBlob, 0},
        {"Picture", ftGraphic, 0}, {"Guid", ftGuid, 38},
    };
    for (const auto& c : columns) m_data.FieldDefs().Add(c.name, c.type, c.size);
    m_data.Open();
    m_data.Append();
  }

  // A misspelt column name throws in FieldByName, so the reference is never made from a null
  // pointer.
  TField& F(const char* name) { return *m_data.FieldByName(name); }

  TInMemoryDataSet m_data;
  // Expected texts such as 3/15/2024 and ($5.00) depend on the format settings. Members are
  // initialised before the constructor body runs, so these are in place before the data set opens.
  ScopedFormatSettings m_settings{DefaultFormatSettings()};
};

// Turns the outcome into a string the tables can compare: the message of an Exception, or "" when
// the body ran through. An exception of an unrelated type is not caught here and fails the test.
template <class Body>
std::string ErrorOf(Body&& body) {
  try {
    body();
  } catch (const Exception& e) {
    return e.what();
  }
  return "";
}

TEST_F(FieldConversionTest, EachFieldTypeHasItsClassAndDataSize) {
  // For text, DataSize has room for a terminator: Str takes 10 + 1 = 11 bytes, Wide (10 + 1) * 2 =
  // 22. Raw and VarRaw also take one byte more than their Size of 4. BLOB fields report 0.
  const struct {
    const char* field;
    const char* className;
    int dataSize;
  } cases[] = {
      {"Str", "TStringField", 11},          {"Fixed", "TStringField", 7},    {"Wide", "TWideStringField", 22},
      {"Small", "TSmallintField", 2},       {"Int", "TIntegerField", 4},     {"Word", "TWordField", 2},
      {"Auto", "TAutoIncField", 4},         {"Large", "TLargeintField", 8},  {"Float", "TFloatField", 8},
      {"Money", "TCurrencyField", 8},       {"Flag", "TBooleanField", 2},    {"Day", "TDateField", 4},
      {"Clock", "TTimeField", 4},           {"Moment", "TDateTimeField", 8}, {"Stamp", "TSQLTimeStampField", 16},
      {"Raw", "TBytesField", 5},            {"VarRaw", "TVarBytesField", 5}, {"Memo", "TMemoField", 0},
      {"Rich", "TBlobField", 0},            {"Blob", "TBlobField", 0},       {"Picture", "TGraphicField", 0},
      {"Guid", "TGuidField", 39},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(F(c.field).ClassName(), c.className) << c.field;
    EXPECT_EQ(F(c.field).DataSize(), c.dataSize) << c.field;
    // FieldDataSize must reach the same number from type and size alone, without a field object.
    EXPECT_EQ(F(c.field).DataSize(), FieldDataSize(F(c.field).DataType(), F(c.field).Size())) << c.field;
  }
}

TEST_F(FieldConversionTest, TextInAndOut) {
  // An empty error means the text is accepted. Integers may have blanks around them and may be
  // hexadecimal after a dollar sign: $1F is 16 + 15 = 31. Text that is too long is treated
  // differently by type: Str cuts it to 10 characters, while Raw refuses 5 bytes for its 4. The
  // expected value is a std::string because the padded Raw value contains zero bytes, at which a
  // plain C string would end.
  const struct {
    const char* field;
    const char* in;
    std::string asString;  // what AsString gives back
    const char* error;     // the message when the text is refused
  } cases[] = {
      {"Str", "Hello", "Hello", ""},
      {"Str", "Hello world of text", "Hello worl", ""},  // cut to Size
      {"Fixed", "ab  ", "ab", ""},                        // fixed text reads without trailing blanks
      {"Wide", "Z\xFCrich", "Z\xFCrich", ""},
      {"Small", "-32768", "-32768", ""},
      {"Small", "32768", "", "32768 is not a valid value for field 'Small'. The allowed range is -32768 to 32767"},
      {"Word", "65535", "65535", ""},
      {"Word", "-1", "", "-1 is not a valid value for field 'Word'. The allowed range is 0 to 65535"},
      {"Int", " 42 ", "42", ""},
      {"Int", "$1F", "31", ""},
      {"Int", "12abc", "", "'12abc' is not a valid integer value for field 'Int'"},
      {"Large", "9223372036854775807", "9223372036854775807", ""},
      {"Float", "1.5", "1.5", ""},
      {"Float", "-1E-7", "-1E-7", ""},
      {"Float", "1,5", "", "'1,5' is not a valid floating point value for field 'Float'"},
      {"Money", "2.125", "2.125", ""},
      {"Flag", "t", "True", ""},
      {"Flag", "FALSE", "False", ""},
      {"Flag", "no", "", "'no' is not a valid boolean value for field 'Flag'"},
      {"Day", "3/15/2024", "3/15/2024", ""},
      {"Day", "2024-02-30", "", "'2024-02-30' is not a valid date"},
      {"Clock", "1:30:15 PM", "1:30:15 PM", ""},
      {"Moment", "3/15/2024 1:30:00 PM", "3/15/2024 1:30:00 PM", ""},
      {"Moment", "3/15/2024", "3/15/2024", ""},  // midnight shows the date alone
      {"Stamp", "12/31/1999 11:59:59 PM", "12/31/1999 11:59:59 PM", ""},
      {"Raw", "ab", std::string("ab\0\0", 4), ""},  // padded with zero bytes to Size
      {"Raw", "abcde", "", "Invalid variant type or size for field 'Raw'"},
      {"Memo", "line 1\r\nline 2", "line 1\r\nline 2", ""},
      {"Guid", "{01234567-89AB-CDEF-0123-456789ABCDEF}", "{01234567-89AB-CDEF-0123-456789ABCDEF}", ""},
  };
  for (const auto& c : cases) {
    TField& field = F(c.field);
    // Rows share fields, so the value of the row before has to go first. Otherwise the IsNull
    // check after a refused text would meet that old value, such as -32768 in Small.
    field.Clear();
    const std::string error = ErrorOf([&] { field.SetAsString(c.in); });
    EXPECT_EQ(error, c.error) << c.field << " <- " << c.in;
    if (error.empty()) {
      EXPECT_EQ(field.GetAsString(), c.asString) << c.field << " <- " << c.in;
    } else {
      EXPECT_TRUE(field.IsNull()) << c.field << ": a refused text leaves the field as it was";
    }
  }
}

TEST_F(FieldConversionTest, NumbersDatesAndBooleansInAndOut) {
  // A whole number of days; the tests add the time of day as a fraction, so + 0.75 means 6 PM.
  const TDateTime march15 = EncodeDate(2024, 3, 15);
  // Below zero the two parts of a TDateTime run in opposite directions. For -1.25 the whole part
  // goes back one day from 12/30/1899 to 12/29, and the fraction .25 still counts forward from
  // midnight, which gives 6:00 AM.
  const struct {
    const char* field;
    std::function<void(TField&)> set;
    const char* asString;
    double asFloat;
  } cases[] = {
      {"Str", [](TField& f) { f.SetAsInteger(-42); }, "-42", -42},
      {"Str", [](TField& f) { f.SetAsFloat(2.5); }, "2.5", 2.5},
      {"Str", [](TField& f) { f.SetAsBoolean(true); }, "T", 0},
      {"Str", [&](TField& f) { f.SetAsDateTime(march15); }, "3/15/2024", 0},
      {"Wide", [](TField& f) { f.SetAsFloat(0.25); }, "0.25", 0.25},
      {"Int", [](TField& f) { f.SetAsFloat(2.5); }, "3", 3},  // halves away from zero
      {"Int", [](TField& f) { f.SetAsFloat(-2.5); }, "-3", -3},
      {"Int", [](TField& f) { f.SetAsLargeint(-7); }, "-7", -7},
      {"Large", [](TField& f) { f.SetAsInteger(-5); }, "-5", -5},
      {"Large", [](TField& f) { f.SetAsFloat(1e15); }, "1000000000000000", 1e15},
      {"Float", [](TField& f) { f.SetAsInteger(7); }, "7", 7},
      {"Float", [](TField& f) { f.SetAsFloat(1.0 / 3.0); }, "0.333333333333333", 1.0 / 3.0},
      {"Flag", [](TField& f) { f.SetAsInteger(5); }, "True", 0},
      {"Day", [&](TField& f) { f.SetAsDateTime(march15 + 0.75); }, "3/15/2024", march15},  // the time is dropped
      {"Day", [&](TField& f) { f.SetAsFloat(march15); }, "3/15/2024", march15},
      {"Clock", [](TField& f) { f.SetAsDateTime(0.5); }, "12:00:00 PM", 0.5},
      {"Clock", [&](TField& f) { f.SetAsDateTime(march15 + 0.25); }, "6:00:00 AM", 0.25},  // the day is dropped
      {"Moment", [&](TField& f) { f.SetAsDateTime(march15 + 0.5); }, "3/15/2024 12:00:00 PM", march15 + 0.5},
      {"Moment", [](TField& f) { f.SetAsDateTime(-1.25); }, "12/29/1899 6:00:00 AM", -1.25},
      {"Stamp", [&](TField& f) { f.SetAsDateTime(march15 + 0.5); }, "3/15/2024 12:00:00 PM", march15 + 0.5},
  };
  for (const auto& c : cases) {
    TField& field = F(c.field);
    c.set(field);
    EXPECT_EQ(field.GetAsString(), c.asString) << c.field;
    // Zero in the table means that the row makes no claim about the number, as for the text "T",
    // which is not one.
    if (c.asFloat != 0) {
      EXPECT_DOUBLE_EQ(field.GetAsFloat(), c.asFloat) << c.field;
    }
  }
}

TEST_F(FieldConversionTest, ConversionsAFieldDoesNotOfferAreRefused) {
  // Two kinds of refusal: the first five rows ask for a conversion the field class does not have,
  // the last two for one it has but whose value does not fit. 1LL << 40 is 1099511627776, beyond
  // the 32 bits of GetAsInteger, although the field itself holds it.
  const struct {
    const char* field;
    std::function<void(TField&)> use;
    const char* error;
  } cases[] = {
      {"Int", [](TField& f) { f.SetAsBoolean(true); }, "Cannot access field 'Int' as type Boolean"},
      {"Int", [](TField& f) { f.GetAsDateTime(); }, "Cannot access field 'Int' as type DateTime"},
      {"Flag", [](TField& f) { f.SetAsFloat(1); }, "Cannot access field 'Flag' as type Float"},
      {"Day", [](TField& f) { f.SetAsInteger(1); }, "Cannot access field 'Day' as type Integer"},
      {"Memo", [](TField& f) { f.GetAsInteger(); }, "Cannot access field 'Memo' as type Integer"},
      {"Large", [](TField& f) { f.SetAsLargeint(1LL << 40); f.GetAsInteger(); },
       "1099511627776 is not a valid value for field 'Large'. The allowed range is -2147483648 to 2147483647"},
      {"Str", [](TField& f) { f.SetAsString("x1"); f.GetAsInteger(); }, "'x1' is not a valid integer value"},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorOf([&] { c.use(F(c.field)); }), c.error) << c.field;
}

TEST_F(FieldConversionTest, NullReadsAsTheEmptyValueOfEachKind) {
  for (TField* field : m_data.Fields()) {
    if (field->DataType() == ftAutoInc) continue;
    field->Clear();
    SCOPED_TRACE(field->FieldName());
    EXPECT_TRUE(field->IsNull());
    EXPECT_EQ(field->GetAsString(), "");
    EXPECT_TRUE(VarIsNull(field->GetAsVariant()));
    // BLOB fields are left out because their Text can be a label for the kind instead of the
    // value, as checked for Blob below.
    if (!field->IsBlobField()) {
      EXPECT_EQ(field->Text(), "");
    }
  }
  EXPECT_EQ(F("Blob").Text(), "(Blob)");  // binary BLOBs show their kind, in capitals once they hold a value
  // Reading NULL as a number gives 0 instead of an error, so a caller who must tell NULL from a
  // stored 0 has to ask IsNull.
  EXPECT_EQ(F("Int").GetAsInteger(), 0);
  EXPECT_EQ(F("Float").GetAsFloat(), 0);
  EXPECT_FALSE(F("Flag").GetAsBoolean());
  EXPECT_EQ(F("Moment").GetAsDateTime(), 0);
  // NULL text counts as 0 here, although text that is not a number, such as "x1", is refused.
  EXPECT_EQ(F("Str").GetAsInteger(), 0);
  EXPECT_EQ(F("Memo").DisplayText(), "(Memo)");
  // An empty text clears a number, a date and (with both names) a Boolean.
  F("Int").SetAsInteger(1);
  // The field holds 1 at this point, so IsNull proves that the empty text did the clearing.
  F("Int").SetAsString("");
  EXPECT_TRUE(F("Int").IsNull());
  F("Day").SetAsDateTime(1);
  F("Day").SetAsString("");
  EXPECT_TRUE(F("Day").IsNull());
  F("Flag").SetAsBoolean(true);
  F("Flag").SetAsString("");
  EXPECT_TRUE(F("Flag").IsNull());
  // The empty text is stored as NULL, as the engine stores it.
  F("Str").SetAsString("");
  EXPECT_TRUE(F("Str").IsNull());
}

TEST_F(FieldConversionTest, VariantsInAndOut) {
  // The type that comes out belongs to the field, not to the variant that went in: Int takes the
  // string "12" and answers varInteger. Small answers varInteger too, and Day and Moment both
  // answer varDate.
  const struct {
    const char* field;
    TPlatformVariant in;
    std::uint16_t outType;
    const char* asString;
  } cases[] = {
      {"Str", VarFromDouble(1.5), varString, "1.5"},
      {"Wide", VarFromString("abc"), varOleStr, "abc"},
      {"Int", VarFromString("12"), varInteger, "12"},
      {"Int", VarFromDouble(2.5), varInteger, "3"},
      {"Small", VarFromInteger(-3), varInteger, "-3"},
      {"Large", VarFromInt64(1LL << 40), varInt64, "1099511627776"},
      {"Float", VarFromInteger(4), varDouble, "4"},
      {"Money", VarFromDouble(1.25), varCurrency, "1.25"},
      {"Flag", VarFromString("True"), varBoolean, "True"},
      {"Flag", VarFromInteger(0), varBoolean, "False"},
      {"Day", VarFromString("3/15/2024"), varDate, "3/15/2024"},
      {"Moment", VarFromDateTime(45366.5), varDate, "3/15/2024 12:00:00 PM"},
      {"Raw", VarFromBytes(std::vector<std::byte>{std::byte{1}, std::byte{2}, std::byte{3}, std::byte{4}}),
       varArray | varByte, "\x01\x02\x03\x04"},
      {"Memo", VarFromString("note"), varString, "note"},
  };
  for (const auto& c : cases) {
    TField& field = F(c.field);
    field.SetAsVariant(c.in);
    const TPlatformVariant out = field.GetAsVariant();
    EXPECT_EQ(out.VType, c.outType) << c.field;
    EXPECT_EQ(field.GetAsString(), c.asString) << c.field;
    // A NULL variant has the same effect as Clear, whatever the field type.
    field.SetAsVariant(VarNull());
    EXPECT_TRUE(field.IsNull()) << c.field;
  }
}

TEST_F(FieldConversionTest, TheFieldDataFormIsTheSharedOne) {
  const TDateTime moment = EncodeDate(2000, 1, 1) + 0.5;  // TDateTime 36526.5
  F("Day").SetAsDateTime(moment);
  F("Clock").SetAsDateTime(moment);
  F("Moment").SetAsDateTime(moment);
  F("Flag").SetAsBoolean(true);
  F("Wide").SetAsWideString(u"\u20ac1");
  // GetData writes through an untyped pointer, so each buffer must match the native form: 4 bytes
  // for Day and Clock, 8 for Moment, 2 for Flag.
  std::int32_t day = 0;
  std::int32_t milliseconds = 0;
  double moment_ms = 0;
  std::int16_t flag = 0;
  // Size 10 plus the terminator, 22 bytes in all, which is the DataSize of Wide.
  char16_t wide[11] = {};
  // ASSERT rather than EXPECT: without a delivered value the comparisons below would look at the
  // buffers' initial zeros.
  ASSERT_TRUE(F("Day").GetData(&day));
  ASSERT_TRUE(F("Clock").GetData(&milliseconds));
  ASSERT_TRUE(F("Moment").GetData(&moment_ms));
  ASSERT_TRUE(F("Flag").GetData(&flag));
  ASSERT_TRUE(F("Wide").GetData(wide));
  // The day number is the whole part of the TDateTime plus 693594: 36526 + 693594 = 730120.
  EXPECT_EQ(day, 730120);                    // day 1 is 0001-01-01
  EXPECT_EQ(milliseconds, 43200000);         // since midnight
  // Moment holds milliseconds in a double. The product is a whole number well below 2^53, so it is
  // exact and EXPECT_EQ is good enough.
  EXPECT_EQ(moment_ms, (36526.5 + 693594) * 86400000.0);
  // True is stored as -1, all 16 bits set, so code reading the raw form must not compare it with
  // 1.
  EXPECT_EQ(flag, -1);
  EXPECT_EQ(std::u16string(wide), u"\u20ac1");
  // And back: the native forms set directly read as the same values.
  const std::int32_t otherDay = 693594;  // 1899-12-30
  F("Day").SetData(&otherDay);
  EXPECT_EQ(F("Day").GetAsDateTime(), 0);
  // February 29 exists in 2024 but not in 2023, so the last check differs in the year that makes
  // the date impossible. It raises EConvertError, not EDatabaseError.
  TSQLTimeStamp stamp{2024, 2, 29, 23, 59, 58, 999};
  F("Stamp").SetAsSQLTimeStamp(stamp);
  const TSQLTimeStamp back = F("Stamp").GetAsSQLTimeStamp();
  EXPECT_EQ(back.Year, 2024);
  EXPECT_EQ(back.Day, 29);
  EXPECT_EQ(back.Fractions, 999u);
  EXPECT_THROW(F("Stamp").SetAsSQLTimeStamp(TSQLTimeStamp{2023, 2, 29, 0, 0, 0, 0}), EConvertError);
}

TEST_F(FieldConversionTest, DisplayAndEditFormats) {
  // static_cast does not check at run time, so each column must really have a class derived from
  // the one named here.
  auto& money = static_cast<TFloatField&>(F("Money"));
  auto& real = static_cast<TFloatField&>(F("Float"));
  auto& count = static_cast<TIntegerField&>(F("Int"));
  auto& day = static_cast<TDateTimeField&>(F("Day"));
  auto& flag = static_cast<TBooleanField&>(F("Flag"));
  real.SetAsFloat(1234.5);
  EXPECT_EQ(real.DisplayText(), "1234.5");
  real.DisplayFormat = "#,##0.00";
  EXPECT_EQ(real.DisplayText(), "1,234.50");
  EXPECT_EQ(real.Text(), "1,234.50");  // the edit text uses DisplayFormat without an EditFormat
  // From here the edit text has its own format: one decimal is required and up to three are shown,
  // hence 1234.5 without grouping.
  real.EditFormat = "0.0##";
  EXPECT_EQ(real.Text(), "1234.5");
  real.Precision = 3;
  // Precision takes effect once no DisplayFormat is set: three significant digits turn 1234.5 into
  // 1.23E3.
  real.DisplayFormat.clear();
  EXPECT_EQ(real.DisplayText(), "1.23E3");
  // With no format set, the currency style applies to display alone; the edit text stays a plain
  // number.
  money.SetAsFloat(-5);
  EXPECT_EQ(money.DisplayText(), "($5.00)");
  EXPECT_EQ(money.Text(), "-5");
  count.SetAsInteger(7);
  // The zeros pad the display only, and GetAsString keeps returning the bare number.
  count.DisplayFormat = "000";
  EXPECT_EQ(count.DisplayText(), "007");
  EXPECT_EQ(count.GetAsString(), "7");
  day.SetAsDateTime(EncodeDate(2024, 3, 5));
  // Unlike the float field above, a date field does not use DisplayFormat for its edit text when
  // EditFormat is empty.
  day.DisplayFormat = "yyyy-mm-dd";
  EXPECT_EQ(day.DisplayText(), "2024-03-05");
  EXPECT_EQ(day.Text(), "3/5/2024");
  // The name for true comes first. Input may be just the start of a name in either case, so "y"
  // selects Yes, and GetAsString then returns these names instead of True and False.
  flag.SetDisplayValues("Yes;No");
  flag.SetAsString("y");
  EXPECT_TRUE(flag.GetAsBoolean());
  EXPECT_EQ(flag.DisplayText(), "Yes");
  flag.SetAsString("N");
  EXPECT_EQ(flag.GetAsString(), "No");
  // DisplayText calls the handler with true, Text with false. The handler reads the value through
  // GetAsString, because asking for Text or DisplayText in here would call it again.
  F("Str").OnGetText = [](TField& field, std::string& text, bool displayText) {
    text = (displayText ? "[" : "<") + field.GetAsString() + (displayText ? "]" : ">");
  };
  // Stores through SetAsString, since SetText is what leads here. "hi" becomes "hi!", and the get
  // handler then wraps it as [hi!] or <hi!>.
  F("Str").OnSetText = [](TField& field, const std::string& text) { field.SetAsString(text + "!"); };
  F("Str").SetText("hi");
  EXPECT_EQ(F("Str").DisplayText(), "[hi!]");
  EXPECT_EQ(F("Str").Text(), "<hi!>");
}

TEST_F(FieldConversionTest, BlobFieldsGoThroughStreams) {
  auto& memo = static_cast<TBlobField&>(F("Memo"));
  auto& blob = static_cast<TBlobField&>(F("Blob"));
  memo.SetAsString("first");
  EXPECT_EQ(memo.GetAsString(), "first");
  EXPECT_EQ(memo.BlobSize(), 5);
  EXPECT_TRUE(memo.Modified);
  // The label is in capitals now that the memo holds a value; an empty one shows (Memo). Text
  // returns the content itself.
  EXPECT_EQ(memo.DisplayText(), "(MEMO)");
  EXPECT_EQ(memo.Text(), "first");
  memo.SetAsWideString(u"\u00e9t\u00e9");  // memo text is Windows-1252
  EXPECT_EQ(memo.GetAsString(), "\xE9t\xE9");
  // The euro sign U+20AC becomes the bytes AC 20 and x becomes 78 00. The expected string needs
  // its explicit length of 4 because the last byte is zero.
  blob.SetAsWideString(u"\u20acx");  // an ftBlob holds UTF-16LE
  EXPECT_EQ(blob.GetAsString(), std::string("\xAC\x20x\0", 4));
  EXPECT_EQ(blob.GetAsWideString(), u"\u20acx");
  const std::vector<std::byte> bytes(100000, std::byte{0x5A});
  F("Picture").SetAsBytes(bytes);
  EXPECT_EQ(F("Picture").GetAsBytes(), bytes);
  // Cleared before the post, so that NULL is what the record stores; it is checked again after
  // Post.
  memo.Clear();
  EXPECT_TRUE(memo.IsNull());
  m_data.FieldByName("Str")->SetAsString("row");
  // Ends the append and leaves the data set browsing. From here the BLOB fields read from the
  // stored record, and writing to them is refused.
  m_data.Post();
  EXPECT_FALSE(static_cast<TBlobField&>(F("Picture")).Modified);  // the post took the value
  EXPECT_EQ(static_cast<TBlobField&>(F("Picture")).BlobSize(), 100000);
  EXPECT_TRUE(F("Memo").IsNull());
  EXPECT_THROW(F("Memo").SetAsString("x"), EDatabaseError);  // browsing: no write stream
}

TEST_F(FieldConversionTest, AssignCopiesAValueAcrossTypes) {
  // Assign need not give the text a setter would: Flag to Str yields "True", while SetAsBoolean on
  // Str stores "T". Moment to Day loses the time of 1 PM.
  const struct {
    const char* from;
    std::function<void(TField&)> set;
    const char* to;
    const char* expected;
  } cases[] = {
      {"Str", [](TField& f) { f.SetAsString("12"); }, "Int", "12"},
      {"Int", [](TField& f) { f.SetAsInteger(12); }, "Wide", "12"},
      {"Float", [](TField& f) { f.SetAsFloat(2.5); }, "Money", "2.5"},
      {"Moment", [](TField& f) { f.SetAsString("3/15/2024 1:00:00 PM"); }, "Day", "3/15/2024"},
      {"Flag", [](TField& f) { f.SetAsBoolean(true); }, "Str", "True"},
      {"Int", [](TField& f) { f.Clear(); }, "Float", ""},
      {"Memo", [](TField& f) { f.SetAsString("text"); }, "Blob", "text"},
  };
  for (const auto& c : cases) {
    c.set(F(c.from));
    // Gives the target a value of its own first, so that an Assign that did nothing would be
    // noticed, above all in the NULL row, where Float has to go from 9 to empty.
    F(c.to).SetAsVariant(VarFromInteger(9));
    F(c.to).Assign(F(c.from));
    EXPECT_EQ(F(c.to).GetAsString(), c.expected) << c.from << " -> " << c.to;
  }
}

}  // namespace
}  // namespace platform::testutil
