#include "engine/storage/file/page_codec.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/storage/base/byte_codec.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/file/change_counter.h"
#include "engine/storage/file/database_file.h"
#include "engine/storage/file/page_cipher.h"
#include "engine/storage/file/page_crc.h"
#include "engine/storage/file/page_header.h"
#include "platform/file_faults.h"
#include "tests/engine/storage/file/file_format_fixtures.h"
#include "tests/platform/child_process.h"

namespace vsx {
namespace {

using fixtures::Bytes;

constexpr std::size_t kPage = 256;
constexpr std::int64_t kPos = 380;

class PageCodecTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetPageCoder(fixtures::XorCoder);
    platform::FileFaults::Reset();
    m_name = m_dir.File("pages");
    m_file.CreateFile(m_name);
    m_page.assign(kPage, std::byte{0});
    InitPageHeader(m_page);
    SetPageType(m_page, TVSXPageType::TableRecord);
    SetPageChangeCounter(m_page, 41);
    for (std::size_t i = 40; i < kPage; ++i) m_page[i] = static_cast<std::byte>(i * 3);
  }
  void TearDown() override {
    SetPageCoder(nullptr);
    platform::FileFaults::Reset();
  }
  Bytes OnDisk() {
    Bytes bytes(kPage);
    EXPECT_TRUE(m_file.ReadBuffer(bytes, kPos));
    return bytes;
  }

  testing_support::TempDir m_dir;
  std::string m_name;
  TVSXDatabaseFile m_file;
  Bytes m_page;
  const TVSXPageCipherKey m_plain{false, 0, ""};
  const TVSXPageCipherKey m_encrypted{true, 6, "pw"};
};

TEST_F(PageCodecTest, APlainPageIsStoredAsItIsWithItsCounterAdvanced) {
  WritePage(m_file, kPos, m_page, 3, m_plain, {});
  EXPECT_EQ(PageChangeCounter(m_page), 42);
  EXPECT_EQ(OnDisk(), m_page);
  EXPECT_EQ(PageDataCrc(m_page), 0u);  // not maintained in a plain file

  // An altered byte goes unnoticed in a plain database.
  m_file.WriteBuffer(fixtures::Hex("EE"), 1, kPos + 100);
  Bytes read(kPage);
  EXPECT_TRUE(ReadPage(m_file, kPos, read, 3, m_plain, {}));
  EXPECT_EQ(read[100], std::byte{0xEE});
}

TEST_F(PageCodecTest, AnEncryptedPageHasAPlainHeaderAndEncipheredData) {
  const Bytes plainData(m_page.begin() + 40, m_page.end());
  WritePage(m_file, kPos, m_page, 3, m_encrypted, {});

  // In memory: plain data, counter + 1, cipher index and CRC of the plain data.
  EXPECT_EQ(Bytes(m_page.begin() + 40, m_page.end()), plainData);
  EXPECT_EQ(PageChangeCounter(m_page), 42);
  EXPECT_EQ(PageCipherIndex(m_page), 6);
  EXPECT_EQ(PageDataCrc(m_page), PageCRC32(plainData));

  // On disk: the same header, the data enciphered under index 6.
  Bytes expected = m_page;
  ASSERT_TRUE(fixtures::XorCoder(6, "pw", std::span(expected).subspan(40), TVSXPageCoding::Encipher));
  EXPECT_EQ(OnDisk(), expected);

  Bytes read(kPage);
  EXPECT_TRUE(ReadPage(m_file, kPos, read, 3, m_encrypted, {}));
  EXPECT_EQ(read, m_page);
}

TEST_F(PageCodecTest, MapPagesAndDirectAccessPagesStayPlain) {
  for (const TVSXPageKind kind : {TVSXPageKind{true, true}, TVSXPageKind{false, false}}) {
    WritePage(m_file, kPos, m_page, 0, m_encrypted, kind);
    EXPECT_EQ(OnDisk(), m_page);
    EXPECT_EQ(PageDataCrc(m_page), 0u);
    Bytes read(kPage);
    EXPECT_TRUE(ReadPage(m_file, kPos, read, 0, m_encrypted, kind));
    EXPECT_EQ(read, m_page);
  }
}

TEST_F(PageCodecTest, DamagedEncryptedPagesAreReportedNeverUsed) {
  WritePage(m_file, kPos, m_page, 9, m_encrypted, {});
  const Bytes good = OnDisk();
  struct Damage {
    std::size_t offset;
    std::byte mask;  // xor-ed into the stored byte
    const char* message;
  };
  const Damage damages[] = {
      {100, std::byte{0x5A}, "Decrypt page error. Check CRC failed. PageNo: 9 - Native error: 30446"},
      {14, std::byte{0xFF}, "Decrypt page error. Check CRC failed. PageNo: 9 - Native error: 30446"},
      // cipher index 6 -> 1: deciphered with another algorithm
      {20, std::byte{0x07}, "Decrypt page error. Check CRC failed. PageNo: 9 - Native error: 30446"},
      // cipher index 6 -> 8: no such algorithm
      {20, std::byte{0x0E}, "Decrypt page error. Cannot decipher page data. PageNo: 9 - Native error: 30446"},
  };
  for (const Damage& d : damages) {
    Bytes bad = good;
    bad[d.offset] ^= d.mask;
    m_file.WriteBuffer(bad, 1, kPos);
    Bytes read(kPage);
    try {
      ReadPage(m_file, kPos, read, 9, m_encrypted, {});
      ADD_FAILURE() << d.offset;
    } catch (const EVSXException& e) {
      EXPECT_EQ(std::string(e.what()), d.message) << d.offset;
      EXPECT_EQ(PageChangeCounter(read), kNoValidVersion);
    }
  }
  // A wrong password reads as a damaged page too.
  m_file.WriteBuffer(good, 1, kPos);
  Bytes read(kPage);
  EXPECT_THROW(ReadPage(m_file, kPos, read, 9, TVSXPageCipherKey{true, 6, "PW"}, {}), EVSXException);
}

TEST_F(PageCodecTest, APageThatCannotBeEncipheredIsNotWritten) {
  WritePage(m_file, kPos, m_page, 2, m_plain, {});
  const Bytes before = OnDisk();
  const Bytes page = m_page;
  try {
    WritePage(m_file, kPos, m_page, 2, TVSXPageCipherKey{true, 1, "refuse"}, {});
    ADD_FAILURE();
  } catch (const EVSXException& e) {
    EXPECT_EQ(std::string(e.what()), "Encrypt page error. PageNo: 2 - Native error: 10469");
  }
  EXPECT_EQ(OnDisk(), before);
  EXPECT_EQ(Bytes(m_page.begin() + 40, m_page.end()), Bytes(page.begin() + 40, page.end()));
}

TEST_F(PageCodecTest, AFailedReadMarksThePageAsHavingNoValidVersion) {
  WritePage(m_file, kPos, m_page, 2, m_encrypted, {});
  platform::FileFaults::FailNext(m_name, platform::TFileOp::Read, 30, 2);
  Bytes read(kPage, std::byte{0});
  EXPECT_FALSE(ReadPage(m_file, kPos, read, 2, m_encrypted, {}));
  EXPECT_EQ(PageChangeCounter(read), kNoValidVersion);
  // Writing such a page counts on from 0.
  Bytes page = m_page;
  SetPageChangeCounter(page, kNoValidVersion);
  WritePage(m_file, kPos, page, 2, m_encrypted, {});
  EXPECT_EQ(PageChangeCounter(page), 0);
}

}  // namespace
}  // namespace vsx
