#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/storage/base/byte_codec.h"
#include "engine/storage/base/compression.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/file/disk_page_manager.h"
#include "engine/storage/file/internal_db_direct_file.h"
#include "engine/storage/file/internal_db_transacted_file.h"
#include "engine/storage/file/internal_file_lock_guard.h"
#include "tests/platform/child_process.h"
#include "tests/engine/storage/file/fake_page_manager.h"

namespace vsx {
namespace {

using testing_support::TempDir;

constexpr std::int32_t kSession = 0;
constexpr std::int32_t kD = 4096 - 40;

int CodeOf(const std::function<void()>& body) {
  try {
    body();
  } catch (const EVSXException& e) {
    return e.NativeError();
  }
  return 0;
}

std::vector<std::byte> Pattern(std::size_t size, unsigned seed, bool compressible) {
  std::mt19937 random(seed);
  std::vector<std::byte> bytes(size);
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<std::byte>(compressible ? (i / 7) % 5 : random() & 0xFF);
  return bytes;
}

class InternalFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pm.CreateFile(name, {}, 8, 4096);
    m_pm.Close();
    Reopen();
    baseline = m_pm.HeaderLastUsedPage();
  }
  void Reopen() {
    m_pm.Close();
    TVSXPassword password;
    bool multiUser = false, needsRepair = false, readOnly = false;
    m_pm.OpenFile(name, password, multiUser, false, needsRepair, readOnly);
  }
  // The number of pages in the chain from startPage.
  std::int32_t ChainLength(TVSXInternalDBTransactedAccessFile& file) {
    std::int32_t n = 0;
    while (file.PageNoAt(kSession, n) != -1) ++n;
    return n;
  }

  TempDir dir;
  std::string name = dir.File("internal.vsx");
  TVSXDiskPageManager m_pm;
  std::int32_t baseline = 0;
};

struct TransactedCase {
  std::size_t size;
  std::uint8_t compression;
  std::int32_t pages;  // chain pages when stored plain
};

class TransactedFileTest : public InternalFilesTest, public ::testing::WithParamInterface<TransactedCase> {};

TEST_P(TransactedFileTest, WrittenRereadAfterReopenTruncatedAndDeletedGivingPagesBack) {
  const TransactedCase c = GetParam();
  const std::vector<std::byte> content = Pattern(c.size, 7, c.compression != 0);
  std::int32_t start = -1;
  {
    TVSXInternalDBTransactedAccessFile file(m_pm, TVSXPageType::TableList);
    start = file.Create(kSession);
    file.WriteFile(kSession, content, 6, c.compression);
    m_pm.ApplyChanges(kSession);
    if (c.compression == 0) {
      EXPECT_EQ(ChainLength(file), c.pages);
    }
  }
  Reopen();
  {
    TVSXInternalDBTransactedAccessFile file(m_pm, TVSXPageType::TableList);
    file.Open(start);
    ASSERT_EQ(file.GetUncompressedSize(kSession), static_cast<std::int32_t>(c.size));
    std::vector<std::byte> read(c.size);
    file.ReadFile(kSession, read, true);
    EXPECT_EQ(read, content);
    bool fromDisk = false;
    EXPECT_EQ(file.GetSize(kSession, true, fromDisk).Compression, c.size == 0 ? 0 : c.compression);

    // Other bytes of the same size, as a table's counters are written with
    // every row change: read back as written, and gone with a discard.
    const std::vector<std::byte> other = Pattern(c.size, 8, c.compression != 0);
    file.WriteFile(kSession, other, 6, c.compression);
    std::vector<std::byte> again(c.size);
    file.ReadFile(kSession, again, true);
    EXPECT_EQ(again, other);
    m_pm.DiscardChanges(kSession);
    file.ReadFile(kSession, again, true);
    EXPECT_EQ(again, content);

    // Truncated to one byte: one page left, the others given back.
    const std::vector<std::byte> one{std::byte{0x5A}};
    file.WriteFile(kSession, one, 6, 0);
    m_pm.ApplyChanges(kSession);
    EXPECT_EQ(ChainLength(file), 1);
    EXPECT_EQ(m_pm.HeaderLastUsedPage(), start);
  }
  Reopen();
  {
    TVSXInternalDBTransactedAccessFile file(m_pm, TVSXPageType::TableList);
    file.Open(start);
    std::vector<std::byte> read(1);
    file.ReadFile(kSession, read, true);
    EXPECT_EQ(read[0], std::byte{0x5A});
    file.Delete(kSession);
    EXPECT_EQ(file.GetStartPage(), -1);
    m_pm.ApplyChanges(kSession);
  }
  EXPECT_EQ(m_pm.HeaderLastUsedPage(), baseline);
}

