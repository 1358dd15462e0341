// The file format with the engine's real page coder: an enciphered file
// written from the layout tables, and pages of every cipher index.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/storage/base/byte_codec.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/page_coder.h"
#include "engine/storage/file/database_file.h"
#include "engine/storage/file/database_header_io.h"
#include "engine/storage/file/page_codec.h"
#include "engine/storage/file/page_crc.h"
#include "engine/storage/file/page_header.h"
#include "tests/engine/storage/file/file_format_fixtures.h"
#include "tests/platform/child_process.h"

namespace vsx {
namespace {

using fixtures::Bytes;
using fixtures::Cat;
using fixtures::Hex;
using fixtures::Zeros;

std::uint32_t g_next = 0;
std::uint32_t CountingRandom(std::uint32_t bound) {
  return g_next++ % bound;
}
void NoSleep(int) {}

Bytes ReadAll(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  Bytes out(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) out[i] = static_cast<std::byte>(text[i]);
  return out;
}

TEST(EncryptedFileTest, AnEncipheredFileFollowsTheLayoutAndOpensOnlyWithItsPassword) {
  testing_support::TempDir dir;
  const std::string name = dir.File("enc.zlv");
  g_next = 0;
  TVSXDatabaseFile file;
  TVSXDatabaseHeader header;
  CreateDatabaseFile(file, header, name, "Tajn\xe9 heslo", 3, 4096, 8, CountingRandom, NoSleep);

  // One record page written through the page coder, page 2 (not a map page).
  Bytes page(4096, std::byte{0});
  InitPageHeader(page);
  SetPageType(page, TVSXPageType::TableRecord);
  SetPageChangeCounter(page, 1000);
  SetPageOwnerObjectId(page, 7);
  for (std::size_t i = 40; i < page.size(); ++i) page[i] = static_cast<std::byte>(i % 251);
  const TVSXPageCipherKey key{true, 3, "Tajn\xe9 heslo"};
  WritePage(file, header.Positions.FirstPagePos + 2 * 4096, page, 2, key, {});
  file.CloseFile();

  // Expected bytes, from the tables: block A with the flag 0xFF; block B with
  // index 3, the check bytes 0..254,0 enciphered, the CRC of the plain ones.
  Bytes check(256);
  for (std::size_t i = 0; i < 256; ++i) check[i] = static_cast<std::byte>(i % 255);
  Bytes crc(4);
  codec::StoreU32LE(crc.data(), PageCRC32(check));
  ASSERT_TRUE(CodeBuffer(3, "Tajn\xe9 heslo", check, TVSXCoderDirection::Encipher));
  Bytes pageHeader = fixtures::kFreshPageHeader;
  codec::StoreI32LE(pageHeader.data() + 4, 1001);  // written once
  pageHeader[8] = std::byte{10};
  Bytes data(page.begin() + 40, page.end());
  codec::StoreU32LE(pageHeader.data() + 14, PageCRC32(data));
  pageHeader[20] = std::byte{3};
  codec::StoreI32LE(pageHeader.data() + 22, 7);
  ASSERT_TRUE(CodeBuffer(3, "Tajn\xe9 heslo", data, TVSXCoderDirection::Encipher));
  const Bytes expected = Cat({fixtures::NewBlockA("FF"), Hex("18 01 03 00"), check, crc, Zeros(16),
                              Hex("14 00"), Zeros(18), Zeros(4), Zeros(2 * 4096), pageHeader, data});
  EXPECT_EQ(ReadAll(name), expected);

  TVSXPassword password{"Tajn\xe9 heslo", 0};
  file.OpenFile(name, kAccessReadOnly, kShareReadWrite);
  const TVSXOpenedHeader opened = OpenDatabaseHeader(file, header, password);
  EXPECT_FALSE(opened.NeedsRepair);
  EXPECT_EQ(password.CryptoAlgorithm, 3);
  Bytes read(4096);
  ASSERT_TRUE(ReadPage(file, header.Positions.FirstPagePos + 2 * 4096, read, 2, key, {}));
  Bytes written = page;
  EXPECT_EQ(read, written);

  TVSXPassword wrong{"tajn\xe9 heslo", 3};
  try {
    OpenDatabaseHeader(file, header, wrong);
    ADD_FAILURE();
  } catch (const EVSXException& e) {
    EXPECT_EQ(e.NativeError(), 30445);
  }
}

TEST(EncryptedFileTest, PagesRoundTripUnderEveryCipherIndex) {
  testing_support::TempDir dir;
  TVSXDatabaseFile file;
  file.CreateFile(dir.File("pages"));
  for (std::uint8_t index = 0; index < 8; ++index) {
    Bytes page(1024, std::byte{0});
    InitPageHeader(page);
    for (std::size_t i = 40; i < page.size(); ++i) page[i] = static_cast<std::byte>(i * 7 + index);
    const TVSXPageCipherKey key{true, index, "pw"};
    WritePage(file, 0, page, 5, key, {});
    Bytes stored(1024);
    ASSERT_TRUE(file.ReadBuffer(stored, 0));
    EXPECT_NE(Bytes(stored.begin() + 40, stored.end()), Bytes(page.begin() + 40, page.end())) << int(index);
    EXPECT_EQ(Bytes(stored.begin(), stored.begin() + 40), Bytes(page.begin(), page.begin() + 40));
    Bytes read(1024);
    ASSERT_TRUE(ReadPage(file, 0, read, 5, key, {}));
    EXPECT_EQ(read, page) << int(index);
  }
}

}  // namespace
}  // namespace vsx
