// B-tree index in a database file: inserting keys in random order (a commit
// every 10000), point lookups of an exact (key, row) pair, and a full range
// scan in key order, for 1M integer keys and 100k text keys (STRING(20),
// 16 random letters, the default 20-byte prefix). 4096-byte pages, commits
// without flushes. Lookups and scans run with the page cache at its usual
// 1000 pages (most leaves come from the file) and with room for the whole
// index (the tree's own cost).
// Items per second are keys; the SQL layer cannot run the same work yet, so
// SQLite's figures are not beside these.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "engine/sql/values/variant.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/btree/btree_page.h"
#include "engine/storage/btree/btree_path_walker.h"
#include "engine/storage/file/disk_page_manager.h"
#include "engine/storage/table/field_defs.h"
#include "engine/storage/table/index_def.h"
#include "engine/storage/table/indexed_table.h"
#include "engine/storage/table/record_field_value.h"
#include "engine/storage/table/record_key_ref.h"
#include "engine/storage/table/scan_search_condition.h"

namespace {

constexpr std::int32_t kSession = 0;
constexpr int kCommitEvery = 10000;

// The rows of one indexed column, held in memory as the table would.
class Rows : public vsx::TVSXIndexedTable {
 public:
  Rows(bool text) : m_text(text) {
    vsx::TVSXFieldDef& field = m_fields.AddCreated();
    field.SetName("K");
    field.SetDataType(text ? vsx::atString : vsx::atInteger, text ? 20 : 0);
    m_fields.CalcOffsets();
  }
  const vsx::TVSXFieldDefs* IndexedFieldDefs() const override { return &m_fields; }
  bool ReadIndexedRecord(std::int32_t, const vsx::TVSXRecordID& id, std::byte* buffer) override {
    if (id.PageNo < 0 || static_cast<std::size_t>(id.PageNo) >= m_records.size()) return false;
    std::copy(m_records[id.PageNo].begin(), m_records[id.PageNo].end(), buffer);
    return true;
  }
  void Add(std::mt19937& rng, std::int32_t n) {
    std::vector<std::byte> record(static_cast<std::size_t>(m_fields.GetMemoryRecordSize()), std::byte{0});
    vsx::TVSXVariant value;
    if (m_text) {
      std::string text(16, 'a');
      for (char& c : text) c = static_cast<char>('a' + rng() % 26);
      value.SetAsString(text);
    } else {
      value.SetAsInteger(n);
    }
    vsx::WriteFieldValue(m_fields.GetFieldDef(0), 0, record.data(), value);
    m_records.push_back(std::move(record));
  }
  const std::vector<std::byte>& Record(std::size_t i) const { return m_records[i]; }
  std::size_t Count() const { return m_records.size(); }

 private:
  bool m_text;
  vsx::TVSXFieldDefs m_fields;
  std::vector<std::vector<std::byte>> m_records;
};

// An index over `count` rows (row i has the reference (i, 0)) in a new file.
class IndexFile {
 public:
  IndexFile(bool text, std::int32_t count) : m_rows(text) {
    std::string pattern = (std::filesystem::temp_directory_path() / "zlvbtreeXXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    m_dir = pattern;
    pm.SetFlushOnCommit(false);
    pm.CreateFile((m_dir / "bench.vsx").string(), {}, 8, 4096);
    auto def = std::make_unique<vsx::TVSXIndexDef>();
    def->SetColumnCount(1);
    def->GetColumn(0).FieldName = "K";
    def->GetColumn(0).MaxIndexedSize = 20;
    keyRef.Setup(*def, &m_rows);
    keyRef.SetRefSize(vsx::TVSXRecordID::kSize);
    vsx::TVSXBTreePagePtr root = vsx::TVSXBTreePage::New(pm, keyRef, kSession);
    root->InitRootLeaf();
    rootPageNo = root->GetPageNo();
    root.reset();
    pm.ApplyChanges(kSession);
    std::mt19937 rng(17);
    for (std::int32_t i = 0; i < count; ++i) m_rows.Add(rng, i);
    order.resize(static_cast<std::size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), rng);
  }
  ~IndexFile() {
    try {
      pm.Close();
    } catch (...) {
    }
    std::error_code ignored;
    std::filesystem::remove_all(m_dir, ignored);
  }

