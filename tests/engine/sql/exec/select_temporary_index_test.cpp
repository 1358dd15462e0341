// Indexes a SELECT makes on a user's table to read it in order (ORDER BY of
// a live result, TOP over ORDER BY, joins and DISTINCT) last only as long as
// the statement's result: repeated queries leave the table's index list as
// it was, while the rows still come in order.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/sql/exec/sql_processor.h"
#include "engine/sql/exec/sql_processor_install.h"
#include "engine/sql/parse/expression_factory.h"
#include "engine/sql/values/variant.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/table/built_in_databases.h"
#include "engine/storage/table/index_manager.h"
#include "engine/storage/table/local_cursor.h"
#include "engine/storage/table/local_session.h"
#include "engine/storage/table/navigation_info.h"
#include "engine/storage/table/table_data.h"
#include "tests/engine/sql/exec/cursor_rows.h"
#include "tests/engine/sql/exec/filled_table.h"
#include "tests/engine/sql/exec/new_database_session.h"
#include "tests/platform/child_process.h"

namespace vsx {
namespace {

class SelectTemporaryIndexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallExpressionLayer();
    InstallStatementLayer();
    m_session = exectest::NewDatabaseSession(m_dir.File("main.vsx"));
    TVSXFieldDefs fields;
    TVSXFieldDef& id = fields.AddCreated();
    id.SetName("ID");
    id.SetDataType(atInteger, 0);
    TVSXFieldDef& name = fields.AddCreated();
    name.SetName("NAME");
    name.SetDataType(atString, 10);
    ASSERT_TRUE(exectest::MakeFilledTable(*m_session, "T", fields,
                                          {{"1", "b"}, {"2", "a"}, {"3", "c"}, {"4", "a"}, {"5", "d"}}));
    // The table stays open all along, as an application's table does: its
    // indexes live while it is open.
    m_holder.Session = m_session.get();
    m_holder.TableName = "T";
    TVSXFieldDefs openFields;
    TVSXIndexDefs openIndexes;
    TVSXConstraintDefs constraints;
    m_holder.OpenTable(openFields, openIndexes, constraints);
  }
  void TearDown() override {
    m_holder.CloseTable();
    m_session.reset();
    RemoveStatementLayer();
    ShutDownEngineStorage();
  }

  std::int32_t IndexCount() { return m_holder.TableData()->IndexManager()->IndexDefs().GetCount(); }

  // The rows of a query, each row's cells joined by '|'.
  std::vector<std::string> Rows(TVSXLocalSQLProcessor& processor, const std::string& sql) {
    processor.SetSQLText(sql);
    TVSXCursor* cursor = processor.ExecuteScript();
    return cursor ? exectest::CursorRows(*cursor) : std::vector<std::string>();
  }

  testing_support::TempDir m_dir;
  std::unique_ptr<TVSXLocalSession> m_session;
  TVSXLocalCursor m_holder;
};

struct OrderedQuery {
  const char* sql;
  bool live;
  std::vector<std::string> rows;
};

TEST_F(SelectTemporaryIndexTest, RepeatedOrderedQueriesLeaveTheTablesIndexesAsTheyWere) {
  const std::vector<OrderedQuery> queries = {
      {"SELECT * FROM T ORDER BY NAME, ID", true, {"2|a", "4|a", "1|b", "3|c", "5|d"}},
      {"SELECT * FROM T ORDER BY ID DESC", true, {"5|d", "4|a", "3|c", "2|a", "1|b"}},
      {"SELECT ID, NAME FROM T ORDER BY NAME DESC, ID", false, {"5|d", "3|c", "1|b", "2|a", "4|a"}},
      {"SELECT TOP 2 ID FROM T ORDER BY NAME DESC", false, {"5", "3"}},
      {"SELECT TOP 2, 2 ID FROM T ORDER BY ID DESC", false, {"4", "3"}},
      {"SELECT DISTINCT NAME FROM T ORDER BY NAME", false, {"a", "b", "c", "d"}},
      {"SELECT A.ID, B.ID FROM T A JOIN T B ON A.NAME = B.NAME WHERE A.ID < B.ID", false, {"2|4"}},
  };
  const std::int32_t before = IndexCount();
  for (int round = 0; round < 3; ++round) {
    // A new processor each round: a new statement, and its results go with
    // the processor.
    TVSXLocalSQLProcessor processor(*m_session);
    for (const OrderedQuery& query : queries) {
      processor.RequestLive = query.live;
      EXPECT_EQ(Rows(processor, query.sql), query.rows) << query.sql;
    }
  }
  EXPECT_EQ(IndexCount(), before);
}

