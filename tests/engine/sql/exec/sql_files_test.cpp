// SQL test files: statements with the rows or the error they must give, run
// against a fresh database file through the SQL processor. One file per
// topic under tests/engine/sql/exec/sql/ (*.sqltest); each runs as one
// test. A mismatch is reported with the file and the line of
// the block.
//
// Format: blocks separated by blank lines; '#' starts a comment line.
//   table [MEMORY] NAME (COL TYPE[(SIZE)] [DEFAULT v], ...) [unique COL]
//   1|Ann|NULL                                    a table made and filled
//                                                 through a local cursor,
//                                                 one row per line, cells
//                                                 '|'-separated, NULL for NULL;
//                                                 unique COL adds a unique
//                                                 index on COL
//   param NAME TYPE VALUE       a parameter (TYPE: integer, largeint, double,
//                               string, boolean, null); "params clear" empties
//   set requestlive|inmemory on|off
//   query [rowsort] [names] [readonly|live]
//   SELECT ...                  the statements (a script)
//   ----
//   expected rows               cells '|'-separated as text, NULL for NULL;
//                               with names the first line is the column names;
//                               rowsort compares the rows sorted as text
//   error CODE
//   SELECT ...
//   ----                        optional: a text the message must contain
//   text                        (CODE 0: an error that is no engine
//                               exception, such as a dataset's)
//   statement ok                statements that must run without error
//   statement count N           the same, and they must change N rows
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "engine/sql/exec/select_cursor_command.h"
#include "engine/sql/exec/sql_processor.h"
#include "engine/sql/exec/sql_processor_install.h"
#include "engine/sql/parse/expression.h"
#include "engine/sql/parse/expression_factory.h"
#include "engine/sql/values/variant.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/table/built_in_databases.h"
#include "engine/storage/table/cursor.h"
#include "engine/storage/table/local_cursor.h"
#include "engine/storage/table/local_session.h"
#include "engine/storage/table/navigation_info.h"
#include "tests/engine/sql/exec/filled_table.h"
#include "tests/engine/sql/exec/new_database_session.h"
#include "tests/platform/child_process.h"

namespace vsx::sqltest {
namespace {

struct Block {
  int line = 0;
  std::vector<std::string> lines;
};

std::string Trim(std::string text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

std::vector<std::string> SplitCells(const std::string& line) {
  std::vector<std::string> cells;
  std::size_t start = 0;
  for (;;) {
    const std::size_t bar = line.find('|', start);
    cells.push_back(Trim(line.substr(start, bar == std::string::npos ? std::string::npos : bar - start)));
    if (bar == std::string::npos) return cells;
    start = bar + 1;
  }
}

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

std::vector<Block> ReadBlocks(const std::string& path) {
  std::ifstream in(path);
  std::vector<Block> blocks;
  Block current;
  int number = 0;
  auto flush = [&] {
    if (!current.lines.empty()) blocks.push_back(std::move(current));
    current = Block{};
  };
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (Trim(line).empty()) {
      flush();
      continue;
    }
    if (line[0] == '#') continue;
    if (current.lines.empty()) current.line = number;
    current.lines.push_back(line);
  }
  flush();
  return blocks;
}

class Runner {
 public:
  explicit Runner(std::string path) : m_path(std::move(path)) {
    InstallExpressionLayer();
    InstallStatementLayer();
    m_session = exectest::NewDatabaseSession(m_dir.File("test.vsx"));
    m_memory = std::make_unique<TVSXLocalSession>();
    m_memory->DatabaseName = "MEMORY";
    m_memory->SetConnected(true);
    m_processor = std::make_unique<TVSXLocalSQLProcessor>(*m_session);
  }
  ~Runner() {
    m_processor.reset();
    m_memory.reset();
    m_session.reset();
    RemoveStatementLayer();
    ShutDownEngineStorage();
  }