  // Key and reference of row i; the key layout then points at that row.
  void KeyOf(std::size_t i, std::byte* key, std::byte* ref) {
    keyRef.MakeKey(m_rows.Record(i).data(), key);
    vsx::TVSXRecordID{static_cast<std::int32_t>(i), 0}.Store(std::span<std::byte, 6>(ref, 6));
  }
  void InsertAll() {
    vsx::EngineBuffer key = keyRef.AllocKey();
    std::byte ref[6];
    for (std::size_t n = 0; n < order.size(); ++n) {
      KeyOf(static_cast<std::size_t>(order[n]), key.data(), ref);
      vsx::TVSXKeyPath path;
      vsx::TVSXBTreePage::Load(pm, keyRef, kSession, rootPageNo)->InsertKey(kSession, key.data(), path, ref);
      if ((n + 1) % kCommitEvery == 0) pm.ApplyChanges(kSession);
    }
    pm.ApplyChanges(kSession);
  }

  vsx::TVSXDiskPageManager pm;
  vsx::TVSXRecordKeyRef keyRef;
  std::int32_t rootPageNo = -1;
  std::vector<std::int32_t> order;

 private:
  Rows m_rows;
  std::filesystem::path m_dir;
};

void BM_Insert(benchmark::State& state, bool text) {
  const auto count = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto file = std::make_unique<IndexFile>(text, count);
    state.ResumeTiming();
    file->InsertAll();
    state.PauseTiming();
    file.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
}

// One index per key kind, built once for the lookups and scans.
IndexFile& Built(bool text, std::int32_t count) {
  static std::unique_ptr<IndexFile> files[2];
  std::unique_ptr<IndexFile>& file = files[text ? 1 : 0];
  if (!file) {
    file = std::make_unique<IndexFile>(text, count);
    file->InsertAll();
  }
  return *file;
}

void BM_PointLookup(benchmark::State& state, bool text) {
  IndexFile& file = Built(text, static_cast<std::int32_t>(state.range(0)));
  file.pm.SetMaxCachedPages(static_cast<std::int32_t>(state.range(1)));
  vsx::EngineBuffer key = file.keyRef.AllocKey();
  std::byte ref[6];
  std::mt19937 rng(5);
  std::int64_t found = 0;
  for (auto _ : state) {
    file.KeyOf(rng() % file.order.size(), key.data(), ref);
    vsx::TVSXKeyPath path;
    found += vsx::TVSXBTreePage::Load(file.pm, file.keyRef, kSession, file.rootPageNo)
                 ->FindEntry(kSession, key.data(), path, ref);
  }
  if (found != state.iterations()) state.SkipWithError("a key was not found");
  state.SetItemsProcessed(state.iterations());
}

void BM_RangeScan(benchmark::State& state, bool text) {
  IndexFile& file = Built(text, static_cast<std::int32_t>(state.range(0)));
  file.pm.SetMaxCachedPages(static_cast<std::int32_t>(state.range(1)));
  const vsx::TVSXPathWalkErrors errors{{20121, "Invalid page number"}, {20122, "Invalid page number"},
                                       {20069, "Index error: invalid position"}, {20069, "Index error: invalid position"},
                                       {20070, "Index error: invalid page number"}, {20071, "Index error: invalid page number"}};
  vsx::TVSXBTreePathWalker walker(file.pm, file.keyRef, errors);
  std::int64_t entries = 0;
  for (auto _ : state) {
    vsx::TVSXKeyPath path;
    for (bool more = walker.PathFirst(kSession, file.rootPageNo, path); more; more = walker.PathNext(kSession, path))
      ++entries;
  }
  if (entries != state.iterations() * state.range(0)) state.SkipWithError("the scan missed entries");
  state.SetItemsProcessed(entries);
}

BENCHMARK_CAPTURE(BM_Insert, integers, false)->Arg(1000000)->ArgName("keys")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Insert, texts, true)->Arg(100000)->ArgName("keys")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_PointLookup, integers, false)->ArgsProduct({{1000000}, {1000, 100000}})->ArgNames({"keys", "cache"});
BENCHMARK_CAPTURE(BM_PointLookup, texts, true)->ArgsProduct({{100000}, {1000, 100000}})->ArgNames({"keys", "cache"});
BENCHMARK_CAPTURE(BM_RangeScan, integers, false)
    ->ArgsProduct({{1000000}, {1000, 100000}})
    ->ArgNames({"keys", "cache"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RangeScan, texts, true)
    ->ArgsProduct({{100000}, {1000, 100000}})
    ->ArgNames({"keys", "cache"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