// A join merged on sorted inputs, prepared once and run again with new
// values, keeps its plan: the index its sort made of the table goes after
// each run, not with the statement only.
TEST_F(SelectTemporaryIndexTest, AKeptMergeJoinLeavesTheTablesIndexesAsTheyWereAfterEachRun) {
  const std::int32_t before = IndexCount();
  TVSXLocalSQLProcessor processor(*m_session);
  processor.SetSQLText("SELECT A.ID, B.ID FROM T A JOIN T B ON A.NAME = B.NAME WHERE A.ID < B.ID AND A.ID >= :ID");
  const TVSXSQLCommand* kept = nullptr;
  for (const char* id : {"1", "3", "2"}) {
    SCOPED_TRACE(id);
    TVSXSQLParam& param = *processor.Params().AddParam();
    param.Name = "ID";
    param.Clear(btInteger);
    param.SetAsInteger(std::stoi(id));
    TVSXCursor* cursor = processor.ExecuteScript();
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(exectest::CursorRows(*cursor), std::string(id) == "3" ? std::vector<std::string>{}
                                                                     : std::vector<std::string>{"2|4"});
    EXPECT_EQ(IndexCount(), before);
    if (kept) { EXPECT_EQ(processor.Command(), kept); }
    kept = processor.Command();
    processor.Params().Clear();
  }
}

// While a live result is open its order stays; when the processor moves on
// to the next statement, the index goes.
TEST_F(SelectTemporaryIndexTest, ALiveResultKeepsItsOrderUntilTheNextStatement) {
  const std::int32_t before = IndexCount();
  TVSXLocalSQLProcessor processor(*m_session);
  processor.RequestLive = true;
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(Rows(processor, "SELECT * FROM T ORDER BY NAME DESC, ID DESC"),
              (std::vector<std::string>{"5|d", "3|c", "1|b", "4|a", "2|a"}));
    EXPECT_LE(IndexCount(), before + 1);
  }
  EXPECT_EQ(Rows(processor, "SELECT * FROM T WHERE ID = 3"), (std::vector<std::string>{"3|c"}));
  EXPECT_EQ(IndexCount(), before);
}

// Two live results of one session read by the same index: the first to go
// leaves it to the other, the last one drops it.
TEST_F(SelectTemporaryIndexTest, AnIndexSharedByTwoLiveResultsGoesWithTheLastOfThem) {
  const std::int32_t before = IndexCount();
  const std::vector<std::string> ordered = {"5|d", "3|c", "1|b", "2|a", "4|a"};
  auto first = std::make_unique<TVSXLocalSQLProcessor>(*m_session);
  TVSXLocalSQLProcessor second(*m_session);
  first->RequestLive = true;
  second.RequestLive = true;
  EXPECT_EQ(Rows(*first, "SELECT * FROM T ORDER BY NAME DESC"), ordered);
  second.SetSQLText("SELECT * FROM T ORDER BY NAME DESC");
  TVSXCursor* kept = second.ExecuteScript();
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(IndexCount(), before + 1);
  first.reset();
  EXPECT_EQ(IndexCount(), before + 1);
  EXPECT_EQ(exectest::CursorRows(*kept), ordered);
  second.SetSQLText("SELECT * FROM T WHERE ID = 1");
  second.ExecuteScript();
  EXPECT_EQ(IndexCount(), before);
}

}  // namespace
}  // namespace vsx
