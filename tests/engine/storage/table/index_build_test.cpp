// A new index over a filled table is built from the rows' sorted keys; it
// must hold exactly the entries, in exactly the order, of the same index
// kept up to date row by row while the rows went in: every key type, NULLs,
// duplicates, descending and case-insensitive columns, texts cut to a
// prefix whose ties only the whole values settle, texts that the collation
// equates or tells apart only by accents, case or letters past the first
// nine (a text key's sort words hold nine base letters), 8-bit and wide,
// and sorts that spill their runs to a temporary file.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/storage/base/sql_types.h"
#include "engine/storage/btree/btree_page.h"
#include "engine/storage/btree/entry_sorter.h"
#include "engine/storage/table/btree_record_index.h"
#include "tests/engine/storage/table/indexed_table_fixture.h"

namespace vsx::indexedtest {
namespace {

struct BuildCase {
  const char* name;
  std::vector<IndexColumnSpec> columns;
  std::size_t sortBound;  // the sorter's memory bound; 1: runs of the fewest entries
};

// Every leaf entry (key and reference bytes) from the first leaf on.
std::vector<Bytes> LeafEntries(TableHandle& table, TVSXBTreeRecordIndex& index, TVSXPageManager& pages) {
  std::vector<Bytes> entries;
  TVSXBTreePagePtr page = TVSXBTreePage::Load(pages, index.KeyRef(), table.SessionID(), index.RootPageNo());
  while (!page->IsLeaf()) page = page->LoadPage(table.SessionID(), page->ChildPageNo(0));
  for (;;) {
    for (std::int32_t e = 0; e < page->EntryCount(); ++e)
      entries.emplace_back(page->EntryKey(e), page->EntryRef(e) + page->RefSize());
    if (page->NextPageNo() == -1) break;
    page = page->LoadPage(table.SessionID(), page->NextPageNo());
  }
  return entries;
}

class IndexBuildTest : public ::testing::TestWithParam<BuildCase> {
 protected:
  void TearDown() override { TVSXEntrySorter::SetMemoryBound(0); }

