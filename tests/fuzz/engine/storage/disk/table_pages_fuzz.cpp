// Loads arbitrary bytes as the pages of one table (row pages, BLOB pages and
// the pages of its record-page index) and runs the record and BLOB managers'
// operations over them:
//   byte 0  the row size (1 + byte 0 % 60) and a seed for ids and positions
//   byte 1  the index root page (byte 1 % page count)
//   rest    pages 0, 1, ... (at most 16) of 1 + 88 bytes each: a type
//           selector (0 row page of the table, 1 BLOB page, 2 index page,
//           3 row page of another table) and the page's data area
// Every operation either succeeds or raises an engine error: no read past a
// page, no endless walk, no crash. Walks stop after a bounded number of steps.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/disk/disk_blob_manager.h"
#include "engine/storage/disk/disk_record_manager.h"
#include "engine/storage/disk/large_blob.h"
#include "engine/storage/disk/small_blob_page.h"
#include "engine/storage/disk/small_record_page.h"
#include "engine/storage/file/internal_page_pin.h"
#include "engine/storage/table/field_defs.h"
#include "tests/engine/storage/file/fake_page_manager.h"
#include "tests/fuzz/engine/storage/base/engine_fuzz_support.h"

namespace {

constexpr std::uint16_t kPageSize = 128;
constexpr std::size_t kDataSize = kPageSize - vsx::TVSXPage::kHeaderSize;
constexpr std::size_t kChunk = 1 + kDataSize;
constexpr std::size_t kMaxPages = 16;
constexpr std::int32_t kSession = 1;
constexpr std::int32_t kTableID = 7;

using vsx::fuzz::TryEngineCall;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2 + kChunk) return 0;
  const std::uint8_t seed = data[0];
  const auto pages = static_cast<std::int32_t>(std::min(kMaxPages, (size - 2) / kChunk));

  vsx::testing::FakePageManager pm(kPageSize);
  for (std::int32_t p = 0; p < pages; ++p) {
    const std::uint8_t* chunk = data + 2 + static_cast<std::size_t>(p) * kChunk;
    static constexpr std::int16_t kTypes[] = {10, 11, 12, 10};
    pm.Seed(p, 0, kTypes[chunk[0] % 4]);
    std::vector<std::byte>& image = pm.stored[p];
    vsx::SetPageOwnerObjectId(image, chunk[0] % 4 == 3 ? kTableID + 1 : kTableID);
    std::memcpy(image.data() + vsx::TVSXPage::kHeaderSize, chunk + 1, kDataSize);
  }
  // Drops what an operation changed; the cache keeps the stored pages.
  auto reset = [&] { pm.DiscardChanges(kSession); };

  // One page at a time, through the page readers.
  const std::int32_t rowSize = 1 + seed % 60;
  const std::int32_t rowsPerPage = vsx::TVSXSmallRecordPage::RecordsPerPage(static_cast<std::int32_t>(kDataSize), rowSize);
  std::vector<std::byte> row(static_cast<std::size_t>(rowSize), std::byte{seed});
  for (std::int32_t p = 0; p < pages; ++p) {
    TryEngineCall([&] {
      vsx::TVSXPagePin pin(pm, pm.GetPage(kSession, p, true, vsx::TVSXPage::kAnyPageType));
      vsx::TVSXSmallRecordPage page(pin.Page(), rowSize, rowsPerPage);
      vsx::TVSXRecordID id{p, static_cast<std::uint16_t>(seed)};
      (void)page.ReadRecord(id, row.data());
      (void)page.GetNextRecord(id);
      (void)page.GetPriorRecord(id);
      (void)page.CountRecordsBefore(id);
      page.GetRecordByNumber(seed % 8, id);
      (void)page.DeleteRecord(id);
      page.AddRecord(row.data(), id);
    });
    TryEngineCall([&] {
      vsx::TVSXPagePin pin(pm, pm.GetPage(kSession, p, true, vsx::TVSXPage::kAnyPageType));
      vsx::TVSXSmallBlobPage page(pin.Page());
      vsx::TVSXBlobCacheEntry entry(0);
      const vsx::TVSXBlobRef ref{p, static_cast<std::int16_t>(seed % 4)};
      (void)page.ReadBlob(entry, ref);
      std::int32_t freed = 0;
      TryEngineCall([&] { page.DeleteBlob(ref, freed); });
      entry.SetBytes(row.data(), std::min<std::int64_t>(rowSize, page.RoomLeft() - 22));
      if (page.RoomLeft() >= 22 + entry.StoredLength()) {
        vsx::TVSXBlobRef added;
        page.AddBlob(entry, added);
      }
    });
    reset();
  }

  // The managers, with the index rooted where byte 1 says.
  vsx::TVSXFieldDefs fields;
  vsx::TVSXFieldDef& bytes = fields.AddCreated();
  bytes.SetName("B");
  bytes.SetDataType(vsx::atBytes, std::max(1, rowSize - 3));
  vsx::TVSXFieldDef& blob = fields.AddCreated();
  blob.SetName("D");
  blob.SetDataType(vsx::atBlob, 0);
  fields.CalcOffsets();
  vsx::TVSXDiskRecordManager records(pm, fields, kTableID);
  TryEngineCall([&] { records.InitRecordManager(fields.GetMemoryRecordSize(), fields.GetStoredRecordSize(), 2); });
  if (records.RecordsPerPage() == 0) return 0;
  records.PageIndex().SetRootPageNo(data[1] % pages);
  records.LoadCounters(1 + seed % 40, 0, kSession);
  vsx::TVSXDiskBlobManager blobs(pm, fields, records);
  blobs.PageIndex().SetRootPageNo(data[1] % pages);

  std::vector<std::byte> buffer(static_cast<std::size_t>(fields.GetMemoryRecordSize()), std::byte{0});
  for (bool forward : {true, false}) {
    TryEngineCall([&] {
      vsx::TVSXNavigationInfo info{forward ? vsx::grmNext : vsx::grmPrior, -1, {}, buffer.data(), forward, !forward};
      for (int step = 0; step < 64; ++step) {
        records.GetRecord(kSession, info);
        if (info.Result != vsx::grrRecordRead) break;
        TryEngineCall([&] { blobs.LoadBlobIntoCache(kSession, buffer.data(), 1); });
        blobs.ReleaseBlob(buffer.data(), 1, true);
        TryEngineCall([&] { (void)records.GetRecNo(kSession, info.RecordID); });
      }
    });
  }
  TryEngineCall([&] {
    vsx::TVSXRecordID id;
    records.LocateRecNo(kSession, id, 1 + seed % 16);
  });
  TryEngineCall([&] { records.CheckRecordCount(kSession); });
  TryEngineCall([&] {
    vsx::TVSXRecordID id;
    (void)records.InsertRecord(kSession, buffer.data(), id);
    (void)records.DeleteRecord(kSession, id);
  });
  reset();

  for (std::int32_t p = 0; p < pages; ++p) {
    for (std::int16_t id : {static_cast<std::int16_t>(-1), static_cast<std::int16_t>(255),
                            static_cast<std::int16_t>(seed % 4)}) {
      TryEngineCall([&] {
        vsx::TVSXBlobCacheEntry entry(1);
        blobs.LoadBlob(kSession, entry, {p, id});
      });
      TryEngineCall([&] {
        vsx::TVSXBlobRef ref{p, id};
        blobs.DeleteBlob(kSession, ref);
      });
      reset();
    }
  }
  TryEngineCall([&] { blobs.DeleteAllBlobs(kSession); });
  reset();
  return 0;
}
