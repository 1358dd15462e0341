#include "engine/storage/base/value_copy.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "engine/storage/base/byte_codec.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/memory_manager.h"
#include "engine/storage/base/sql_types.h"
#include "platform/exception.h"

namespace vsx {
namespace {

using namespace platform;

std::vector<std::byte> Bytes(std::initializer_list<int> values) {
  std::vector<std::byte> out;
  for (int v : values) out.push_back(static_cast<std::byte>(v));
  return out;
}

TEST(CopyValueToNewMemoryTest, CopiesTextWithItsTerminatorAndOtherTypesBySize) {
  const std::int64_t before = EngineMemoryManager().AllocatedBytes();
  void* dest = nullptr;
  std::int32_t size = 0;
  CopyValueToNewMemory(btString, "abc", dest, size);
  EXPECT_EQ(size, 4);
  EXPECT_EQ(std::memcmp(dest, "abc", 4), 0);
  EngineMemoryManager().FreeAndNillMem(dest);

  CopyValueToNewMemory(btWideChar, u"ab", dest, size);
  EXPECT_EQ(size, 6);
  EXPECT_EQ(std::memcmp(dest, u"ab", 6), 0);
  EngineMemoryManager().FreeAndNillMem(dest);

  const std::int64_t large = -5;
  CopyValueToNewMemory(btLargeint, &large, dest, size);
  EXPECT_EQ(size, 8);
  EXPECT_EQ(std::memcmp(dest, &large, 8), 0);
  EngineMemoryManager().FreeAndNillMem(dest);
  EXPECT_EQ(EngineMemoryManager().AllocatedBytes(), before);
}

TEST(CopyValueToNewMemoryTest, FailuresAreReportedAndLeaveNothingAllocated) {
  const std::int64_t before = EngineMemoryManager().AllocatedBytes();
  const int value = 7;
  const struct {
    std::uint8_t type;
    const void* data;
    int code;
  } cases[] = {
      {0, &value, 30050}, {25, &value, 30050}, {btInteger, nullptr, 30054}, {btString, nullptr, 30054}};
  for (const auto& c : cases) {
    void* dest = reinterpret_cast<void*>(1);
    std::int32_t size = 99;
    try {
      CopyValueToNewMemory(c.type, c.data, dest, size);
      ADD_FAILURE() << int(c.type);
    } catch (const EVSXException& e) {
      EXPECT_EQ(e.NativeError(), c.code);
    }
    EXPECT_EQ(dest, nullptr);
    EXPECT_EQ(size, 0);
  }
  EXPECT_EQ(EngineMemoryManager().AllocatedBytes(), before);
}

// A field with plain members; any setter can be told to fail.
class FakeField : public TFieldValue {
 public:
  explicit FakeField(TFieldType type) : m_type(type) {}
  TFieldType DataType() const override { return m_type; }
  bool IsNull() const override { return m_null; }
  void Clear() override {
    Check();
    m_null = true;
    m_bytes.clear();
    m_text.clear();
    m_int = 0;
    ++clears;
  }
  std::int32_t GetAsInteger() const override { return static_cast<std::int32_t>(m_int); }
  std::int64_t GetAsLargeint() const override { return m_int; }
  void SetAsLargeint(std::int64_t v) override {
    Check();
    m_int = v;
    m_null = false;
  }
  std::u16string GetAsWideString() const override { return m_text; }
  void SetAsWideString(const std::u16string& v) override {
    Check();
    m_text = v;
    m_null = false;
  }
  std::vector<std::byte> GetAsBytes() const override { return m_bytes; }
  void SetAsBytes(std::span<const std::byte> v) override {
    Check();
    m_bytes.assign(v.begin(), v.end());
    m_null = false;
    ++byteWrites;
  }
  std::vector<std::byte> ReadBlob() const override { return m_bytes; }
  void WriteBlob(std::span<const std::byte> v) override { SetAsBytes(v); }
  void Assign(const TFieldValue& source) override {
    Check();
    m_null = source.IsNull();
    m_int = source.GetAsInteger();
    ++assigns;
  }

  FakeField& WithInt(std::int64_t v) {
    m_int = v;
    m_null = false;
    return *this;
  }
  FakeField& WithBytes(std::vector<std::byte> v) {
    m_bytes = std::move(v);
    m_null = false;
    return *this;
  }
  FakeField& WithText(std::u16string v) {
    m_text = std::move(v);
    m_null = false;
    return *this;
  }
  void Check() const {
    if (failWrites) throw EConvertError("field is read-only");
  }

  bool failWrites = false;
  int clears = 0, byteWrites = 0, assigns = 0;

