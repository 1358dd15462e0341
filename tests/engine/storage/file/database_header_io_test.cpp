#include "engine/storage/file/database_header_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "engine/storage/base/byte_codec.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/file/database_file.h"
#include "engine/storage/file/page_cipher.h"
#include "engine/storage/file/page_crc.h"
#include "platform/file_faults.h"
#include "platform/win_error.h"
#include "tests/support/engine_error_util.h"
#include "tests/engine/storage/file/file_format_fixtures.h"
#include "tests/platform/child_process.h"

namespace vsx {
namespace {

using testutil::MessageOf;

using fixtures::Bytes;
using fixtures::Cat;
using fixtures::Hex;
using fixtures::Zeros;

Bytes ReadAll(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  Bytes out(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) out[i] = static_cast<std::byte>(text[i]);
  return out;
}

void WriteAll(const std::string& name, const Bytes& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::uint32_t g_next = 0;
std::uint32_t CountingRandom(std::uint32_t bound) {
  return g_next++ % bound;
}
void NoSleep(int) {}

class DatabaseHeaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetPageCoder(fixtures::XorCoder);
    g_next = 0;
    m_name = m_dir.File("data.zlv");
  }
  void TearDown() override { SetPageCoder(nullptr); }

  TVSXOpenedHeader Open(std::string_view password = "", std::uint8_t offered = 0) {
    if (m_file.Opened()) m_file.CloseFile();
    m_file.OpenFile(m_name, kAccessReadWrite, kShareReadWrite);
    return OpenDatabaseHeader(m_file, m_header, password, offered, NoSleep);
  }

  testing_support::TempDir m_dir;
  std::string m_name;
  TVSXDatabaseFile m_file;
  TVSXDatabaseHeader m_header;
};

TEST_F(DatabaseHeaderTest, ANewPlainFileIsExactly380DocumentedBytes) {
  CreateDatabaseFile(m_file, m_header, m_name, "", 3, 4096, 8, CountingRandom, NoSleep);
  EXPECT_TRUE(m_file.Opened());
  m_file.CloseFile();
  EXPECT_EQ(ReadAll(m_name), fixtures::NewPlainFile());
  EXPECT_EQ(g_next, 0u);  // no random draws for a plain file

  const TVSXOpenedHeader opened = Open("", 3);
  EXPECT_FALSE(opened.NeedsRepair);
  EXPECT_EQ(opened.CipherIndex, 3);
  EXPECT_EQ(m_header.Positions.HeaderPos, 0);
  EXPECT_EQ(m_header.Positions.BlockBPos, 76);
  EXPECT_EQ(m_header.Positions.BlockCPos, 356);
  EXPECT_EQ(m_header.Positions.ObjectIdPos, 376);
  EXPECT_EQ(m_header.Positions.FirstPagePos, 380);
  EXPECT_EQ(m_header.PageDataSize(), 4056);
  EXPECT_EQ(m_header.BlockA.LastUsedPage(), -1);
  // Opening wrote nothing.
  m_file.CloseFile();
  EXPECT_EQ(ReadAll(m_name), fixtures::NewPlainFile());
}

TEST_F(DatabaseHeaderTest, ANewEncryptedFileFollowsTheLayout) {
  CreateDatabaseFile(m_file, m_header, m_name, "secret", 5, 1024, 4, CountingRandom, NoSleep);
  m_file.CloseFile();
  const Bytes file = ReadAll(m_name);
  ASSERT_EQ(file.size(), 380u);

  Bytes blockA = fixtures::NewBlockA("FF");
  codec::StoreU16LE(blockA.data() + 26, 1024);
  codec::StoreU16LE(blockA.data() + 28, 4);
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 76), blockA);

  // Check bytes drawn below 255 (0, 1, ..., 254, 0), CRC of the plain bytes,
  // then the bytes enciphered with index 5 and the password.
  Bytes check(256);
  for (std::size_t i = 0; i < 256; ++i) check[i] = static_cast<std::byte>(i % 255);
  Bytes crc(4);
  codec::StoreU32LE(crc.data(), PageCRC32(check));
  ASSERT_TRUE(fixtures::XorCoder(5, "secret", check, TVSXPageCoding::Encipher));
  const Bytes blockB = Cat({Hex("18 01 05 00"), check, crc, Zeros(16)});
  EXPECT_EQ(Bytes(file.begin() + 76, file.begin() + 356), blockB);
  EXPECT_EQ(Bytes(file.begin() + 356, file.end()), Cat({Hex("14 00"), Zeros(18), Zeros(4)}));

  // The right password opens it and the file's cipher index wins.
  const TVSXOpenedHeader opened = Open("secret", 0);
  EXPECT_EQ(opened.CipherIndex, 5);
  EXPECT_TRUE(m_header.BlockA.IsEncrypted());
  EXPECT_EQ(m_header.PageSize(), 1024);

  // A wrong password fails before any page is read; block B stays as it was.
  EXPECT_EQ(MessageOf([&] { Open("Secret", 5); }),
            "Cannot open database - incorrect password - Native error: 30445");
  EXPECT_EQ(MessageOf([&] { Open("", 5); }),
            "Cannot open database - incorrect password - Native error: 30445");
  m_file.CloseFile();
  EXPECT_EQ(ReadAll(m_name), file);
}