INSTANTIATE_TEST_SUITE_P(Sizes, TransactedFileTest,
                         ::testing::Values(TransactedCase{0, 0, 1}, TransactedCase{kD - 10, 0, 1},
                                           TransactedCase{kD - 9, 0, 2}, TransactedCase{5 * kD + 123, 0, 6},
                                           TransactedCase{0, kCompressionZlib, 1},
                                           TransactedCase{5 * kD + 123, kCompressionZlib, 0},
                                           TransactedCase{3 * kD, kCompressionBzip, 0}));

TEST_F(InternalFilesTest, TransactedFileRefusesMisuse) {
  TVSXInternalDBTransactedAccessFile file(m_pm, TVSXPageType::TableList);
  std::vector<std::byte> buffer(4);
  EXPECT_EQ(CodeOf([&] { file.ReadFile(kSession, buffer, true); }), 30389);
  EXPECT_EQ(CodeOf([&] { file.WriteFile(kSession, buffer, 6, 0); }), 30389);
  EXPECT_EQ(CodeOf([&] { (void)file.GetUncompressedSize(kSession); }), 30389);
  const std::int32_t start = file.Create(kSession);
  EXPECT_EQ(CodeOf([&] { file.Create(kSession); }), 30383);
  file.WriteFile(kSession, std::vector<std::byte>(3), 6, 0);
  EXPECT_EQ(CodeOf([&] { file.ReadFile(kSession, buffer, true); }), 30387);
  // bzip2 refuses level 0: the write fails and nothing of it stays applied.
  EXPECT_EQ(CodeOf([&] { file.WriteFile(kSession, Pattern(100, 1, true), 0, kCompressionBzip); }), 20187);
  m_pm.ApplyChanges(kSession);
  EXPECT_EQ(file.GetUncompressedSize(kSession), 3);
  // Another file type at the start page is refused by the cache.
  Reopen();
  TVSXInternalDBTransactedAccessFile other(m_pm, TVSXPageType::FileSystemDirectory);
  other.Open(start);
  EXPECT_EQ(CodeOf([&] { (void)other.GetUncompressedSize(kSession); }), 20153);
}

TEST_F(InternalFilesTest, DiscardedWriteLeavesTheAppliedContent) {
  TVSXInternalDBTransactedAccessFile file(m_pm, TVSXPageType::TableMetaData);
  file.Create(kSession);
  const std::vector<std::byte> first = Pattern(2 * kD, 3, false);
  file.WriteFile(kSession, first, 6, 0);
  m_pm.ApplyChanges(kSession);
  file.WriteFile(kSession, Pattern(100, 4, false), 6, 0);
  m_pm.DiscardChanges(kSession);
  std::vector<std::byte> read(first.size());
  file.ReadFile(kSession, read, true);
  EXPECT_EQ(read, first);
}

struct DirectCase {
  std::int32_t size;
  std::int32_t pages;
};

class DirectFileTest : public InternalFilesTest, public ::testing::WithParamInterface<DirectCase> {};

