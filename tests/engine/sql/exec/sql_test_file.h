// tests/engine/sql/exec/sql_test_file.h
// SQL test files: statements with the rows or the error they must give.
// One file per topic under tests/engine/sql/exec/sql/ (*.sqltest). The
// harness here reads a file and checks each block; a runner says how a
// block reaches the engine (the SQL processor, or the query component the
// organiser uses). A mismatch is reported with the file and the line of the
// block.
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
//                               with names the first line is the column names
//                               (Expr stands for an unnamed expression's);
//                               rowsort compares the rows sorted as text
//   error CODE
//   SELECT ...
//   ----                        optional: a text the message must contain
//   text                        (CODE 0: an error that is no engine
//                               exception, such as a dataset's)
//   statement ok                statements that must run without error
//   statement count N           the same, and they must change N rows
// A "components" word in a block's first line (query components ...) marks
// a block that needs the component layer (LASTAUTOINC reads through the
// table component): runners without it skip the block.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/sql/parse/expression.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/table/field_defs.h"
#include "engine/storage/table/index_defs.h"
#include "tests/engine/sql/exec/filled_table.h"

namespace vsx::sqltest {

struct Block {
  int line = 0;
  std::vector<std::string> lines;
};

inline std::string Trim(std::string text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

inline std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

inline std::vector<std::string> SplitCells(const std::string& line) {
  std::vector<std::string> cells;
  std::size_t start = 0;
  for (;;) {
    const std::size_t bar = line.find('|', start);
    cells.push_back(Trim(line.substr(start, bar == std::string::npos ? std::string::npos : bar - start)));
    if (bar == std::string::npos) return cells;
    start = bar + 1;
  }
}

inline std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

inline std::vector<Block> ReadBlocks(const std::string& path) {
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

inline std::vector<std::string> SqlTestFiles() {
  const std::filesystem::path folder = std::filesystem::path(ZELVANE_SOURCE_DIR) / "tests/engine/sql/exec/sql";
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().extension() == ".sqltest") files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

inline std::string TestNameOf(const std::string& path) {
  std::string name = std::filesystem::path(path).stem().string();
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

// Column names as a test compares them: an unnamed expression's column is
// named Expr and a new GUID each time, compared as Expr.
inline std::string ComparableNames(const std::string& names) {
  std::string text = Upper(names);
  for (std::size_t at = text.find("EXPR{"); at != std::string::npos; at = text.find("EXPR{", at + 4)) {
    const std::size_t close = text.find('}', at);
    if (close != std::string::npos) text.erase(at + 4, close - at - 3);
  }
  return text;
}

// A "table" block.
struct TableSpec {
  std::string Name;
  bool InMemory = false;
  TVSXFieldDefs Fields;
  TVSXIndexDefs Indexes;
  std::vector<exectest::FilledRow> Rows;
};

// A "param" block: the value as written.
struct ParamSpec {
  std::string Name;
  std::string Type;  // integer, largeint, double, boolean, null, or text
  std::string Value;
};

// What a runner read from an opened query.
struct QueryResult {
  std::string Names;  // '|'-separated, in field order
  std::vector<std::string> Rows;
  bool ReadOnly = false;
};

// Reads a file and checks its blocks through the hooks of a runner.
class TSqlFileRunner {
 public:
  explicit TSqlFileRunner(std::string path) : m_path(std::move(path)) {}
  virtual ~TSqlFileRunner() = default;

  // Every block in order; the failures as "file:line: what".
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

  // The column names each query block's result showed, by the block's line.
  const std::map<int, std::string>& NamesByLine() const noexcept { return m_namesByLine; }

 protected:
  // Whether blocks marked "components" run here.
  virtual bool HasComponents() const { return false; }
  // False when a row was refused.
  virtual bool MakeTable(const TableSpec& table) = 0;
  virtual void AddParam(const ParamSpec& param) = 0;
  virtual void ClearParams() = 0;
  // requestlive / inmemory.
  virtual void SetOption(const std::string& name, bool on) = 0;
  // Runs the script and reads the last statement's result; throws on error.
  virtual QueryResult OpenQuery(const std::string& sql) = 0;
  // Runs the script; the rows the statements changed.
  virtual std::int64_t ExecuteScript(const std::string& sql) = 0;

  void Fail(const std::string& what) { m_failures.push_back(m_path + ":" + std::to_string(m_line) + ": " + what); }

 private:
  void RunBlock(const Block& block) {
    const std::vector<std::string> head = Words(block.lines.front());
    const std::string kind = head.empty() ? "" : head.front();
    if (!HasComponents() && std::find(head.begin(), head.end(), "components") != head.end()) return;
    if (kind == "table") {
      TableSpec table;
      if (!ParseTable(block, table)) return;
      if (!MakeTable(table)) Fail("a row was refused");
      return;
    }
    if (kind == "param") {
      if (head.size() < 3) return Fail("param needs a name and a type");
      ParamSpec param{head[1], head[2], ""};
      for (std::size_t i = 3; i < head.size(); ++i) param.Value += (i > 3 ? " " : "") + head[i];
      return AddParam(param);
    }
    if (kind == "params") return ClearParams();
    if (kind == "set" && head.size() == 3) return SetOption(head[1], head[2] == "on");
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
      const std::int64_t rows = ExecuteScript(sql);
      if (head.size() == 3 && head[1] == "count" && rows != std::stoll(head[2]))
        Fail("rows affected: got " + std::to_string(rows) + ", expected " + head[2]);
      return;
    }
    Fail("unknown block '" + block.lines.front() + "'");
  }

  bool ParseTable(const Block& block, TableSpec& table) {
    // table [MEMORY] NAME (COL TYPE[(SIZE)], ...) [unique COL]
    const std::string& head = block.lines.front();
    const std::size_t open = head.find('(');
    const std::size_t close = head.rfind(')');
    const std::vector<std::string> words = Words(head.substr(0, open));
    table.InMemory = words.size() == 3 && Upper(words[1]) == "MEMORY";
    table.Name = words.back();
    const std::string columns = head.substr(open + 1, close - open - 1);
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
      const std::vector<std::string> parts = Words(spec);
      std::string type = parts.at(1);
      std::int32_t size = 0;
      if (const std::size_t paren = type.find('('); paren != std::string::npos) {
        size = std::stoi(type.substr(paren + 1));
        type = type.substr(0, paren);
      }
      const std::uint8_t advanced = AdvancedTypeByName(type);
      if (!advanced) {
        Fail("unknown column type " + type);
        return false;
      }
      TVSXFieldDef& field = table.Fields.AddCreated();
      field.SetName(parts.at(0));
      field.SetDataType(advanced, size);
      if (parts.size() >= 4 && Upper(parts[2]) == "DEFAULT") {
        TVSXVariant value;
        value.SetAsString(parts[3]);
        field.SetDefaultValue(value);
      }
    }
    const std::vector<std::string> tail = Words(head.substr(close + 1));
    if (tail.size() == 2 && tail[0] == "unique") {
      TVSXIndexDef& index = table.Indexes.AddCreated();
      index.SetName("U_" + tail[1]);
      index.SetUnique(true);
      const std::vector<std::string> names{tail[1]}, directions{"ASC"}, cases{"CASE"};
      index.SetColumnsFromLists(names, directions, cases);
    }
    for (std::size_t i = 1; i < block.lines.size(); ++i) {
      exectest::FilledRow row;
      for (const std::string& cell : SplitCells(block.lines[i]))
        row.push_back(cell == "NULL" ? std::nullopt : std::optional<std::string>(cell));
      table.Rows.push_back(std::move(row));
    }
    return true;
  }

  static std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += "\n    " + line;
    return text;
  }

  void Query(const std::vector<std::string>& head, const std::string& sql, std::vector<std::string> expected) {
    auto has = [&](const char* word) { return std::find(head.begin(), head.end(), word) != head.end(); };
    QueryResult result;
    try {
      result = OpenQuery(sql);
    } catch (const std::exception& e) {
      return Fail(std::string("query failed: ") + e.what());
    }
    m_namesByLine[m_line] = result.Names;
    // Expected cells are compared trimmed, as written.
    for (std::string& line : expected) {
      std::string normal;
      const std::vector<std::string> cells = SplitCells(line);
      for (std::size_t i = 0; i < cells.size(); ++i) normal += (i ? "|" : "") + cells[i];
      line = normal;
    }
    if (has("names")) {
      const std::string wanted = expected.empty() ? "" : expected.front();
      if (!expected.empty()) expected.erase(expected.begin());
      if (ComparableNames(result.Names) != ComparableNames(wanted))
        Fail("columns: got " + result.Names + ", expected " + wanted);
    }
    if (has("rowsort")) {
      std::sort(result.Rows.begin(), result.Rows.end());
      std::sort(expected.begin(), expected.end());
    }
    if (result.Rows != expected) Fail("rows differ; got:" + Joined(result.Rows) + "\n  expected:" + Joined(expected));
    if (has("readonly") && !result.ReadOnly) Fail("result is not read-only");
    if (has("live") && result.ReadOnly) Fail("result is read-only");
  }

  void ExpectError(int code, const std::string& sql, const std::vector<std::string>& expected) {
    auto checkText = [&](const std::string& message) {
      for (const std::string& text : expected)
        if (message.find(text) == std::string::npos) Fail("message '" + message + "' lacks '" + text + "'");
    };
    try {
      ExecuteScript(sql);
    } catch (const EVSXException& e) {
      if (e.NativeError() != code)
        return Fail("error " + std::to_string(e.NativeError()) + " (" + e.what() + "), expected " +
                    std::to_string(code));
      return checkText(e.what());
    } catch (const std::exception& e) {
      if (code != 0) return Fail(std::string("error '") + e.what() + "', expected " + std::to_string(code));
      return checkText(e.what());
    }
    Fail("no error, expected " + std::to_string(code));
  }

  std::string m_path;
  int m_line = 0;
  std::vector<std::string> m_failures;
  std::map<int, std::string> m_namesByLine;
};

}  // namespace vsx::sqltest