TEST_F(DatabaseHeaderTest, TheHeaderIsFoundBehindOtherBytes) {
  const Bytes header = fixtures::NewPlainFile();
  // Something else first, including a signature whose size field is not 76.
  Bytes prefix = Cat({Hex("00 11 22"), fixtures::kSignature, Hex("4D 00"), Zeros(1000)});
  WriteAll(m_name, Cat({prefix, header, Zeros(4096)}));
  Open();
  const std::int64_t h = static_cast<std::int64_t>(prefix.size());
  EXPECT_EQ(m_header.Positions.HeaderPos, h);
  EXPECT_EQ(m_header.Positions.BlockBPos, h + 76);
  EXPECT_EQ(m_header.Positions.BlockCPos, h + 356);
  EXPECT_EQ(m_header.Positions.ObjectIdPos, h + 376);
  EXPECT_EQ(m_header.Positions.FirstPagePos, h + 380);
}

TEST_F(DatabaseHeaderTest, NeedsRepairFollowsStateAndVersion) {
  const struct {
    std::uint8_t state;
    const char* version;
    bool needsRepair;
  } cases[] = {
      {2, "B8 1E 85 EB 51 B8 14 40", false},  // 5.18
      {1, "B8 1E 85 EB 51 B8 14 40", true},   // a commit was being written
      {2, "D7 A3 70 3D 0A D7 07 40", true},   // 2.98
      {2, "EC 51 B8 1E 85 EB 07 40", false},  // 2.99
      {0, "EC 51 B8 1E 85 EB 07 40", true},
  };
  for (const auto& c : cases) {
    Bytes file = fixtures::NewPlainFile();
    const Bytes version = Hex(c.version);
    std::copy(version.begin(), version.end(), file.begin() + 18);
    file[42] = std::byte{c.state};
    WriteAll(m_name, file);
    EXPECT_EQ(Open().NeedsRepair, c.needsRepair) << c.version << " state " << int(c.state);
  }
}

TEST_F(DatabaseHeaderTest, DamagedHeadersAreRefused) {
  // No signature anywhere: the found text is the file's first 16 bytes.
  WriteAll(m_name, Cat({Hex("41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50"), Zeros(500)}));
  EXPECT_EQ(MessageOf([&] { Open(); }),
            "Invalid file format. Found signature: 'ABCDEFGHIJKLMNOP', expected: 'VORSAL1XDATABASE' - Native "
            "error: "
            "10470");

  struct Patch {
    std::size_t offset;
    Bytes bytes;
    int code;
  };
  const Patch patches[] = {
      {76, Hex("17 01"), 20237},   // block B's own size is not 280
      {16, Hex("4D 00"), 20237},   // block A's own size is not 76 (found at 0 for want of any other)
      {26, Hex("28 00"), 20237},   // a page size of 40 leaves no room for data
      {356, Hex("00 00"), 20237},  // block C's own size cannot be 0
  };
  for (const Patch& p : patches) {
    Bytes file = fixtures::NewPlainFile();
    std::copy(p.bytes.begin(), p.bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(p.offset));
    WriteAll(m_name, file);
    try {
      Open();
      ADD_FAILURE() << p.offset;
    } catch (const EVSXException& e) {
      EXPECT_EQ(e.NativeError(), p.code) << p.offset << ": " << e.what();
    }
  }

  // An encrypted header naming a cipher index outside 0-7 is damaged, not a
  // wrong password.
  m_file.CloseFile();
  CreateDatabaseFile(m_file, m_header, m_name, "pw", 2, 4096, 8, CountingRandom, NoSleep);
  m_file.CloseFile();
  Bytes file = ReadAll(m_name);
  file[78] = std::byte{8};
  WriteAll(m_name, file);
  EXPECT_EQ(MessageOf([&] { Open("pw"); }), "Invalid database format - Native error: 20237");
}