TEST_P(DirectFileTest, WrittenInPlaceRereadAfterReopenAndDeletedGivingPagesBack) {
  const DirectCase c = GetParam();
  const std::vector<std::byte> content = Pattern(static_cast<std::size_t>(c.size), 11, false);
  std::int32_t start = -1;
  {
    TVSXInternalDBDirectAccessFile file(m_pm, TVSXPageType::ActiveSessionList);
    start = file.Create(c.size);
    m_pm.ApplyChanges(kEngineSessionID);
    EXPECT_EQ(static_cast<std::int32_t>(file.Pages().size()), c.pages);
    file.DirectWriteBuffer(content, 0);
  }
  Reopen();
  {
    TVSXInternalDBDirectAccessFile file(m_pm, TVSXPageType::ActiveSessionList);
    file.Open(start);
    EXPECT_EQ(file.Size(), c.size);
    EXPECT_EQ(static_cast<std::int32_t>(file.Pages().size()), c.pages);
    std::vector<std::byte> read(content.size());
    file.DirectReadBuffer(read, 0);
    EXPECT_EQ(read, content);
    if (c.size > 2) {
      // A part in the middle, rewritten and read back alone.
      const std::vector<std::byte> part = Pattern(static_cast<std::size_t>(c.size / 2), 12, false);
      file.DirectWriteBuffer(part, c.size / 4);
      std::vector<std::byte> back(part.size());
      file.DirectReadBuffer(back, c.size / 4);
      EXPECT_EQ(back, part);
    }
    EXPECT_EQ(CodeOf([&] { file.DirectWriteBuffer(std::vector<std::byte>(1), c.size); }), 20158);
    EXPECT_EQ(CodeOf([&] { file.DirectReadBuffer(read, c.size + 1); }), 20159);
    file.Delete();
    EXPECT_EQ(file.GetStartPage(), -1);
    m_pm.ApplyChanges(kEngineSessionID);
  }
  EXPECT_EQ(m_pm.HeaderLastUsedPage(), baseline);
}

INSTANTIATE_TEST_SUITE_P(Sizes, DirectFileTest,
                         ::testing::Values(DirectCase{0, 1}, DirectCase{1, 1}, DirectCase{kD - 10, 1},
                                           DirectCase{kD - 9, 2}, DirectCase{4 * kD, 5}));

TEST_F(InternalFilesTest, DirectPositionsMapAcrossThePageBoundary) {
  TVSXInternalDBDirectAccessFile file(m_pm, TVSXPageType::TableLocks);
  file.Create(2 * kD);
  m_pm.ApplyChanges(kEngineSessionID);
  const std::int32_t first = file.Pages()[0];
  const std::int32_t second = file.Pages()[1];
  ASSERT_TRUE(file.LockByte(4045));
  EXPECT_TRUE(m_pm.IsPageByteLocked(first, 4095));
  ASSERT_TRUE(file.LockByte(4046));
  EXPECT_TRUE(m_pm.IsPageByteLocked(second, 40));
  EXPECT_TRUE(file.UnlockByte(4045));
  EXPECT_TRUE(file.UnlockByte(4046));

  // A range across the boundary sees a lock on its last byte only.
  ASSERT_TRUE(file.LockByte(4100));
  EXPECT_TRUE(file.IsRegionLocked(4000, 101));
  EXPECT_FALSE(file.IsRegionLocked(4000, 100));
  EXPECT_FALSE(file.IsRegionLocked(4100, 0));
  EXPECT_TRUE(file.IsByteLocked(4100));
  EXPECT_TRUE(file.UnlockByte(4100));
  EXPECT_FALSE(file.IsByteLocked(4100));
  EXPECT_FALSE(file.LockByte(2 * kD));  // outside the file

  {
    TVSXInternalFileLockGuard guard(file);
    ASSERT_TRUE(guard.TryOnce());
    EXPECT_TRUE(m_pm.IsPageByteLocked(first, 0));
  }
  EXPECT_FALSE(m_pm.IsPageByteLocked(first, 0));
  EXPECT_FALSE(file.LocksLost());
}