 private:
  TFieldType m_type;
  bool m_null = true;
  std::int64_t m_int = 0;
  std::vector<std::byte> m_bytes;
  std::u16string m_text;
};

TEST(CopyFieldValueTest, VarBytesAreWrittenOnlyWhenTheyDiffer) {
  FakeField source(ftVarBytes), dest(ftVarBytes);
  source.WithBytes(Bytes({1, 2}));
  dest.WithBytes(Bytes({1, 2}));
  CopyFieldValue(source, dest);
  EXPECT_EQ(dest.byteWrites, 0);
  source.WithBytes(Bytes({3}));
  CopyFieldValue(source, dest);
  EXPECT_EQ(dest.GetAsBytes(), Bytes({3}));
  FakeField nullSource(ftVarBytes);
  CopyFieldValue(nullSource, dest);
  EXPECT_TRUE(dest.IsNull());
}

TEST(CopyFieldValueTest, LargeintsAndNulls) {
  FakeField source(ftLargeint), dest(ftLargeint);
  source.WithInt(0x123456789ALL);
  CopyFieldValue(source, dest);
  EXPECT_EQ(dest.GetAsLargeint(), 0x123456789ALL);
  FakeField nullSource(ftLargeint);
  CopyFieldValue(nullSource, dest);
  EXPECT_TRUE(dest.IsNull());
  // Into a 64-bit field from a 32-bit one; a null stays null instead of becoming 0.
  FakeField small(ftInteger), big(ftLargeint);
  small.WithInt(-7);
  CopyFieldValue(small, big);
  EXPECT_EQ(big.GetAsLargeint(), -7);
  CopyFieldValue(FakeField(ftInteger), big);
  EXPECT_TRUE(big.IsNull());
}

TEST(CopyFieldValueTest, BlobsDropTheGraphicHeaderOnlyWhenItFits) {
  const struct {
    std::vector<std::byte> in, out;
  } cases[] = {
      {Bytes({1, 0, 0, 1, 2, 0, 0, 0, 0xAA, 0xBB}), Bytes({0xAA, 0xBB})},
      {Bytes({1, 0, 0, 1, 3, 0, 0, 0, 0xAA, 0xBB}), Bytes({1, 0, 0, 1, 3, 0, 0, 0, 0xAA, 0xBB})},
      {Bytes({1, 0, 0, 1, 0, 0, 0}), Bytes({1, 0, 0, 1, 0, 0, 0})},
      {Bytes({1, 0, 0, 1, 0, 0, 0, 0}), Bytes({})},
      {Bytes({}), Bytes({})},
  };
  for (const auto& c : cases) {
    FakeField source(ftGraphic), dest(ftBlob);
    source.WithBytes(c.in);
    CopyFieldValue(source, dest);
    EXPECT_EQ(dest.ReadBlob(), c.out) << c.in.size();
  }
}

TEST(CopyFieldValueTest, WideTextMovesToAndFromBlobsAsUtf16LittleEndian) {
  FakeField text(ftWideString), blob(ftMemo);
  text.WithText(u"A\u00E9");
  CopyFieldValue(text, blob);
  EXPECT_EQ(blob.ReadBlob(), Bytes({0x41, 0, 0xE9, 0}));
  FakeField back(ftWideString), odd(ftBlob);
  odd.WithBytes(Bytes({0x41, 0, 0xE9, 0, 0x7F}));
  CopyFieldValue(odd, back);
  EXPECT_EQ(back.GetAsWideString(), u"A\u00E9");
}

TEST(CopyFieldValueTest, OtherPairsUseAssign) {
  FakeField source(ftInteger), dest(ftString);
  source.WithInt(5);
  CopyFieldValue(source, dest);
  EXPECT_EQ(dest.assigns, 1);
}

// A failed write reaches the caller instead of returning as if the value were copied.
TEST(CopyFieldValueTest, FailuresReachTheCaller) {
  const struct {
    TFieldType from, to;
  } pairs[] = {{ftVarBytes, ftVarBytes}, {ftLargeint, ftLargeint}, {ftBlob, ftBlob},
               {ftWideString, ftMemo},   {ftBlob, ftWideString},   {ftInteger, ftLargeint},
               {ftInteger, ftString}};
  for (const auto& p : pairs) {
    FakeField source(p.from), dest(p.to);
    source.WithInt(1).WithBytes(Bytes({1})).WithText(u"x");
    dest.failWrites = true;
    EXPECT_THROW(CopyFieldValue(source, dest), EConvertError) << int(p.from) << " -> " << int(p.to);
  }
}

}  // namespace
}  // namespace vsx