// One rule for page sizes at create and at open: below 50 bytes (the page
// header and an internal file's header) or a stored 0 is refused with the
// damaged-file error, before any file is made or any page read.
TEST_F(DatabaseHeaderTest, PageSizesTooSmallForTheFileAreRefusedAtCreateAndOpen) {
  for (const std::uint16_t size : {0, 1, 40, 41, 45, 49}) {
    const std::string name = m_dir.File("small" + std::to_string(size));
    TVSXDatabaseFile file;
    EXPECT_EQ(testutil::NativeErrorOf([&] {
                CreateDatabaseFile(file, m_header, name, "", 0, size, 8, CountingRandom, NoSleep);
              }),
              20237)
        << size;
    EXPECT_FALSE(file.Opened());
    EXPECT_FALSE(std::ifstream(name).good()) << size;
  }
  for (std::uint16_t size = 0; size <= 50; ++size) {
    Bytes file = fixtures::NewPlainFile();
    codec::StoreU16LE(file.data() + 26, size);
    WriteAll(m_name, file);
    if (size < 50) {
      EXPECT_EQ(testutil::NativeErrorOf([&] { Open(); }), 20237) << size;
    } else {
      EXPECT_NO_THROW(Open());
      EXPECT_EQ(m_header.PageSize(), 50);
    }
  }
  m_file.CloseFile();
  CreateDatabaseFile(m_file, m_header, m_name, "", 0, 65535, 8, CountingRandom, NoSleep);
  m_file.CloseFile();
  Open();
  EXPECT_EQ(m_header.PageSize(), 65535);
}

// A block read that fails leaves the block in memory as it was: bytes that
// were never read cannot reach a later write of the block.
TEST_F(DatabaseHeaderTest, AFailedBlockReadKeepsTheBlockAsItWas) {
  CreateDatabaseFile(m_file, m_header, m_name, "", 0, 4096, 8, CountingRandom, NoSleep);
  m_file.CloseFile();
  Open();
  const TVSXHeaderBlockA blockA = m_header.BlockA;
  const TVSXHeaderBlockB blockB = m_header.BlockB;
  const TVSXHeaderBlockC blockC = m_header.BlockC;
  platform::FileFaults::FailNext(m_name, platform::TFileOp::Read, platform::kErrorReadFault, 1000);
  EXPECT_EQ(testutil::NativeErrorOf([&] { m_header.ReadBlockA(m_file); }), 10464);
  EXPECT_EQ(testutil::NativeErrorOf([&] { m_header.ReadBlockB(m_file); }), 30439);
  EXPECT_EQ(testutil::NativeErrorOf([&] { m_header.ReadBlockCSize(m_file); }), 30442);
  platform::FileFaults::Reset();
  EXPECT_TRUE(std::equal(blockA.Bytes().begin(), blockA.Bytes().end(), m_header.BlockA.Bytes().begin()));
  EXPECT_TRUE(std::equal(blockB.Bytes().begin(), blockB.Bytes().end(), m_header.BlockB.Bytes().begin()));
  EXPECT_TRUE(std::equal(blockC.Bytes().begin(), blockC.Bytes().end(), m_header.BlockC.Bytes().begin()));
  EXPECT_EQ(m_header.BlockA.Signature(), "VORSAL1XDATABASE");
}

TEST_F(DatabaseHeaderTest, OpeningWaitsForTheHeaderLockAndGivesUp) {
  CreateDatabaseFile(m_file, m_header, m_name, "", 0, 4096, 8, CountingRandom, NoSleep);
  m_file.CloseFile();
  TVSXDatabaseFile other;
  other.OpenFile(m_name, kAccessReadWrite, kShareReadWrite);
  ASSERT_TRUE(other.LockByte(1, 360));
  EXPECT_EQ(MessageOf([&] { Open(); }), "Database is locked - Native error: 20230");
  ASSERT_TRUE(other.UnlockByte(1, 360));
  EXPECT_NO_THROW(Open());
  EXPECT_FALSE(other.IsByteLocked(360));  // released after reading block A
}

TEST_F(DatabaseHeaderTest, BlockIoOnAClosedFileAndFailedCreation) {
  TVSXDatabaseFile closed;
  EXPECT_EQ(MessageOf([&] { m_header.ReadBlockA(closed); }),
            "Error - database file is not opened. - Native error: 10459");
  EXPECT_EQ(MessageOf([&] { m_header.WriteBlockA(closed); }),
            "Error - database file is not opened. - Native error: 10460");
  EXPECT_EQ(MessageOf([&] { m_header.ReadBlockB(closed); }),
            "Error - database file is not opened. - Native error: 30436");
  EXPECT_EQ(MessageOf([&] { m_header.WriteBlockB(closed); }),
            "Error - database file is not opened. - Native error: 30437");
  EXPECT_EQ(MessageOf([&] { m_header.ReadBlockCSize(closed); }),
            "Error - database file is not opened. - Native error: 30441");
  EXPECT_EQ(MessageOf([&] { m_header.WriteBlockC(closed); }),
            "Error - database file is not opened. - Native error: 30443");

  // A coder that fails: no encrypted file is written with plain check bytes.
  try {
    CreateDatabaseFile(m_file, m_header, m_name, "refuse", 1, 4096, 8, CountingRandom, NoSleep);
    ADD_FAILURE();
  } catch (const EVSXException& e) {
    EXPECT_EQ(e.NativeError(), 30438);
  }
  m_file.CloseFile();
  EXPECT_EQ(ReadAll(m_name).size(), 0u);
}

}  // namespace
}  // namespace vsx
