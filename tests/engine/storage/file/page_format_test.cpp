/*
 * Pins down the low-level rules of the page file format with exact bytes and numbers. Each test
 * works on plain byte buffers or integers, with no page manager or file behind it and no state
 * shared between tests. Header setters are checked by comparing the raw 40 bytes, so a field that
 * moves or changes byte order fails even if its getter still agrees with its setter.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/file/change_counter.h"
#include "engine/storage/file/map_pages.h"
#include "engine/storage/file/page_crc.h"
#include "engine/storage/file/page_header.h"
#include "tests/support/engine_error_util.h"
#include "tests/engine/storage/file/file_format_fixtures.h"

namespace vsx {
namespace {

using fixtures::Bytes;

TEST(PageHeaderTest, AFreshPageHasTheDocumentedBytes) {
  Bytes page(4096, std::byte{0});
  InitPageHeader(page);
  EXPECT_EQ(Bytes(page.begin(), page.begin() + 40), fixtures::kFreshPageHeader);
  EXPECT_EQ(Bytes(page.begin() + 40, page.end()), fixtures::Zeros(4096 - 40));

  // Fields are stored low byte first and unaligned: 0x01020304 becomes 04 03 02 01 at offset 4,
  // and the CRC becomes D4 C3 B2 A1 at offset 14. Distinct bytes make a swapped order visible.
  SetPageChangeCounter(page, 0x01020304);
  SetPageType(page, TVSXPageType::TableRecord);
  SetPageNextPage(page, 7);
  SetPageDataCrc(page, 0xA1B2C3D4);
  SetPageCipherIndex(page, 6);
  SetPageOwnerObjectId(page, 0x10);
  EXPECT_EQ(Bytes(page.begin(), page.begin() + 40),
            fixtures::Hex("56 53 58 50 04 03 02 01 0A 00 07 00 00 00 D4 C3 B2 A1 00 00 06 00 10 00 00 00"
                          "FF FF FF FF 00 00 00 00 00 00 00 00 00 00"));
  EXPECT_EQ(PageType(page), 10);
  EXPECT_EQ(PageOwnerObjectId(page), 0x10);
}

// A buffer too short for a header is refused, never read or written past.
TEST(PageHeaderTest, AShortBufferIsRefused) {
  Bytes shortPage(39, std::byte{0});
  EXPECT_EQ(testutil::NativeErrorOf([&] { (void)PageChangeCounter(shortPage); }), 20039);
  EXPECT_EQ(testutil::NativeErrorOf([&] { SetPageType(shortPage, TVSXPageType::PFS); }), 20039);
  EXPECT_EQ(testutil::NativeErrorOf([&] { InitPageHeader(shortPage); }), 20039);
  // Still all zero, so the refused setter and init checked the length before writing anything.
  EXPECT_EQ(shortPage, Bytes(39, std::byte{0}));
  Bytes headerOnly(40, std::byte{0});
  InitPageHeader(headerOnly);
  EXPECT_EQ(headerOnly, fixtures::kFreshPageHeader);
}

TEST(PageHeaderTest, TypeNamesAndTypeChecks) {
  EXPECT_EQ(PageTypeName(0), "Unknown Page");
  EXPECT_EQ(PageTypeName(4), "FileSystemDirectory Page");
  EXPECT_EQ(PageTypeName(12), "TableIndex Page");
  // 12 still has a name, so 13 is the first value past the end; -1 covers the signed side.
  for (std::int16_t bad : {std::int16_t{13}, std::int16_t{-1}}) {
    try {
      PageTypeName(bad);
      ADD_FAILURE() << bad;
    } catch (const EVSXException& e) {
      EXPECT_EQ(e.NativeError(), 30382);
      EXPECT_EQ(std::string(e.what()),
                platform::Format("Unknown Page Type: (%d) - Native error: 30382", {bad}));
    }
  }
  // The last argument is the native error code that a mismatch carries into its message, as the
  // 1234 below shows.
  EXPECT_NO_THROW(CheckPageType(10, TVSXPageType::TableRecord, 1234));
  try {
    CheckPageType(11, TVSXPageType::TableRecord, 1234);
    ADD_FAILURE();
  } catch (const EVSXException& e) {
    EXPECT_EQ(
        std::string(e.what()),
        "Wrong page type. Found 'TableBlob Page', but expecting: 'TableRecord Page' - Native error:  1234");
  }
}

TEST(ChangeCounterTest, CountsUpToTheLastWrittenValueThenStartsAgain) {
  // A page written 0x7FFFFFFC - s times after a start value s holds
  // 0x7FFFFFFC; its next write stores 0.
  const std::int32_t s = 0x7FFFFFFC - 1000;
  std::int32_t counter = s;
  for (std::int64_t i = 0; i < 0x7FFFFFFC - s; ++i) counter = NextChangeCounter(counter);
  EXPECT_EQ(counter, 0x7FFFFFFC);
  EXPECT_EQ(NextChangeCounter(counter), 0);
  // Anything above 0x7FFFFFFC, or negative, restarts at 0 instead of being incremented, so
  // 0x7FFFFFFF cannot overflow.
  const struct {
    std::int32_t before, after;
  } cases[] = {{0, 1}, {41, 42}, {0x7FFFFFFB, 0x7FFFFFFC}, {0x7FFFFFFF, 0}, {0x7FFFFFFD, 0}, {-5, 0}};
  for (const auto& c : cases) EXPECT_EQ(NextChangeCounter(c.before), c.after) << c.before;
}

// The map-page rule against the positions themselves: PFS page k at k * NPFS,
// EAM page k at k * NEAM, one later when that is a PFS position.
TEST(MapPagesTest, PredicateMatchesThePositionsOfPfsAndEamPages) {
  for (const auto& [dataSize, perExtent] :
       {std::pair{4, 8}, std::pair{3, 2}, std::pair{5, 1}, std::pair{2, 3}}) {
    const std::int64_t npfs = 8 * dataSize;
    const std::int64_t neam = 4 * dataSize * perExtent;
    std::set<std::int64_t> positions;
    for (std::int64_t k = 0; k * npfs < 2000; ++k) positions.insert(k * npfs);
    for (std::int64_t k = 0; k * neam < 2000; ++k) {
      // With 5/1, npfs is 40 and neam 20: EAM page 1 stays at 20, while page 2 would fall on PFS
      // position 40 and moves to 41. Page 0 always moves to 1.
      positions.insert(k * neam % npfs == 0 ? k * neam + 1 : k * neam);
    }
    // Stops short of 2000, where the generated positions end.
    for (std::int64_t p = 0; p < 1990; ++p) {
      EXPECT_EQ(IsMapPage(p, dataSize, perExtent), positions.count(p) == 1)
          << dataSize << "/" << perExtent << " " << p;
    }
  }
}

TEST(PageCrcTest, IsTheUninvertedReflectedCrc) {
  const std::string text = "123456789";
  Bytes bytes;
  for (char c : text) bytes.push_back(static_cast<std::byte>(c));
  // The common CRC-32, inverted at start and end, gives 0xCBF43926 for this string, so an added
  // inversion fails here.
  EXPECT_EQ(PageCRC32(bytes), 0x2DFD2D88u);
  EXPECT_EQ(PageCRC32(fixtures::Hex("61 62 63")), 0xCA6598D0u);
  EXPECT_EQ(PageCRC32({}), 0u);
}

}  // namespace
}  // namespace vsx
