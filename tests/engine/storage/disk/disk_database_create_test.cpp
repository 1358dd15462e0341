// Creating a database file: the bytes of a new file against a fixture built
// from the layout tables, other settings read back, bad settings refused, and
// a creation that fails half-way leaving no file.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/storage/base/byte_codec.h"
#include "engine/storage/disk/disk_database_data.h"
#include "platform/file_faults.h"
#include "platform/file_system.h"
#include "tests/engine/storage/disk/disk_database_support.h"
#include "tests/engine/storage/file/disk_file_support.h"
#include "tests/engine/storage/file/file_format_fixtures.h"
#include "tests/platform/child_process.h"
#include "tests/support/engine_error_util.h"

namespace vsx {
namespace {

using disk_database_support::CreateDatabase;
using disk_database_support::OpenDatabase;
using disk_database_support::Session;
using disk_database_support::Settings;
using fixtures::Bytes;
using testing_support::TempDir;

constexpr std::size_t kPageSize = 4096;
constexpr std::size_t kFirstPage = 380;
constexpr std::size_t kPageHeaderSize = 40;

// Little-endian fields put at their offsets, by hand (not through the
// engine's codec).
void PutLE(Bytes& bytes, std::size_t at, std::uint64_t value, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) bytes.at(at + i) = static_cast<std::byte>((value >> (8 * i)) & 0xFFu);
}
void PutI16(Bytes& bytes, std::size_t at, std::int16_t v) { PutLE(bytes, at, static_cast<std::uint16_t>(v), 2); }
void PutI32(Bytes& bytes, std::size_t at, std::int32_t v) { PutLE(bytes, at, static_cast<std::uint32_t>(v), 4); }
void PutText(Bytes& bytes, std::size_t at, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) bytes.at(at + i) = static_cast<std::byte>(text[i]);
}

// A database file of 4096-byte pages and 8 pages per extent, built from the
// layout tables of the file format: header blocks A, B and C, the object-id
// counter, the page header, the free-space maps, the internal-file header,
// the system directory. Change counters are left 0 (the real ones are random
// and checked apart).
class FileFixture {
 public:
  explicit FileFixture(std::int32_t pageCount) : m_bytes(kFirstPage + pageCount * kPageSize) {
    // Block A at 0.
    PutText(m_bytes, 0, "VORSAL1XDATABASE");
    PutI16(m_bytes, 16, 76);  // own size
    PutLE(m_bytes, 18, std::bit_cast<std::uint64_t>(5.18), 8);  // version
    PutLE(m_bytes, 26, kPageSize, 2);
    PutLE(m_bytes, 28, 8, 2);  // pages per extent
    PutI32(m_bytes, 30, pageCount);
    m_bytes[42] = std::byte{2};  // state: consistent; 43 encrypted: 0
    PutI16(m_bytes, 76, 280);    // block B's own size; unencrypted: the rest 0
    PutI16(m_bytes, 356, 20);    // block C's own size
    // Object-id counter at 376: 0.
  }
  void SetHighestUsedPage(std::int32_t page) { PutI32(m_bytes, 34, page); }
  void SetCommitCounter(std::int32_t count) { PutI32(m_bytes, 38, count); }

  // A page as a freshly set-up buffer stores it, with its type.
  void SetUpPage(std::int32_t pageNo, TVSXPageType type) {
    const std::size_t at = PageAt(pageNo);
    PutText(m_bytes, at, "VSXP");
    PutI16(m_bytes, at + 8, static_cast<std::int16_t>(type));
    PutI32(m_bytes, at + 10, -1);  // next page: none
    PutI32(m_bytes, at + 22, -1);  // owner object id
    PutI32(m_bytes, at + 26, -1);  // reserved i32
  }
  std::size_t Data(std::int32_t pageNo) const { return PageAt(pageNo) + kPageHeaderSize; }