  std::vector<std::string> Run() {
    for (const Block& block : ReadBlocks(m_path)) {
      m_line = block.line;
      try {
        RunBlock(block);
      } catch (const std::exception& e) {
        Fail(std::string("unexpected error: ") + e.what());
      }
    }
    return m_failures;
  }

 private:
  void Fail(const std::string& what) { m_failures.push_back(m_path + ":" + std::to_string(m_line) + ": " + what); }

  void RunBlock(const Block& block) {
    const std::vector<std::string> head = Words(block.lines.front());
    const std::string kind = head.empty() ? "" : head.front();
    if (kind == "table") return MakeTable(block);
    if (kind == "param") return AddParam(head);
    if (kind == "params") return m_processor->Params().Clear();
    if (kind == "set" && head.size() == 3) {
      const bool on = head[2] == "on";
      if (head[1] == "requestlive") m_processor->RequestLive = on;
      if (head[1] == "inmemory") m_processor->InMemorySetting = on;
      return;
    }
    // Statements, then what they must give.
    std::string sql;
    std::vector<std::string> expected;
    bool afterSeparator = false;
    for (std::size_t i = 1; i < block.lines.size(); ++i) {
      if (block.lines[i] == "----") {
        afterSeparator = true;
      } else if (afterSeparator) {
        expected.push_back(block.lines[i]);
      } else {
        sql += block.lines[i] + "\n";
      }
    }
    if (kind == "query") return Query(head, sql, expected);
    if (kind == "error" && head.size() >= 2) return ExpectError(std::stoi(head[1]), sql, expected);
    if (kind == "statement") {
      m_processor->SetSQLText(sql);
      m_processor->ExecuteScript();
      if (head.size() == 3 && head[1] == "count" && m_processor->RowsAffected != std::stoll(head[2]))
        Fail("rows affected: got " + std::to_string(m_processor->RowsAffected) + ", expected " + head[2]);
      return;
    }
    Fail("unknown block '" + block.lines.front() + "'");
  }

  void MakeTable(const Block& block) {
    // table [MEMORY] NAME (COL TYPE[(SIZE)], ...)
    const std::string& head = block.lines.front();
    const std::size_t open = head.find('(');
    const std::size_t close = head.rfind(')');
    std::vector<std::string> words = Words(head.substr(0, open));
    const bool inMemory = words.size() == 3 && Upper(words[1]) == "MEMORY";
    const std::string name = words.back();
    TVSXFieldDefs fields;
    std::string columns = head.substr(open + 1, close - open - 1);
    // Commas inside a size's parentheses do not split columns.
    int depth = 0;
    std::string column;
    std::vector<std::string> specs;
    for (char c : columns) {
      if (c == '(') ++depth;
      if (c == ')') --depth;
      if (c == ',' && depth == 0) {
        specs.push_back(Trim(column));
        column.clear();
      } else {
        column += c;
      }
    }
    specs.push_back(Trim(column));
    for (const std::string& spec : specs) {
      std::vector<std::string> parts = Words(spec);
      std::string type = parts.at(1);
      std::int32_t size = 0;
      if (const std::size_t paren = type.find('('); paren != std::string::npos) {
        size = std::stoi(type.substr(paren + 1));
        type = type.substr(0, paren);
      }
      const std::uint8_t advanced = AdvancedTypeByName(type);
      if (!advanced) return Fail("unknown column type " + type);
      TVSXFieldDef& field = fields.AddCreated();
      field.SetName(parts.at(0));
      field.SetDataType(advanced, size);
      if (parts.size() >= 4 && Upper(parts[2]) == "DEFAULT") {
        TVSXVariant value;
        value.SetAsString(parts[3]);
        field.SetDefaultValue(value);
      }
    }
    TVSXIndexDefs indexes;
    const std::vector<std::string> tail = Words(head.substr(close + 1));
    if (tail.size() == 2 && tail[0] == "unique") {
      TVSXIndexDef& index = indexes.AddCreated();
      index.SetName("U_" + tail[1]);
      index.SetUnique(true);
      const std::vector<std::string> names{tail[1]}, directions{"ASC"}, cases{"CASE"};
      index.SetColumnsFromLists(names, directions, cases);
    }
    std::vector<exectest::FilledRow> rows;
    for (std::size_t i = 1; i < block.lines.size(); ++i) {
      exectest::FilledRow row;
      for (const std::string& cell : SplitCells(block.lines[i]))
        row.push_back(cell == "NULL" ? std::nullopt : std::optional<std::string>(cell));
      rows.push_back(std::move(row));
    }
    if (!exectest::MakeFilledTable(inMemory ? *m_memory : *m_session, name, fields, rows, &indexes))
      Fail("a row was refused");
  }