  // Texts that differ in case, share long starts, or are empty; numbers
  // with many repeats; a NULL in every column now and then.
  void Fill(TableHandle& table, int rows) {
    static const char* const kTexts[] = {"ab",       "AB",       "Ab",       "abc",      "abcdefgh", "abcdefgz",
                                         "ABCDEFGH", "abcdeFGH", "b",        "",         "zz",       "abd",
                                         "abcdefghij", "abcdefgh0",
                                         // Past the sort words' nine letters; accents, ß and æ
                                         // (Windows-1252), which sort as their letters.
                                         "abcdefghijk1", "abcdefghijk2", "ABCDEFGHIJK1", "abcdefghijk",
                                         "\xE9t\xE9", "ete", "ETE", "\xC9t\xE9", "stra\xDF" "e", "strasse",
                                         "STRASSE", "\xE6on", "aeon", "aeoz", "a", "A"};
    // Wide texts: a combining accent equals the precomposed letter.
    static const char16_t* const kWideTexts[] = {u"e\u0301t\u00E9", u"\u00E9t\u00E9", u"ete", u"ETE",
                                                 u"\u0301", u"\u0301a", u"abcdefghijk1", u"abcdefghijk2",
                                                 u"\u00DF", u"ss", u"\u0394\u03B1", u"\u03B4\u03B1", u""};
    std::mt19937 rng(20261217);
    for (int i = 0; i < rows; ++i) {
      Bytes row = table.NewRow();
      if (rng() % 9 != 0) table.SetInt(row, "N", static_cast<std::int64_t>(rng() % 40) - 20);
      if (rng() % 11 != 0) table.SetText(row, "T", kTexts[rng() % std::size(kTexts)]);
      if (rng() % 7 != 0) {
        TVSXVariant f;
        f.SetAsDouble(static_cast<double>(rng() % 13) / 4.0 - 1.0);
        table.Set(row, "F", f);
      }
      if (rng() % 8 != 0) table.SetInt(row, "L", static_cast<std::int64_t>(rng() % 5) << 40);
      if (rng() % 10 != 0) {
        TVSXVariant w;
        w.SetAsWideString(kWideTexts[rng() % std::size(kWideTexts)]);
        table.Set(row, "W", w);
      }
      table.Insert(row);
    }
  }
};

TEST_P(IndexBuildTest, HoldsTheEntriesOfTheIndexKeptRowByRow) {
  IndexedKind kind(512);
  auto table = kind.Create("T", {{"N", atInteger}, {"T", atString, 12}, {"F", atFloat}, {"L", atLargeint}, {"W", atWideString, 12}});
  const std::unique_ptr<TVSXIndexDef> kept = MakeIndex("KEPT", GetParam().columns);
  table->Table().AddIndex(*kept, table->Cursor());
  Fill(*table, 700);
  // Some rows go again, so the table has gaps the scan passes over.
  for (std::int32_t slot = 0; slot < 700; slot += 5) table->Delete({slot / 8, static_cast<std::uint16_t>(slot % 8)});

  TVSXEntrySorter::SetMemoryBound(GetParam().sortBound);
  const std::unique_ptr<TVSXIndexDef> built = MakeIndex("BUILT", GetParam().columns);
  table->Table().AddIndex(*built, table->Cursor());

  TVSXBaseIndexManager& indexes = table->Indexes();
  auto& keptIndex = static_cast<TVSXBTreeRecordIndex&>(indexes.GetIndex(indexes.IndexDefs().FindByName("KEPT")->ObjectID()));
  auto& builtIndex =
      static_cast<TVSXBTreeRecordIndex&>(indexes.GetIndex(indexes.IndexDefs().FindByName("BUILT")->ObjectID()));
  builtIndex.CheckIntegrity(table->SessionID());
  TVSXPageManager& pages = *kind.Database().PageManager();
  const std::vector<Bytes> expected = LeafEntries(*table, keptIndex, pages);
  ASSERT_EQ(expected.size(), table->Records().rows.size());
  EXPECT_EQ(LeafEntries(*table, builtIndex, pages), expected);

  // The built index goes on serving row changes.
  Fill(*table, 50);
  builtIndex.CheckIntegrity(table->SessionID());
  EXPECT_EQ(LeafEntries(*table, builtIndex, pages), LeafEntries(*table, keptIndex, pages));
}

constexpr std::size_t kInMemory = 0;
constexpr std::size_t kTinyRuns = 1;

INSTANTIATE_TEST_SUITE_P(
    Keys, IndexBuildTest,
    ::testing::Values(BuildCase{"Integer", {{"N"}}, kInMemory}, BuildCase{"IntegerRuns", {{"N"}}, kTinyRuns},
                      BuildCase{"IntegerDescending", {{"N", true}}, kInMemory},
                      BuildCase{"Text", {{"T"}}, kInMemory},
                      BuildCase{"TextNoCaseDescending", {{"T", true, true}}, kInMemory},
                      BuildCase{"TextPrefix", {{"T", false, false, 3}}, kInMemory},
                      BuildCase{"TextPrefixRuns", {{"T", false, false, 3}, {"N", true}}, kTinyRuns},
                      BuildCase{"TextPrefixNoCase", {{"T", false, true, 5}, {"F"}}, kInMemory},
                      BuildCase{"TextPrefixLongerThanSortWords", {{"T", false, false, 10}}, kInMemory},
                      BuildCase{"TextPrefixDescendingRuns", {{"T", true, false, 11}, {"N"}}, kTinyRuns},
                      BuildCase{"TextNoCaseRuns", {{"T", false, true}, {"F", true}}, kTinyRuns},
                      BuildCase{"WideText", {{"W"}}, kInMemory},
                      BuildCase{"WideTextNoCaseDescending", {{"W", true, true}, {"N"}}, kTinyRuns},
                      BuildCase{"WideTextPrefix", {{"W", false, false, 6}}, kInMemory},
                      BuildCase{"FloatLargeint", {{"F", true}, {"L"}}, kInMemory},
                      BuildCase{"FourColumnsRuns", {{"L"}, {"T", false, true}, {"N", true}, {"F"}}, kTinyRuns}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vsx::indexedtest
