// A MEMORY table at size, against a model: 100000 rows under a primary key
// and a non-unique index, half of them deleted at random; and an insert that
// fails at its second index.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "engine/storage/base/memory_manager.h"
#include "engine/storage/file/internal_page_pin.h"
#include "engine/storage/file/internal_page_pin.h"
#include "tests/engine/storage/memory/memory_table_fixture.h"

namespace vsx::memorytest {
namespace {

std::string NameOf(std::int32_t id) {
  char name[16];
  std::snprintf(name, sizeof name, "N%04d", id % 997);
  return name;
}

// Rows by id, and the order the non-unique index gives them: by name, then
// by row (the index breaks ties of equal keys by position).
struct Model {
  std::map<std::int32_t, TVSXRecordID> rows;

  std::vector<Row> ByID() const {
    std::vector<Row> out;
    for (const auto& [id, where] : rows) out.push_back({id, NameOf(id)});
    return out;
  }
  std::vector<Row> ByName() const {
    std::vector<std::pair<std::pair<std::string, std::int32_t>, std::int32_t>> keyed;
    for (const auto& [id, where] : rows) keyed.push_back({{NameOf(id), where.PageNo}, id});
    std::sort(keyed.begin(), keyed.end());
    std::vector<Row> out;
    for (const auto& entry : keyed) out.push_back({entry.second, entry.first.first});
    return out;
  }
};

TEST_F(MemoryTableTest, OneHundredThousandRowsStayInOrderThroughBothIndexes) {
  constexpr std::int32_t kRows = 100000;
  const unsigned seed = 20230;
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::vector<std::int32_t> ids(kRows);
  std::iota(ids.begin(), ids.end(), 1);
  std::shuffle(ids.begin(), ids.end(), random);

  Model model;
  for (std::int32_t id : ids) model.rows[id] = Insert({id, NameOf(id)});
  ASSERT_EQ(Records().RecordCount(), kRows);
  EXPECT_EQ(Walk("PK"), model.ByID());
  EXPECT_EQ(Walk("BYNAME"), model.ByName());
  CheckIntegrity();

  std::shuffle(ids.begin(), ids.end(), random);
  ids.resize(kRows / 2);
  for (std::int32_t id : ids) {
    ReadRow(model.rows.at(id));
    cursor->Delete();
    ASSERT_EQ(cursor->LastResult, kCursorResultOK);
    model.rows.erase(id);
  }
  ASSERT_EQ(Records().RecordCount(), kRows / 2);
  EXPECT_EQ(Table().GetPhysicalRecordCount(*cursor), kRows / 2);
  EXPECT_EQ(Walk("PK"), model.ByID());
  EXPECT_EQ(Walk("BYNAME"), model.ByName());
  CheckIntegrity();
}

// The row is stored and its primary-key entry made; the second index then
// refuses its page. Rows, index pages and BLOB values are as before.
TEST_F(MemoryTableTest, AnInsertFailingAtItsSecondIndexLeavesEverythingAsBefore) {
  const std::string value(2000, 'b');
  for (std::int32_t i = 0; i < 500; ++i) Insert({i, NameOf(i)}, &value);
  const std::vector<Row> rows = Walk("PK");
  const auto pages = PageImages();
  const std::size_t values = Table().Blobs().Count();
  const std::int64_t count = Records().RecordCount();
  const std::int32_t changes = Records().ChangeCount();

  // The second index's root claims keys of another size.
  const std::int32_t root = Table().IndexManager()->IndexDefs().FindByName("BYNAME")->RootPage();
  const auto setKeySize = [&](std::byte low, std::byte high) {
    TVSXPageManager& pageManager = Table().Pages();
    TVSXPagePin pin(pageManager, pageManager.GetPage(cursor->SessionID(), root, true, TVSXPage::kAnyPageType));
    std::byte* keySize = pin.Page().ChangeData() + 12;
    const std::byte saved[2] = {keySize[0], keySize[1]};
    keySize[0] = low;
    keySize[1] = high;
    return std::vector<std::byte>(saved, saved + 2);
  };
  const std::vector<std::byte> saved = setKeySize(std::byte{0x7F}, std::byte{0x7F});
  const std::string newValue(3000, 'n');
  Fill({1000, NameOf(1000)}, &newValue);
  EXPECT_EQ(testutil::NativeErrorOf([&] { cursor->Post(true); }), 20299);
  setKeySize(saved[0], saved[1]);

  EXPECT_EQ(Records().RecordCount(), count);
  EXPECT_EQ(Records().ChangeCount(), changes);
  EXPECT_EQ(PageImages(), pages);
  EXPECT_EQ(Walk("PK"), rows);
  EXPECT_EQ(Walk("BYNAME").size(), rows.size());
  CheckIntegrity();
  // The values: the stored ones untouched, the new one still the buffer's.
  EXPECT_EQ(Table().Blobs().Count(), values + 1);
  EXPECT_EQ(ReadBlob(buffer), newValue);
  cursor->Post(true);
  ASSERT_EQ(cursor->LastResult, kCursorResultOK);
  EXPECT_EQ(Walk("BYNAME").size(), rows.size() + 1);
  CheckIntegrity();
}

}  // namespace
}  // namespace vsx::memorytest