  void AddParam(const std::vector<std::string>& words) {
    // param NAME TYPE VALUE...
    if (words.size() < 3) return Fail("param needs a name and a type");
    TVSXSQLParam& param = *m_processor->Params().AddParam();
    param.Name = words[1];
    std::string value;
    for (std::size_t i = 3; i < words.size(); ++i) value += (i > 3 ? " " : "") + words[i];
    const std::string type = words[2];
    if (type == "integer") {
      param.Clear(btInteger);
      param.SetAsInteger(std::stoi(value));
    } else if (type == "largeint") {
      param.Clear(btLargeint);
      param.SetAsLargeint(std::stoll(value));
    } else if (type == "double") {
      param.Clear(btFloat);
      param.SetAsDouble(std::stod(value));
    } else if (type == "boolean") {
      param.Clear(btLogical);
      param.SetAsBoolean(value == "true");
    } else if (type == "null") {
      param.Clear(btInteger);
    } else {
      param.Clear(btString);
      param.SetAsString(value);
    }
  }

  // A BLOB field's row holds a reference: its value is read whole, as a
  // user's dataset reads it, and a wide memo shown as ANSI text.
  static std::string CellText(TVSXCursor& cursor, const TVSXFieldDef& field, const TVSXVariant& value) {
    if (!IsBLOBBaseType(field.BaseType())) return value.GetAsString();
    std::string bytes;
    cursor.ReadBLOBValue(field.FieldNo(), cursor.CurrentRecord, bytes);
    if (field.BaseType() != btWideMemo) return bytes;
    TVSXVariant wide;
    bytes.append(2, '\0');
    wide.SetData(bytes.data(), static_cast<std::int32_t>(bytes.size()), btWideString, false);
    return wide.GetAsString();
  }

  // The rows of the result cursor as text, the column names first.
  static std::vector<std::string> ReadRows(TVSXCursor& cursor, std::string& names) {
    std::vector<std::string> rows;
    const TVSXFieldDefs& shown = cursor.FieldDefs ? *cursor.FieldDefs : *cursor.TableFieldDefs;
    names.clear();
    for (std::int32_t i = 0; i < shown.GetCount(); ++i) names += (i ? "|" : "") + shown.GetFieldDef(i).Name();
    std::byte* saved = cursor.CurrentRecord;
    std::byte* record = cursor.AllocRecordBuffer();
    TVSXVariant value;
    cursor.First();
    for (;;) {
      cursor.CurrentRecord = record;
      if (cursor.GetRecord(grmNext) != grrRecordRead) break;
      std::string row;
      for (std::int32_t i = 0; i < shown.GetCount(); ++i) {
        cursor.GetFieldValue(value, i, false);
        row += (i ? "|" : "") + (value.IsNull() ? std::string("NULL") : CellText(cursor, shown.GetFieldDef(i), value));
      }
      rows.push_back(std::move(row));
    }
    cursor.CurrentRecord = saved;
    cursor.FreeRecordBuffer(record);
    cursor.First();
    return rows;
  }

  static std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += "\n    " + line;
    return text;
  }

