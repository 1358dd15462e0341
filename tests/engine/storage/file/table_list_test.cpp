#include "engine/storage/file/table_list.h"

#include <gtest/gtest.h>

#include "tests/engine/storage/file/fake_internal_file_content.h"
#include "tests/engine/storage/file/table_locks_test_support.h"

namespace vsx {
namespace {

using testing_files::TContentStore;
using testing_files::TFakeContent;
using testing_locks::NativeErrorOf;

using Names = std::vector<std::string>;

class TableListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_start = m_list.Create();
    m_list.Open(m_start);
  }

  TContentStore m_store;
  TFakeContent m_content{m_store};
  TVSXTableListFile m_list{m_content};
  std::int32_t m_start = -1;
};

TEST(TableListEntry, StoredFormIsExact) {
  TVSXTableListEntry entry{"Notes", 7, 100, 101, -1};
  std::array<std::byte, kTableListEntrySize> bytes{};
  EncodeTableListEntry(entry, bytes);
  EXPECT_EQ(bytes[0], std::byte{5});
  EXPECT_EQ(bytes[1], std::byte{'N'});
  EXPECT_EQ(bytes[6], std::byte{0});
  const std::array<std::uint8_t, 16> tail = {7, 0, 0, 0, 100, 0, 0, 0, 101, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  for (std::size_t i = 0; i < tail.size(); ++i) EXPECT_EQ(bytes[256 + i], std::byte{tail[i]}) << i;
  const auto back = DecodeTableListEntry(bytes);
  EXPECT_EQ(back.Name, "Notes");
  EXPECT_EQ(back.LocksStart, -1);

  entry.Name = std::string(300, 'x');
  EncodeTableListEntry(entry, bytes);
  EXPECT_EQ(bytes[0], std::byte{255});
  EXPECT_EQ(DecodeTableListEntry(bytes).Name, std::string(255, 'x'));
}

TEST_F(TableListTest, ChangesKeepCreationOrderAndIgnoreCase) {
  m_list.AddTable(1, "Contacts", 10, 11, 12);
  m_list.AddTable(2, "Tasks", 20, 21, 22);
  m_list.AddTable(3, "Notes", 30, 31, 32);
  EXPECT_EQ(NativeErrorOf([&] { m_list.AddTable(4, "TASKS", 0, 0, 0); }), 30395);
  EXPECT_EQ(m_list.GetTable("notes").LocksStart, 32);
  EXPECT_TRUE(m_list.Exists("cOnTaCtS"));

  m_list.DeleteTable("tasks");
  EXPECT_EQ(m_list.GetTableNames(), (Names{"Contacts", "Notes"}));
  m_list.RenameTable("NOTES", "Memos");
  EXPECT_EQ(m_list.GetTableNames(), (Names{"Contacts", "Memos"}));
  EXPECT_EQ(m_list.GetTable("memos").TableId, 3);

  EXPECT_EQ(NativeErrorOf([&] { m_list.GetTable("Tasks"); }), 30396);
  EXPECT_EQ(NativeErrorOf([&] { m_list.RenameTable("Tasks", "X"); }), 30397);
  EXPECT_EQ(NativeErrorOf([&] { m_list.DeleteTable("Tasks"); }), 30405);
  EXPECT_EQ(NativeErrorOf([&] { m_list.Open(m_start); }), 30393);
}

// Two processes' lists over one file: each change reads the list again first,
// so neither overwrites a table the other added.
TEST_F(TableListTest, ATableAddedElsewhereIsNeverOverwritten) {
  TFakeContent otherContent(m_store);
  TVSXTableListFile other(otherContent);
  other.Open(m_start);
  other.Load();
  m_list.Load();

  m_list.AddTable(1, "Contacts", 10, 11, 12);
  other.AddTable(2, "Tasks", 20, 21, 22);
  EXPECT_EQ(NativeErrorOf([&] { m_list.AddTable(3, "tasks", 0, 0, 0); }), 30395);
  m_list.RenameTable("Tasks", "Todo");
  other.DeleteTable("Contacts");
  EXPECT_EQ(m_list.GetTableNames(), (Names{"Todo"}));
  EXPECT_EQ(other.GetTable("todo").TableId, 2);
}

}  // namespace
}  // namespace vsx
