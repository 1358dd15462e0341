// Loads arbitrary bytes as the index pages of one B-tree and runs every tree
// operation over them:
//   byte 0  the key layout (even: page numbers; odd: an integer column and a
//           text column cut to a 3-byte prefix, whose rows cannot be read)
//   byte 1  a key seed for the searches
//   rest    the data areas of pages 0, 1, ... (88 bytes each, at most 16),
//           page 0 being the root; each gets a valid page header of type 12
// Every operation either succeeds or raises an engine error: no read past a
// page, no endless descent, no crash. Walks stop after a bounded number of
// steps, as a damaged level chain may loop.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "engine/storage/base/byte_codec.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/btree/btree_page.h"
#include "engine/storage/btree/btree_path_walker.h"
#include "engine/storage/btree/page_key_ref.h"
#include "engine/storage/table/field_defs.h"
#include "engine/storage/table/index_def.h"
#include "engine/storage/table/indexed_table.h"
#include "engine/storage/table/record_key_ref.h"
#include "engine/storage/table/scan_search_condition.h"
#include "tests/engine/storage/file/fake_page_manager.h"
#include "tests/fuzz/engine/storage/base/engine_fuzz_support.h"

namespace {

constexpr std::uint16_t kPageSize = 128;
constexpr std::size_t kDataSize = kPageSize - vsx::TVSXPage::kHeaderSize;
constexpr std::size_t kMaxPages = 16;
constexpr std::int32_t kSession = 1;

// A table whose rows are never there: prefix ties raise 20170.
class NoRows : public vsx::TVSXIndexedTable {
 public:
  NoRows() {
    AddField("N", vsx::atInteger, 0);
    AddField("T", vsx::atString, 10);
    m_fields.CalcOffsets();
  }
  const vsx::TVSXFieldDefs* IndexedFieldDefs() const override { return &m_fields; }
  bool ReadIndexedRecord(std::int32_t, const vsx::TVSXRecordID&, std::byte*) override { return false; }

 private:
  void AddField(const char* name, std::uint8_t type, std::int32_t size) {
    vsx::TVSXFieldDef& field = m_fields.AddCreated();
    field.SetName(name);
    field.SetDataType(type, size);
  }
  vsx::TVSXFieldDefs m_fields;
};

using vsx::fuzz::TryEngineCall;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  NoRows table;
  std::unique_ptr<vsx::TVSXBTreeKeyRef> keyRef;
  if (data[0] % 2 == 0) {
    keyRef = std::make_unique<vsx::TVSXPageKeyRef>();
  } else {
    auto recordKeys = std::make_unique<vsx::TVSXRecordKeyRef>();
    vsx::TVSXIndexDef def;
    def.SetColumnCount(2);
    def.GetColumn(0).FieldName = "N";
    def.GetColumn(0).MaxIndexedSize = 20;
    def.GetColumn(1).FieldName = "T";
    def.GetColumn(1).MaxIndexedSize = 3;
    def.GetColumn(1).Descending = true;
    recordKeys->Setup(def, &table);
    recordKeys->SetRefSize(vsx::TVSXRecordID::kSize);
    keyRef = std::move(recordKeys);
  }
  const std::uint8_t seed = data[1];

  vsx::testing::FakePageManager pm(kPageSize);
  const std::size_t pages = std::min(kMaxPages, (size - 2 + kDataSize - 1) / kDataSize);
  if (pages == 0) return 0;
  for (std::size_t p = 0; p < pages; ++p) {
    pm.Seed(static_cast<std::int32_t>(p), 0, 12);
    std::vector<std::byte>& image = pm.stored[static_cast<std::int32_t>(p)];
    const std::size_t from = 2 + p * kDataSize;
    const std::size_t count = std::min(kDataSize, size - from);
    std::memcpy(image.data() + vsx::TVSXPage::kHeaderSize, data + from, count);
  }

  // A key and a reference of the layout from the seed; the record layout's
  // key comes from a record, so its record buffer is set too.
  std::vector<std::byte> key(static_cast<std::size_t>(std::max(keyRef->KeySize(), 1)));
  std::vector<std::byte> record(static_cast<std::size_t>(table.IndexedFieldDefs()->GetMemoryRecordSize()));
  std::vector<std::byte> ref(std::max<std::size_t>(keyRef->RefSize(), 1), std::byte{seed});
  auto makeKey = [&](std::int32_t value) {
    if (auto* recordKeys = dynamic_cast<vsx::TVSXRecordKeyRef*>(keyRef.get())) {
      std::fill(record.begin(), record.end(), std::byte{0});
      vsx::codec::StoreI32LE(record.data() + 1, value);
      const char text[] = "abcd";
      std::memcpy(record.data() + 5, text, 1 + static_cast<std::size_t>(value & 3));
      recordKeys->MakeKey(record.data(), key.data());
    } else {
      vsx::codec::StoreI32LE(key.data(), value);
    }
  };

  auto root = [&] { return vsx::TVSXBTreePage::Load(pm, *keyRef, kSession, 0); };
  auto reset = [&] {
    pm.DiscardChanges(kSession);
    pm.ReleaseAll();
  };
  const vsx::TVSXPathWalkErrors errors{{1, ""}, {2, ""}, {3, ""}, {4, ""}, {5, ""}, {6, ""}};
  vsx::TVSXBTreePathWalker walker(pm, *keyRef, errors);

  for (std::int32_t value : {static_cast<std::int32_t>(seed) - 128, 0, static_cast<std::int32_t>(seed) * 7}) {
    makeKey(value);
    TryEngineCall([&] {
      vsx::TVSXKeyPath path;
      (void)root()->FindEntry(kSession, key.data(), path, ref.data());
    });
    for (std::uint8_t kind = vsx::sckNone; kind <= vsx::sckGreaterOrEqual; ++kind) {
      for (bool forward : {true, false}) {
        TryEngineCall([&] {
          vsx::TVSXKeyPath path;
          if (root()->LocateEntry(kSession, forward, path, kind, key.data())) {
            for (int step = 0; step < 64; ++step)
              if (!(forward ? walker.PathNext(kSession, path) : walker.PathPrior(kSession, path))) break;
          }
        });
      }
    }
    TryEngineCall([&] {
      vsx::TVSXKeyPath path;
      root()->InsertKey(kSession, key.data(), path, ref.data());
    });
    reset();
    TryEngineCall([&] {
      vsx::TVSXKeyPath path;
      (void)root()->DeleteKey(kSession, key.data(), path, ref.data());
    });
    reset();
  }
  TryEngineCall([&] {
    vsx::TVSXKeyPath path;
    root()->CheckIntegrity(kSession, path);
  });
  TryEngineCall([&] { root()->FreePages(kSession, seed % 2 == 0); });
  reset();
  return 0;
}
