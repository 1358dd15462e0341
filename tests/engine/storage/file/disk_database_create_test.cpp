// Creating a database file: the bytes of a new file against a fixture built
// from the layout tables, other settings read back, bad settings refused, and
// a creation that fails half-way leaving no file.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/storage/base/byte_codec.h"
#include "engine/storage/file/disk_database_data.h"
#include "platform/file_faults.h"
#include "platform/file_system.h"
#include "tests/engine/storage/file/disk_database_support.h"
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
using fixtures::Cat;
using fixtures::Hex;
using fixtures::Zeros;
using testing_support::TempDir;

constexpr std::size_t kPageSize = 4096;
constexpr std::size_t kFirstPage = 380;

// A page as written: the header of a freshly set-up buffer with its type, a
// change counter of 0 (the real one is random and checked apart), then the
// data, zero-filled to the page's end.
Bytes StoredPage(const char* typeHex, const Bytes& data) {
  Bytes page = Cat({Hex("56 53 58 50"    // "VSXP"
                        "00 00 00 00"),  // change counter (masked)
                    Hex(typeHex),        // page type
                    Hex("FF FF FF FF"    // next page: none
                        "00 00 00 00"    // CRC (plain file)
                        "00 00 00 00"    // reserved, reserved, cipher index, reserved
                        "FF FF FF FF"    // owner object id
                        "FF FF FF FF"    // reserved i32
                        "00 00"),        // reserved i16
                    Zeros(8), data});
  page.resize(kPageSize, std::byte{0});
  return page;
}

// The new file of 4096-byte pages, 8 per extent, 500 connections, no
// password: the header, then pages 0-4 in use and pages 5-7 spare.
//
// Eight pages rather than six: pages are handed out from a reserve taken in
// runs (engine/storage/file/page_reserve.h). The first run of a new file is
// one extent, pages 2-9, which takes the first growth (6 pages) and a second
// one (8 more, to 16). Closing gives pages 5-9 back, and the file shrinks by
// whole growth steps (8 of its 11 spare pages), leaving 8.
Bytes NewDatabaseFixture() {
  const Bytes header = Cat({fixtures::kSignature,
                            Hex("4C 00"                    // own size 76
                                "B8 1E 85 EB 51 B8 14 40"  // version 5.18
                                "00 10"                    // page size 4096
                                "08 00"                    // pages per extent 8
                                "08 00 00 00"              // page count 8
                                "04 00 00 00"              // highest used page 4
                                "01 00 00 00"  // commit counter: the one commit of the system files
                                "02"           // state: consistent
                                "00"),         // not encrypted
                            Zeros(32), Hex("18 01"), Zeros(278),  // block B: own size 280, the rest unused
                            Hex("14 00"), Zeros(18),              // block C: own size 20
                            Hex("00 00 00 00")});                 // object-id counter
  return Cat({
      header,
      // PFS page 0: pages 0-4 used (bits 0-4 of byte 0).
      StoredPage("03 00", Hex("1F")),
      // EAM page 0: extents 0 (pages 0-7) and 1 (pages 8-15, which held part
      // of the first run) known, not full: entries 1 and 1.
      StoredPage("02 00", Hex("05")),
      // System directory (page 2): file header {10, stored 10, uncompressed
      // 10, no compression}, then the active-sessions file at page 3 and the
      // table list at page 4.
      StoredPage("04 00", Hex("0A 0A 00 00 00 0A 00 00 00 00"
                              "02 03 00 00 00"
                              "01 04 00 00 00")),
      // Active-sessions file (page 3): {10, size 500, 0, 0}, 500 slot bytes.
      StoredPage("05 00", Hex("0A F4 01 00 00 00 00 00 00 00")),
      // Table list (page 4): empty.
      StoredPage("06 00", Hex("0A 00 00 00 00 00 00 00 00 00")),
      // Pages 5-7: spare, never written.
      Zeros(3 * kPageSize),
  });
}

class DiskDatabaseCreateTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::FileFaults::Reset(); }
  TempDir m_dir;
  std::string m_name = m_dir.File("new.vsx");
};

TEST_F(DiskDatabaseCreateTest, ANewFileHoldsExactlyTheSystemStructures) {
  CreateDatabase(Settings(m_name));
  Bytes stored = disk_file_support::FileBytes(m_name);
  ASSERT_EQ(stored.size(), 380u + 8u * 4096u);  // 33148 bytes
  // The change counters of the five pages in use start at random values and
  // were written once each: valid versions, masked before the comparison.
  for (std::size_t page = 0; page < 5; ++page) {
    const std::size_t at = kFirstPage + page * kPageSize + 4;
    const auto counter = codec::LoadAt<std::int32_t, 0>(std::span<const std::byte, 4>(stored.data() + at, 4));
    EXPECT_GE(counter, 0) << "page " << page;
    EXPECT_LE(counter, 0x7FFFFFFC) << "page " << page;
    std::fill_n(stored.begin() + static_cast<std::ptrdiff_t>(at), 4, std::byte{0});
  }
  const Bytes expected = NewDatabaseFixture();
  ASSERT_EQ(stored.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(stored[i], expected[i])
        << "first difference at byte " << i << " (page "
        << (i < kFirstPage ? -1 : static_cast<long>((i - kFirstPage) / kPageSize)) << ")";
  }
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
  EXPECT_EQ(disk_file_support::FileBytes(m_name).size(), 380u + 8u * 4096u);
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
