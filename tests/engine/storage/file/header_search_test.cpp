#include "engine/storage/file/header_search.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/storage/file/database_file.h"
#include "tests/platform/child_process.h"

namespace vsx {
namespace {

// 16 signature characters followed by the own-size field.
std::string SignatureWithSize(std::uint16_t size) {
  std::string s = "VORSAL1XDATABASE";
  s.push_back(static_cast<char>(size & 0xFF));
  s.push_back(static_cast<char>(size >> 8));
  return s;
}

std::optional<std::int64_t> SearchIn(const std::string& file, int* reads = nullptr) {
  return SearchHeader(static_cast<std::int64_t>(file.size()),
                      [&](std::int64_t at, std::span<std::byte> buffer, std::size_t& done) {
                        if (reads) ++*reads;
                        const auto pos = static_cast<std::size_t>(at);
                        done = pos >= file.size() ? 0 : std::min(buffer.size(), file.size() - pos);
                        std::memcpy(buffer.data(), file.data() + pos, done);
                        return true;
                      });
}

TEST(HeaderSearchTest, FindsTheLowestSignatureFollowedBy76) {
  const std::string good = SignatureWithSize(76);
  const std::string wrongSize = SignatureWithSize(77);
  auto at = [&](std::size_t offset, std::size_t total) {
    std::string file(total, 'x');
    file.replace(offset, good.size(), good);
    return file;
  };
  struct Case {
    std::string file;
    std::optional<std::int64_t> expected;
  };
  const Case cases[] = {
      {at(0, 500), 0},
      {at(1, 500), 1},
      {wrongSize + at(0, 300), 18},  // a signature with another size is skipped
      {at(9982, 30000), 9982},       // the last offset of the first window
      {at(9983, 30000), 9983},       // its size field lies beyond the first window
      {at(9990, 30000), 9990},       // crosses the first window's end
      {at(19968, 19986), 19968},     // ends exactly at the end of the file
      {at(25000, 40000).replace(30000, 18, good), 25000},
      {std::string(20000, 'x'), std::nullopt},
      {good.substr(0, 17), std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SearchIn(c.file), c.expected) << c.file.size();
  }
  int reads = 0;
  EXPECT_EQ(SearchIn(at(0, 100000), &reads), 0);
  EXPECT_EQ(reads, 1);  // an ordinary file costs one read
}

TEST(HeaderSearchTest, FindHeaderRestoresTheFilePointer) {
  testing_support::TempDir dir;
  TVSXDatabaseFile file;
  file.CreateFile(dir.File("f"));
  std::string content(12345, 'q');
  content.replace(10000, 18, SignatureWithSize(76));
  std::vector<std::byte> bytes(content.size());
  std::memcpy(bytes.data(), content.data(), bytes.size());
  file.WriteBuffer(bytes, 1, 0);
  file.SetPosition(77);
  std::int64_t position = -5;
  EXPECT_TRUE(file.FindHeader(position));
  EXPECT_EQ(position, 10000);
  EXPECT_EQ(file.GetPosition(), 77);
  file.SetSize(10000);
  EXPECT_FALSE(file.FindHeader(position));
  EXPECT_EQ(position, 0);
}

}  // namespace
}  // namespace vsx