TEST_F(InternalFilesTest, DirectFileWithALostLinkOpensAsOnePage) {
  std::int32_t start = -1;
  {
    TVSXInternalDBDirectAccessFile file(m_pm, TVSXPageType::TableLocks);
    start = file.Create(3 * kD);
    m_pm.ApplyChanges(kEngineSessionID);
  }
  const std::array<std::byte, 4> none{std::byte{0xFF}, std::byte{0xFF}, std::byte{0xFF}, std::byte{0xFF}};
  m_pm.WritePageRegion(none, start, 4, 10);
  TVSXInternalDBDirectAccessFile file(m_pm, TVSXPageType::TableLocks);
  file.Open(start);
  EXPECT_EQ(file.Size(), kD - 10);
  EXPECT_EQ(file.Pages().size(), 1u);
  std::vector<std::byte> read(static_cast<std::size_t>(kD - 10));
  file.DirectReadBuffer(read, 0);
}

TEST_F(InternalFilesTest, DirectFileRefusesMisuse) {
  TVSXInternalDBDirectAccessFile file(m_pm, TVSXPageType::TableLocks);
  std::vector<std::byte> buffer(4);
  EXPECT_EQ(CodeOf([&] { (void)file.GetSize(); }), 20156);
  EXPECT_EQ(CodeOf([&] { (void)file.LockFile(); }), 20156);
  EXPECT_EQ(CodeOf([&] { file.DirectReadBuffer(buffer, 0); }), 20156);
  const std::int32_t start = file.Create(10);
  EXPECT_EQ(CodeOf([&] { file.Create(10); }), 20157);
  m_pm.ApplyChanges(kEngineSessionID);
  TVSXInternalDBDirectAccessFile other(m_pm, TVSXPageType::ActiveSessionList);
  EXPECT_EQ(CodeOf([&] { other.Open(start); }), 20155);
  EXPECT_EQ(other.GetStartPage(), -1);
}

// The smallest page holds the file header and nothing else: the file's bytes
// start on the second page, and the header is never written over.
TEST(InternalFilePageSizeTest, AFirstPageWithRoomForTheHeaderOnly) {
  testing::FakePageManager pm(50);  // 10 data bytes per page
  TVSXInternalDBTransactedAccessFile file(pm, TVSXPageType::TableList);
  const std::int32_t start = file.Create(kSession);
  const std::vector<std::byte> content = Pattern(25, 3, false);
  file.WriteFile(kSession, content, 0, 0);
  pm.ApplyChanges(kSession);
  std::int32_t pages = 0;
  while (file.PageNoAt(kSession, pages) != -1) ++pages;
  EXPECT_EQ(pages, 4);  // the header, then 10 + 10 + 5 bytes
  const std::vector<std::byte>& first = pm.stored.at(start);
  EXPECT_EQ(first[40], std::byte{10});  // the header's marker
  EXPECT_EQ(codec::LoadI32LE(first.data() + 41), 25);
  TVSXInternalDBTransactedAccessFile again(pm, TVSXPageType::TableList);
  again.Open(start);
  std::vector<std::byte> read(25);
  again.ReadFile(kSession, read, true);
  EXPECT_EQ(read, content);
}

// A page whose data cannot hold the 10-byte internal-file header is refused,
// never read or written past. A database file never has such pages (the
// page-size rule refuses them at create and open); the internal files check
// all the same, here over an in-memory storage with 45-byte pages.
TEST(InternalFilePageSizeTest, APageTooSmallForTheFileHeaderIsRefused) {
  testing::FakePageManager pm(45);  // 5 data bytes per page
  TVSXInternalDBTransactedAccessFile file(pm, TVSXPageType::TableList);
  EXPECT_EQ(CodeOf([&] { file.Create(kSession); }), 20237);
  pm.DiscardChanges(kSession);
  TempDir dir;
  TVSXDiskPageManager disk;
  EXPECT_EQ(CodeOf([&] { disk.CreateFile(dir.File("tiny.vsx"), {}, 8, 45); }), 20237);
}

}  // namespace
}  // namespace vsx