  // PFS page 0, bit b of byte i for page 8i + b.
  void MarkUsed(std::int32_t page) {
    std::byte& at = m_bytes.at(Data(0) + page / 8);
    at |= static_cast<std::byte>(1u << (page % 8));
  }
  // EAM page 0 (page 1), entry j of byte i for extent 4i + j.
  void SetExtent(std::int32_t extent, unsigned state) {
    std::byte& at = m_bytes.at(Data(1) + extent / 4);
    at |= static_cast<std::byte>(state << (2 * (extent % 4)));
  }
  // The first page of an internal file: the 10-byte file header, then data.
  void InternalFile(std::int32_t pageNo, TVSXPageType type, std::int32_t storedSize, std::int32_t uncompressed) {
    SetUpPage(pageNo, type);
    m_bytes[Data(pageNo)] = std::byte{10};
    PutI32(m_bytes, Data(pageNo) + 1, storedSize);
    PutI32(m_bytes, Data(pageNo) + 5, uncompressed);  // byte 9: no compression
  }
  void DirectoryEntry(int index, std::uint8_t kind, std::int32_t startPage) {
    const std::size_t at = Data(2) + 10 + 5 * static_cast<std::size_t>(index);
    m_bytes[at] = std::byte{kind};
    PutI32(m_bytes, at + 1, startPage);
  }
  const Bytes& Contents() const { return m_bytes; }

 private:
  static std::size_t PageAt(std::int32_t pageNo) { return kFirstPage + static_cast<std::size_t>(pageNo) * kPageSize; }
  Bytes m_bytes;
};

// The system structures of a new database with 500 connections in a file of
// pageCount pages: PFS page 0, EAM page 0 (page 1), the system directory
// (page 2), the active-sessions file (page 3), the table list (page 4), one
// commit.
FileFixture NewDatabase(std::int32_t pageCount) {
  FileFixture f(pageCount);
  f.SetHighestUsedPage(4);
  f.SetCommitCounter(1);
  f.SetUpPage(0, TVSXPageType::PFS);
  f.SetUpPage(1, TVSXPageType::EAM);
  for (std::int32_t p = 0; p <= 4; ++p) f.MarkUsed(p);
  f.SetExtent(0, 1);  // extent 0 (pages 0-7): known, not full
  f.InternalFile(2, TVSXPageType::FileSystemDirectory, 10, 10);
  f.DirectoryEntry(0, 2, 3);  // active sessions first
  f.DirectoryEntry(1, 1, 4);  // then the table list
  f.InternalFile(3, TVSXPageType::ActiveSessionList, 500, 0);
  f.InternalFile(4, TVSXPageType::TableList, 0, 0);
  return f;
}

// The file bytes with the change counters of pages 0-4 checked (a valid
// version: written at least once from a random start) and zeroed.
Bytes MaskedCounters(Bytes stored) {
  for (std::size_t page = 0; page < 5 && kFirstPage + (page + 1) * kPageSize <= stored.size(); ++page) {
    const std::size_t at = kFirstPage + page * kPageSize + 4;
    const auto counter = codec::LoadAt<std::int32_t, 0>(std::span<const std::byte, 4>(stored.data() + at, 4));
    EXPECT_GE(counter, 0) << "page " << page;
    EXPECT_LE(counter, 0x7FFFFFFC) << "page " << page;
    std::fill_n(stored.begin() + static_cast<std::ptrdiff_t>(at), 4, std::byte{0});
  }
  return stored;
}

void ExpectSameBytes(const Bytes& stored, const Bytes& expected) {
  ASSERT_EQ(stored.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(stored[i], expected[i])
        << "first difference at byte " << i << " (page "
        << (i < kFirstPage ? -1 : static_cast<long>((i - kFirstPage) / kPageSize)) << ")";
  }
}

class DiskDatabaseCreateTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::FileFaults::Reset(); }
  TempDir m_dir;
  std::string m_name = m_dir.File("new.vsx");
};

// 4096-byte pages, 8 per extent, 500 connections, no password: pages 0-4 in
// use, page 5 spare (the first growth of a file is 6 pages), 24956 bytes.
TEST_F(DiskDatabaseCreateTest, ANewFileHoldsExactlyTheSystemStructures) {
  CreateDatabase(Settings(m_name));
  const Bytes stored = disk_file_support::FileBytes(m_name);
  ASSERT_EQ(stored.size(), 24956u);
  ExpectSameBytes(MaskedCounters(stored), NewDatabase(6).Contents());
}

