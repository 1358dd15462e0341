// A BLOB field reads its whole value through its dataset's stream, sized by
// what the stream says it holds; a stream that says more or less than it
// holds still gives exactly its contents.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/data_access/blob_fields.h"
#include "platform/memory_stream.h"
#include "tests/support/in_memory_data_set.h"

namespace platform {
namespace {

// A stream of the given contents whose size is off by a set number of bytes.
class MisSizedStream : public TStream {
 public:
  MisSizedStream(std::vector<std::byte> contents, std::int64_t error) : m_contents(std::move(contents)), m_error(error) {}
  std::int64_t GetSize() override { return m_contents.Size() + m_error; }
  void SetSize(std::int64_t) override {}
  std::int32_t Read(void* buffer, std::int32_t count) override { return m_contents.Read(buffer, count); }
  std::int32_t Write(const void*, std::int32_t) override { return 0; }
  std::int64_t Seek(std::int64_t offset, int origin) override { return m_contents.Seek(offset, origin); }

 private:
  TMemoryStream m_contents;
  std::int64_t m_error;
};

// One row whose BLOB reads through a stream that misstates its size.
class MisSizedBlobs : public testutil::TInMemoryDataSet {
 public:
  std::vector<std::byte> contents;
  std::int64_t sizeError = 0;

  std::unique_ptr<TStream> CreateBlobStream(TField* field, TBlobStreamMode mode) override {
    if (mode != bmRead) return TInMemoryDataSet::CreateBlobStream(field, mode);
    return std::make_unique<MisSizedStream>(contents, sizeError);
  }
};

TEST(BlobReadTest, AValueReadsWhole_WhateverSizeItsStreamSays) {
  MisSizedBlobs data;
  data.FieldDefs().Add("Data", ftBlob);
  data.Open();
  data.Append();
  data.FieldByName("Data")->SetAsString("x");  // not NULL, so the read asks the stream
  data.Post();
  auto& field = static_cast<TBlobField&>(*data.FieldByName("Data"));
  for (std::size_t length : {std::size_t{0}, std::size_t{1}, std::size_t{4095}, std::size_t{4097}, std::size_t{70000}}) {
    data.contents.resize(length);
    for (std::size_t i = 0; i < length; ++i) data.contents[i] = static_cast<std::byte>(i * 7 + length);
    const std::string text(reinterpret_cast<const char*>(data.contents.data()), length);
    for (std::int64_t error : {-70001, -4096, -1, 0, 1, 4096, 70001}) {
      SCOPED_TRACE(std::to_string(length) + " bytes, size said off by " + std::to_string(error));
      data.sizeError = error;
      EXPECT_EQ(field.GetAsBytes(), data.contents);
      EXPECT_EQ(field.GetAsString(), text);
    }
  }
}

}  // namespace
}  // namespace platform
