// Database files at every page size the rule allows, from the smallest to
// the largest a u16 holds, each with the structures every file holds (a
// transacted internal file across several pages, a direct-access file, a data
// page), written, closed, opened and read back; and damaged headers with the
// sizes just below the smallest, refused with an engine error before anything
// is read past a page. Run under the sanitizers, an overflow anywhere shows.
#include "engine/storage/file/page_size_rule.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/storage/base/byte_codec.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/file/disk_page_manager.h"
#include "engine/storage/file/internal_db_direct_file.h"
#include "engine/storage/file/internal_db_transacted_file.h"
#include "tests/platform/child_process.h"
#include "tests/support/engine_error_util.h"
#include "tests/engine/storage/file/disk_file_support.h"

namespace vsx {
namespace {

using namespace disk_file_support;
using testing_support::TempDir;
using testutil::NativeErrorOf;

constexpr std::int32_t kSession = kEngineSessionID;

std::vector<std::byte> Content(std::size_t size, unsigned seed) {
  std::vector<std::byte> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::byte>((i * 7 + seed) % 253);
  return bytes;
}

struct Made {
  std::int32_t transacted = -1;
  std::int32_t direct = -1;
  std::int32_t data = -1;
};

Made CreateAt(const std::string& name, std::uint16_t pageSize) {
  TVSXDiskPageManager pm;
  pm.SetFlushOnCommit(false);
  pm.CreateFile(name, {}, 8, pageSize);
  Made made;
  TVSXInternalDBTransactedAccessFile list(pm, TVSXPageType::TableList);
  made.transacted = list.Create(kSession);
  const std::vector<std::byte> text = Content(300, pageSize);
  list.WriteFile(kSession, text, 0, 0);
  TVSXInternalDBDirectAccessFile sessions(pm, TVSXPageType::ActiveSessionList);
  made.direct = sessions.Create(120);
  TVSXPage& page = pm.AddPage(kSession, 10);
  made.data = page.PageNo();
  Fill(page, static_cast<std::uint8_t>(pageSize));
  pm.ReleasePage(page);
  pm.ApplyChanges(kSession);
  sessions.Open(made.direct);
  const std::vector<std::byte> slots = Content(120, pageSize + 1);
  sessions.DirectWriteBuffer(slots, 0);
  pm.Close();
  return made;
}

void ExpectReadBack(const std::string& name, std::uint16_t pageSize, const Made& made) {
  TVSXDiskPageManager pm;
  const Opened o = Open(pm, name);
  ASSERT_FALSE(o.needsRepair) << pageSize;
  ASSERT_EQ(pm.PageSize(), pageSize);
  TVSXInternalDBTransactedAccessFile list(pm, TVSXPageType::TableList);
  list.Open(made.transacted);
  std::vector<std::byte> text(300);
  list.ReadFile(kSession, text, true);
  ASSERT_EQ(text, Content(300, pageSize)) << pageSize;
  TVSXInternalDBDirectAccessFile sessions(pm, TVSXPageType::ActiveSessionList);
  sessions.Open(made.direct);
  ASSERT_EQ(sessions.Size(), 120) << pageSize;
  std::vector<std::byte> slots(120);
  sessions.DirectReadBuffer(slots, 0);
  ASSERT_EQ(slots, Content(120, pageSize + 1)) << pageSize;
  ASSERT_EQ(ValueAt(pm, kSession, made.data), static_cast<std::uint8_t>(pageSize)) << pageSize;
  ASSERT_NO_THROW(pm.FreeSpace()->CheckInvariants()) << pageSize;
  pm.Close();
}

// Every size up to a 4096-byte data area, where the internal-file header,
// the chains and the map pages meet the page edges in every way; above it,
// the arithmetic only scales, so a spread of sizes with each power of two and
// its neighbours, and the largest. The sizes are split in ranges so the
// test's shards share them.
std::vector<int> PageSizesToTry() {
  std::vector<int> sizes;
  constexpr int kEveryUpTo = 4096 + 40;
  for (int size = kMinPageSize; size <= kEveryUpTo; ++size) sizes.push_back(size);
  for (int size = kEveryUpTo + 1; size <= kMaxPageSize; size += 509) sizes.push_back(size);
  for (int power = 8192; power <= 32768; power *= 2)
    for (int size : {power - 1, power, power + 1}) sizes.push_back(size);
  sizes.push_back(kMaxPageSize - 1);
  sizes.push_back(kMaxPageSize);
  return sizes;
}

class PageSizesTest : public ::testing::TestWithParam<int> {};

TEST_P(PageSizesTest, CreatesOpensAndReadsBack) {
  constexpr int kRanges = 8;
  const std::vector<int> sizes = PageSizesToTry();
  TempDir dir;
  const std::string name = dir.File("sizes.vsx");
  for (std::size_t i = static_cast<std::size_t>(GetParam()); i < sizes.size(); i += kRanges) {
    const auto pageSize = static_cast<std::uint16_t>(sizes[i]);
    try {
      const Made made = CreateAt(name, pageSize);
      ExpectReadBack(name, pageSize, made);
    } catch (const EVSXException& e) {
      FAIL() << "page size " << pageSize << ": " << e.what();
    }
    if (HasFatalFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Ranges, PageSizesTest, ::testing::Range(0, 8));

TEST(PageSizeRuleTest, SizesBelowTheSmallestAreRefusedAtCreateAndOpen) {
  EXPECT_EQ(kMinPageSize, 50);
  TempDir dir;
  const std::string name = dir.File("small.vsx");
  CreateAt(name, kMinPageSize);
  std::vector<std::byte> good = FileBytes(name);
  for (int size = 0; size < kMinPageSize; ++size) {
    TVSXDiskPageManager maker;
    EXPECT_EQ(NativeErrorOf([&] { maker.CreateFile(dir.File("new.vsx"), {}, 8, static_cast<std::uint16_t>(size)); }),
              20237)
        << size;
    std::vector<std::byte> damaged = good;
    codec::StoreU16LE(damaged.data() + 26, static_cast<std::uint16_t>(size));
    std::ofstream(name, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(damaged.data()), static_cast<std::streamsize>(damaged.size()));
    TVSXDiskPageManager pm;
    EXPECT_EQ(NativeErrorOf([&] { Open(pm, name); }), 20237) << size;
    EXPECT_EQ(pm.FreeSpace(), nullptr);
  }
}

}  // namespace
}  // namespace vsx