// Files made before the page reserve grew by the growth rule's steps are 8
// pages long and name extent 1 (pages 8-15, beyond their end) as known and
// not full. They open clean and take pages from where they end.
TEST_F(DiskDatabaseCreateTest, AFileWithSparePagesAndAStaleExtentEntryOpensAndGrows) {
  FileFixture old = NewDatabase(8);
  old.SetExtent(1, 1);
  {
    std::ofstream out(m_name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(old.Contents().data()), static_cast<std::streamsize>(old.Contents().size()));
  }
  std::vector<std::int32_t> added;
  {
    OpenDatabase open(Settings(m_name));
    Session session(*open.database);
    session.SetConnected(true);
    EXPECT_FALSE(session.NeedsRepair);
    EXPECT_EQ(open.database->MaxConnections(), 500);
    for (int i = 0; i < 12; ++i) added.push_back(disk_database_support::AddPage(open.Pages(), session.SessionID, 7));
    session.StartTransaction();
    session.Commit(true);
    open.Pages().FreeSpace()->CheckInvariants();
  }
  // The spare pages first, then the growth of 8 (pages 8-15), then the next.
  std::vector<std::int32_t> expected;
  for (std::int32_t p = 5; p < 17; ++p) expected.push_back(p);
  EXPECT_EQ(added, expected);
  OpenDatabase again(Settings(m_name));
  Session session(*again.database);
  session.SetConnected(true);
  EXPECT_FALSE(session.NeedsRepair);
  again.Pages().FreeSpace()->CheckInvariants();
  EXPECT_EQ(again.Pages().HeaderLastUsedPage(), 16);
  for (const std::int32_t p : added) EXPECT_EQ(disk_database_support::ValueAt(again.Pages(), session.SessionID, p), 7);
}

struct CreateCase {
  std::int32_t pageSize;
  std::int32_t pagesPerExtent;
  std::int32_t maxConnections;
};

class DiskDatabaseSettingsTest : public ::testing::TestWithParam<CreateCase> {};

// Small pages spread the active-sessions file over several pages; every
// setting comes back from the file when the first session connects.
TEST_P(DiskDatabaseSettingsTest, SettingsComeBackFromTheFile) {
  const CreateCase c = GetParam();
  TempDir dir;
  const std::string name = dir.File("settings.vsx");
  CreateDatabase(Settings(name, c.maxConnections, c.pageSize, c.pagesPerExtent));

  OpenDatabase open(Settings(name, 1, 4096, 8));  // what the file says wins
  Session session(*open.database, true);
  session.SetConnected(true);
  EXPECT_EQ(open.database->PageSize(), c.pageSize);
  EXPECT_EQ(open.database->PagesPerExtent(), c.pagesPerExtent);
  EXPECT_EQ(open.database->MaxConnections(), c.maxConnections);
  EXPECT_EQ(open.database->SystemFiles()->Directory().Find(kSystemFileActiveSessions), 3);
  // The table list follows the active-sessions file's pages.
  EXPECT_EQ(open.database->SystemFiles()->Directory().Find(kSystemFileTableList),
            3 + InternalFilePageCount(c.maxConnections, c.pageSize - 40));
  std::vector<std::string> names{"stale"};
  open.database->GetTableNames(names);
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(session.SessionID, 0);
  EXPECT_EQ(open.database->GetActiveSessionCount(), 1);
  EXPECT_FALSE(session.NeedsRepair);
}

INSTANTIATE_TEST_SUITE_P(Sizes, DiskDatabaseSettingsTest,
                         ::testing::Values(CreateCase{4096, 8, 500}, CreateCase{50, 1, 100},
                                           CreateCase{256, 16, 500}, CreateCase{1024, 8, 1},
                                           CreateCase{65535, 64, 2000}, CreateCase{512, 3, 7000}));

TEST_F(DiskDatabaseCreateTest, SettingsOutsideTheFormatAreRefusedBeforeAnyFileIsMade) {
  struct Bad {
    std::int32_t pageSize, pagesPerExtent, maxConnections;
    int code;
  };
  for (const Bad bad : {Bad{4096, 8, 0, 20333}, Bad{4096, 8, -5, 20333}, Bad{49, 8, 500, 20237},
                        Bad{65536 + 4096, 8, 500, 20237}, Bad{4096, 0, 500, 20237},
                        Bad{4096, 65536 + 8, 500, 20237}, Bad{4096, -8, 500, 20237}}) {
    EXPECT_EQ(testutil::NativeErrorOf([&] {
                CreateDatabase(Settings(m_name, bad.maxConnections, bad.pageSize, bad.pagesPerExtent));
              }),
              bad.code)
        << bad.pageSize << " " << bad.pagesPerExtent << " " << bad.maxConnections;
    EXPECT_FALSE(platform::FileExists(m_name));
  }
}