  void Query(const std::vector<std::string>& head, const std::string& sql, std::vector<std::string> expected) {
    const bool rowsort = std::find(head.begin(), head.end(), "rowsort") != head.end();
    const bool withNames = std::find(head.begin(), head.end(), "names") != head.end();
    const bool readOnly = std::find(head.begin(), head.end(), "readonly") != head.end();
    const bool live = std::find(head.begin(), head.end(), "live") != head.end();
    m_processor->SetSQLText(sql);
    TVSXCursor* cursor = nullptr;
    try {
      cursor = m_processor->ExecuteScript();
    } catch (const std::exception& e) {
      return Fail(std::string("query failed: ") + e.what());
    }
    if (!cursor) return Fail("query gave no cursor");
    std::string names;
    std::vector<std::string> rows = ReadRows(*cursor, names);
    // Expected cells are compared trimmed, as written.
    for (std::string& line : expected) {
      std::string normal;
      const std::vector<std::string> cells = SplitCells(line);
      for (std::size_t i = 0; i < cells.size(); ++i) normal += (i ? "|" : "") + cells[i];
      line = normal;
    }
    if (withNames) {
      const std::string wanted = expected.empty() ? "" : expected.front();
      if (!expected.empty()) expected.erase(expected.begin());
      if (Upper(names) != Upper(wanted)) Fail("columns: got " + names + ", expected " + wanted);
    }
    if (rowsort) {
      std::sort(rows.begin(), rows.end());
      std::sort(expected.begin(), expected.end());
    }
    if (rows != expected) Fail("rows differ; got:" + Joined(rows) + "\n  expected:" + Joined(expected));
    if (readOnly && !m_processor->ResultReadOnly) Fail("result is not read-only");
    if (live && m_processor->ResultReadOnly) Fail("result is read-only");
  }

  void ExpectError(int code, const std::string& sql, const std::vector<std::string>& expected) {
    m_processor->SetSQLText(sql);
    try {
      m_processor->ExecuteScript();
    } catch (const EVSXException& e) {
      if (e.NativeError() != code)
        return Fail("error " + std::to_string(e.NativeError()) + " (" + e.what() + "), expected " +
                    std::to_string(code));
      for (const std::string& text : expected)
        if (std::string(e.what()).find(text) == std::string::npos)
          Fail(std::string("message '") + e.what() + "' lacks '" + text + "'");
      return;
    } catch (const std::exception& e) {
      if (code != 0) return Fail(std::string("error '") + e.what() + "', expected " + std::to_string(code));
      for (const std::string& text : expected)
        if (std::string(e.what()).find(text) == std::string::npos)
          Fail(std::string("message '") + e.what() + "' lacks '" + text + "'");
      return;
    }
    Fail("no error, expected " + std::to_string(code));
  }

  std::string m_path;
  int m_line = 0;
  std::vector<std::string> m_failures;
  testing_support::TempDir m_dir;
  std::unique_ptr<TVSXLocalSession> m_session;
  std::unique_ptr<TVSXLocalSession> m_memory;
  std::unique_ptr<TVSXLocalSQLProcessor> m_processor;
};

std::vector<std::string> SqlTestFiles() {
  const std::filesystem::path folder = std::filesystem::path(ZELVANE_SOURCE_DIR) / "tests/engine/sql/exec/sql";
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().extension() == ".sqltest") files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

class SqlFileTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    m_waits = SelectLockWaits();
    SelectLockWaits().Sleep = std::chrono::milliseconds(5);
    SelectLockWaits().TotalWait = std::chrono::milliseconds(200);
  }
  void TearDown() override { SelectLockWaits() = m_waits; }

 private:
  TVSXSelectLockWaits m_waits;
};

TEST_P(SqlFileTest, GivesTheExpectedRowsAndErrors) {
  Runner runner(GetParam());
  for (const std::string& failure : runner.Run()) ADD_FAILURE() << failure;
}

INSTANTIATE_TEST_SUITE_P(Files, SqlFileTest, ::testing::ValuesIn(SqlTestFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name = std::filesystem::path(info.param).stem().string();
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
}  // namespace vsx::sqltest
