// Runs arbitrary text as an SQL script through the SQL processor against a
// small database in MEMORY (tables T and U, three rows each, made afresh for
// every input): the lexer, the statement dispatch, SELECT's grammar, the
// operator tree and its execution with joins, subqueries, ORDER BY, DISTINCT,
// TOP, INTO and parameters, each text run twice with other parameter values.
// Errors the engine reports are fine; crashes, hangs and sanitizer reports
// are not. Texts with many table references or SELECTs are skipped: their
// cross products and nested runs grow past any time limit by design.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/sql/exec/select_cursor_command.h"
#include "engine/sql/exec/sql_processor.h"
#include "engine/sql/exec/sql_processor_install.h"
#include "engine/sql/parse/expression_factory.h"
#include "engine/sql/values/variant.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/table/local_cursor.h"
#include "engine/storage/table/local_session.h"
#include "platform/exception.h"
#include "tests/engine/sql/exec/filled_table.h"

namespace {

void MakeTable(vsx::TVSXLocalSession& session, const char* name, std::uint8_t secondType,
               const std::vector<vsx::exectest::FilledRow>& rows) {
  vsx::TVSXFieldDefs fields;
  vsx::TVSXFieldDef& a = fields.AddCreated();
  a.SetName("A");
  a.SetDataType(vsx::atInteger, 0);
  vsx::TVSXFieldDef& b = fields.AddCreated();
  b.SetName("B");
  b.SetDataType(secondType, secondType == vsx::atString ? 10 : 0);
  vsx::exectest::MakeFilledTable(session, name, fields, rows);
}

vsx::TVSXLocalSession& Session() {
  static vsx::TVSXLocalSession* session = [] {
    auto* made = new vsx::TVSXLocalSession;
    made->DatabaseName = "MEMORY";
    made->SetConnected(true);
    return made;
  }();
  return *session;
}

// Every input starts from T and U as made: a table an input made or grew
// would otherwise grow again under the next one (SELECT ... INTO C FROM C, T
// quadruples C at each run), until an input that is quick on its own runs
// past any time limit.
void MakeStartingTables() {
  vsx::TVSXLocalSession& session = Session();
  std::vector<std::string> names;
  session.GetTableNames(names);
  for (const std::string& name : names) {
    vsx::TVSXLocalCursor cursor;
    cursor.Session = &session;
    cursor.TableName = name;
    try {
      cursor.DeleteTable();
    } catch (const platform::Exception&) {
      // A table that cannot go now stays; the next input sees it.
    }
  }
  MakeTable(session, "T", vsx::atString, {{"1", "one"}, {"2", std::nullopt}, {std::nullopt, "Three"}});
  MakeTable(session, "U", vsx::atFloat, {{"2", "2.5"}, {"3", "-1"}, {"1", std::nullopt}});
}

vsx::TVSXSQLProcessor& Processor() {
  static vsx::TVSXSQLProcessor* processor = [] {
    vsx::InstallExpressionLayer();
    vsx::InstallStatementLayer();
    vsx::SelectLockWaits().Attempts = 2;
    vsx::SelectLockWaits().Sleep = std::chrono::milliseconds(1);
    MakeStartingTables();
    auto* made = new vsx::TVSXLocalSQLProcessor(Session());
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
  // The same text again with other parameter values (another type every
  // other input): a statement kept between runs takes them or is parsed
  // again. The first values come back for the next input.
  vsx::TVSXSQLParam& p = *processor.Params().Items(0);
  vsx::TVSXSQLParam& s = *processor.Params().Items(1);
  if (size % 2 == 0) {
    p.SetAsInteger(3);
  } else {
    p.Clear(vsx::btFloat);
    p.SetAsDouble(2.5);
  }
  s.SetAsString("a longer text");
  try {
    processor.ExecuteScript();
  } catch (const platform::Exception&) {
  }
  p.Clear(vsx::btInteger);
  p.SetAsInteger(2);
  s.SetAsString("one");
  processor.ClearCommands();
  MakeStartingTables();
  return 0;
}
