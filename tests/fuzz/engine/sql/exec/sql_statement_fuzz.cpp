// Runs arbitrary text as an SQL script through the SQL processor against a
// small database in MEMORY (tables T and U, three rows each): the lexer, the
// statement dispatch, SELECT's grammar, the operator tree and its execution
// with joins, subqueries, ORDER BY, DISTINCT, TOP, INTO and parameters.
// Errors the engine reports are fine; crashes, hangs and sanitizer reports
// are not. Texts with many table references or SELECTs are skipped: their
// cross products and nested runs grow past any time limit by design.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/sql/exec/select_cursor_command.h"
#include "engine/sql/exec/sql_processor.h"
#include "engine/sql/exec/sql_processor_install.h"
#include "engine/sql/parse/expression_factory.h"
#include "engine/sql/values/variant.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/table/local_cursor.h"
#include "engine/storage/table/local_session.h"
#include "platform/exception.h"

namespace {

void MakeTable(vsx::TVSXLocalSession& session, const char* name, std::uint8_t secondType,
               const char* const (*rows)[2]) {
  vsx::TVSXLocalCursor cursor;
  cursor.Session = &session;
  cursor.TableName = name;
  vsx::TVSXFieldDefs fields;
  vsx::TVSXFieldDef& a = fields.AddCreated();
  a.SetName("A");
  a.SetDataType(vsx::atInteger, 0);
  vsx::TVSXFieldDef& b = fields.AddCreated();
  b.SetName("B");
  b.SetDataType(secondType, secondType == vsx::atString ? 10 : 0);
  vsx::TVSXIndexDefs indexes;
  vsx::TVSXConstraintDefs constraints;
  cursor.CreateTable(fields, indexes, constraints);
  cursor.OpenTable(fields, indexes, constraints);
  cursor.InitFieldDefs();
  std::byte* record = cursor.AllocRecordBuffer();
  cursor.CurrentRecord = record;
  for (int r = 0; r < 3; ++r) {
    cursor.InitRecord(record, false);
    for (int c = 0; c < 2; ++c) {
      if (!rows[r][c]) continue;
      vsx::TVSXVariant value;
      value.SetAsString(rows[r][c]);
      cursor.SetFieldValue(value, c, true, record);
    }
    cursor.Post(true);
  }
  cursor.CurrentRecord = nullptr;
  cursor.FreeRecordBuffer(record);
  cursor.CloseTable();
}

vsx::TVSXSQLProcessor& Processor() {
  static vsx::TVSXSQLProcessor* processor = [] {
    vsx::InstallExpressionLayer();
    vsx::InstallStatementLayer();
    vsx::SelectLockWaits().Attempts = 2;
    vsx::SelectLockWaits().Sleep = std::chrono::milliseconds(1);
    auto* session = new vsx::TVSXLocalSession;
    session->DatabaseName = "MEMORY";
    session->SetConnected(true);
    static const char* const t[3][2] = {{"1", "one"}, {"2", nullptr}, {nullptr, "Three"}};
    static const char* const u[3][2] = {{"2", "2.5"}, {"3", "-1"}, {"1", nullptr}};
    MakeTable(*session, "T", vsx::atString, t);
    MakeTable(*session, "U", vsx::atFloat, u);
    auto* made = new vsx::TVSXLocalSQLProcessor(*session);
    vsx::TVSXSQLParam* p = made->Params().AddParam();
    p->Name = "P";
    p->SetAsInteger(2);
    p = made->Params().AddParam();
    p->Name = "S";
    p->SetAsString("one");
    return made;
  }();
  return *processor;
}

std::size_t CountWord(const std::string& upper, const char* word) {
  std::size_t count = 0;
  for (std::size_t at = upper.find(word); at != std::string::npos; at = upper.find(word, at + 1)) ++count;
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 400) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string upper = text;
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  if (CountWord(upper, ",") + CountWord(upper, "JOIN") > 6 || CountWord(upper, "SELECT") > 4) return 0;
  vsx::TVSXSQLProcessor& processor = Processor();
  processor.RequestLive = (size % 3) == 0;
  processor.SetSQLText(text);
  try {
    processor.ExecuteScript();
  } catch (const platform::Exception&) {
    // Engine errors are expected answers to bad input.
  }
  processor.ClearCommands();
  return 0;
}