TEST_F(DiskDatabaseCreateTest, ACreationThatFailsHalfWayLeavesNoFile) {
  // Every write of the creation fails in turn, and every one after it (a
  // full disk): the header blocks, the map pages, the system pages, block A.
  const int writes = [&] {
    platform::FileFaults::Reset();
    platform::FileFaults::Calls(m_name);  // starts counting
    CreateDatabase(Settings(m_name));
    return platform::FileFaults::Calls(m_name, platform::TFileOp::Write);
  }();
  ASSERT_GT(writes, 8);
  int failed = 0;
  for (int after = 0; after < writes; ++after) {
    platform::FileFaults::Reset();
    platform::FileFaults::FailNext(m_name, platform::TFileOp::Write, 112 /* disk full */, 1000, after);
    if (testutil::NativeErrorOf([&] { CreateDatabase(Settings(m_name)); }) != 0) {
      ++failed;
      EXPECT_FALSE(platform::FileExists(m_name)) << "write " << after;
      continue;
    }
    // Failing only once the system files were committed (giving the page
    // reserve back at close) leaves a whole database with a few more spare
    // pages, which opens clean.
    platform::FileFaults::Reset();
    OpenDatabase open(Settings(m_name));
    Session session(*open.database);
    session.SetConnected(true);
    EXPECT_FALSE(session.NeedsRepair) << "write " << after;
    EXPECT_EQ(open.database->MaxConnections(), 500) << "write " << after;
  }
  EXPECT_GT(failed, writes / 2);
  platform::FileFaults::Reset();
  CreateDatabase(Settings(m_name));
  EXPECT_EQ(disk_file_support::FileBytes(m_name).size(), 24956u);
}

TEST_F(DiskDatabaseCreateTest, AFileAnotherProcessHasOpenIsNeitherReplacedNorDeleted) {
  CreateDatabase(Settings(m_name));
  const Bytes before = disk_file_support::FileBytes(m_name);
  testing_support::ChildProcess child([&](testing_support::ChildChannel& ch) {
    OpenDatabase open(Settings(m_name));
    Session session(*open.database, false, true);  // exclusive: shares the file with nobody
    session.SetConnected(true);
    ch.Send('O');
    ch.Receive();
    return 0;
  });
  ASSERT_EQ(child.Receive(), 'O');
  EXPECT_NE(testutil::NativeErrorOf([&] { CreateDatabase(Settings(m_name)); }), 0);
  EXPECT_EQ(disk_file_support::FileBytes(m_name), before);
  child.Send('x');
  EXPECT_EQ(child.Wait(), 0);
}

TEST_F(DiskDatabaseCreateTest, AnEncryptedDatabaseOpensWithItsPasswordOnly) {
  TVSXDiskDatabaseSettings settings = Settings(m_name);
  settings.Password = {"secret", 5};
  CreateDatabase(settings);
  {
    TVSXDiskDatabaseSettings wrong = settings;
    wrong.Password = {"Secret", 0};
    OpenDatabase open(wrong);
    Session session(*open.database);
    EXPECT_EQ(testutil::NativeErrorOf([&] { session.SetConnected(true); }), 30445);
    EXPECT_FALSE(open.database->IsOpen());  // the failed open closed the file again
  }
  TVSXDiskDatabaseSettings right = settings;
  right.Password = {"secret", 0};
  OpenDatabase open(right);
  Session session(*open.database);
  session.SetConnected(true);
  EXPECT_TRUE(open.database->IsEncrypted());
  EXPECT_EQ(open.database->GetPasswordRec().CryptoAlgorithm, 5);  // the file's cipher
  EXPECT_EQ(open.database->SystemFiles()->Directory().Find(kSystemFileTableList), 4);
}

TEST_F(DiskDatabaseCreateTest, ADatabaseThatIsOpenIsNotCreatedOver) {
  CreateDatabase(Settings(m_name));
  OpenDatabase open(Settings(m_name));
  Session session(*open.database);
  session.SetConnected(true);
  EXPECT_EQ(testutil::NativeErrorOf([&] { open.database->CreateDatabase(); }), 10461);
  EXPECT_TRUE(open.database->IsOpen());
}

}  // namespace
}  // namespace vsx
