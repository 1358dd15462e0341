// tests/engine/sql/components/sql_model_db.h
// The independent model the differential SQL check compares the engine
// with: an in-memory SQLite database taught the few rules of our dialect
// that a translated query cannot say by itself. Texts compare by our text
// order (collations VX, and VXCI ignoring case), and the string functions
// work on the 8-bit texts the engine keeps (vx_upper, vx_lower, vx_length,
// vx_substr, vx_trim, vx_ltrim, vx_rtrim, vx_pos), and LIKE follows our matcher (vx_like: a NULL text
// matches as an empty one, a lone trailing % is needed to match an empty
// rest). Everything else is SQLite's own answer.
#pragma once

#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/collation.h"

namespace vsx::sqldiff {

// One cell of a result: NULL, a number or a text (dates as YYYY-MM-DD).
struct Cell {
  enum Kind { Null, Int, Real, Text } kind = Null;
  std::int64_t i = 0;
  double r = 0;
  std::string s;
};
using Row = std::vector<Cell>;

// The LIKE matcher of our dialect, written from its rules: % as the whole
// rest matches anything (even nothing), an exhausted text matches only an
// exhausted pattern, % elsewhere tries every start that leaves some text, _
// takes one character, an escaped character is literal.
inline bool ModelLike(std::string_view text, std::string_view pattern, bool hasEscape, char escape) {
  if (pattern == "%") return true;
  if (text.empty()) return pattern.empty();
  if (pattern.empty()) return false;
  if (pattern[0] == '%') {
    for (std::size_t k = 0; k < text.size(); ++k)
      if (ModelLike(text.substr(k), pattern.substr(1), hasEscape, escape)) return true;
    return false;
  }
  if (pattern[0] == '_') return ModelLike(text.substr(1), pattern.substr(1), hasEscape, escape);
  std::size_t at = 0;
  if (hasEscape && pattern[0] == escape && pattern.size() > 1) at = 1;
  if (!platform::SameCharA(pattern[at], text[0], false)) return false;
  return ModelLike(text.substr(1), pattern.substr(at + 1), hasEscape, escape);
}

class TModelDb {
 public:
  TModelDb() {
    if (sqlite3_open(":memory:", &m_db) != SQLITE_OK) throw std::runtime_error("sqlite open");
    sqlite3_create_collation(m_db, "VX", SQLITE_UTF8, nullptr, &Collate<false>);
    sqlite3_create_collation(m_db, "VXCI", SQLITE_UTF8, nullptr, &Collate<true>);
    Function("vx_upper", 1, [](sqlite3_context* c, int, sqlite3_value** v) {
      if (IsNull(v[0])) return sqlite3_result_null(c);
      Text(c, platform::AnsiUpperCase(AsText(v[0])));
    });
    Function("vx_lower", 1, [](sqlite3_context* c, int, sqlite3_value** v) {
      if (IsNull(v[0])) return sqlite3_result_null(c);
      Text(c, platform::AnsiLowerCase(AsText(v[0])));
    });
    Function("vx_length", 1, [](sqlite3_context* c, int, sqlite3_value** v) {
      sqlite3_result_int64(c, IsNull(v[0]) ? 0 : static_cast<std::int64_t>(AsText(v[0]).size()));
    });
    Function("vx_trim", 1, [](sqlite3_context* c, int, sqlite3_value** v) {
      if (IsNull(v[0])) return sqlite3_result_null(c);
      std::string s = AsText(v[0]);
      const auto blank = [](char ch) { return static_cast<unsigned char>(ch) <= 32; };
      while (!s.empty() && blank(s.back())) s.pop_back();
      std::size_t first = 0;
      while (first < s.size() && blank(s[first])) ++first;
      Text(c, s.substr(first));
    });
    // LTRIM and RTRIM: TRIM at one end only.
    Function("vx_ltrim", 1, [](sqlite3_context* c, int, sqlite3_value** v) {
      if (IsNull(v[0])) return sqlite3_result_null(c);
      const std::string s = AsText(v[0]);
      std::size_t first = 0;
      while (first < s.size() && static_cast<unsigned char>(s[first]) <= 32) ++first;
      Text(c, s.substr(first));
    });
    Function("vx_rtrim", 1, [](sqlite3_context* c, int, sqlite3_value** v) {
      if (IsNull(v[0])) return sqlite3_result_null(c);
      std::string s = AsText(v[0]);
      while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32) s.pop_back();
      Text(c, s);
    });
    // POS(a, b): where a first stands in b, 1-based, with case; 0 when it
    // does not, and a NULL counts as an empty text.
    Function("vx_pos", 2, [](sqlite3_context* c, int, sqlite3_value** v) {
      const std::string a = IsNull(v[0]) ? "" : AsText(v[0]);
      const std::string b = IsNull(v[1]) ? "" : AsText(v[1]);
      const std::size_t at = a.empty() ? std::string::npos : b.find(a);
      sqlite3_result_int64(c, at == std::string::npos ? 0 : static_cast<std::int64_t>(at) + 1);
    });
    Function("vx_substr", 3, [](sqlite3_context* c, int, sqlite3_value** v) {
      if (IsNull(v[0])) return sqlite3_result_null(c);
      const std::string s = AsText(v[0]);
      std::int64_t start = sqlite3_value_int64(v[1]);
      std::int64_t length = sqlite3_value_int64(v[2]);
      if (start < 1) start = 1;
      if (start > static_cast<std::int64_t>(s.size()) || length <= 0) return Text(c, "");
      Text(c, s.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(length)));
    });
    // CEIL and FLOOR give INTEGER; SIGN -1, 0 or 1; POWER a real.
    Function("vx_ceil", 1, [](sqlite3_context* c, int, sqlite3_value** v) {
      if (IsNull(v[0])) return sqlite3_result_null(c);
      sqlite3_result_int64(c, static_cast<std::int64_t>(std::ceil(sqlite3_value_double(v[0]))));
    });
    Function("vx_floor", 1, [](sqlite3_context* c, int, sqlite3_value** v) {
      if (IsNull(v[0])) return sqlite3_result_null(c);
      sqlite3_result_int64(c, static_cast<std::int64_t>(std::floor(sqlite3_value_double(v[0]))));
    });
    Function("vx_sign", 1, [](sqlite3_context* c, int, sqlite3_value** v) {
      if (IsNull(v[0])) return sqlite3_result_null(c);
      const double x = sqlite3_value_double(v[0]);
      sqlite3_result_int(c, x < 0 ? -1 : x > 0 ? 1 : 0);
    });
    Function("vx_power", 2, [](sqlite3_context* c, int, sqlite3_value** v) {
      if (IsNull(v[0]) || IsNull(v[1])) return sqlite3_result_null(c);
      sqlite3_result_double(c, std::pow(sqlite3_value_double(v[0]), sqlite3_value_double(v[1])));
    });
    Function("vx_like", 2, [](sqlite3_context* c, int, sqlite3_value** v) {
      if (IsNull(v[1])) return sqlite3_result_null(c);
      sqlite3_result_int(c, ModelLike(IsNull(v[0]) ? "" : AsText(v[0]), AsText(v[1]), false, 0) ? 1 : 0);
    });
    Function("vx_like_esc", 3, [](sqlite3_context* c, int, sqlite3_value** v) {
      if (IsNull(v[1])) return sqlite3_result_null(c);
      const std::string escape = AsText(v[2]);
      sqlite3_result_int(c, ModelLike(IsNull(v[0]) ? "" : AsText(v[0]), AsText(v[1]), true, escape[0]) ? 1 : 0);
    });
  }
  ~TModelDb() { sqlite3_close(m_db); }
  TModelDb(const TModelDb&) = delete;
  TModelDb& operator=(const TModelDb&) = delete;

  // Runs a script; the error text when it fails.
  std::optional<std::string> Exec(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK) return std::nullopt;
    std::string text = error ? error : "error";
    sqlite3_free(error);
    return text;
  }
  std::int64_t Changes() const { return sqlite3_changes(m_db); }

  // The rows of one query; the error text in error when it fails.
  std::vector<Row> Query(const std::string& sql, std::string& error) {
    std::vector<Row> rows;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
      error = sqlite3_errmsg(m_db);
      return rows;
    }
    int step;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
      Row row;
      for (int i = 0; i < sqlite3_column_count(statement); ++i) {
        Cell cell;
        switch (sqlite3_column_type(statement, i)) {
          case SQLITE_INTEGER: cell.kind = Cell::Int; cell.i = sqlite3_column_int64(statement, i); break;
          case SQLITE_FLOAT: cell.kind = Cell::Real; cell.r = sqlite3_column_double(statement, i); break;
          case SQLITE_NULL: break;
          default:
            cell.kind = Cell::Text;
            cell.s.assign(reinterpret_cast<const char*>(sqlite3_column_text(statement, i)),
                          static_cast<std::size_t>(sqlite3_column_bytes(statement, i)));
        }
        row.push_back(std::move(cell));
      }
      rows.push_back(std::move(row));
    }
    if (step != SQLITE_DONE) error = sqlite3_errmsg(m_db);
    sqlite3_finalize(statement);
    return rows;
  }

 private:
  using Body = void (*)(sqlite3_context*, int, sqlite3_value**);
  void Function(const char* name, int arguments, Body body) {
    sqlite3_create_function(m_db, name, arguments, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, body, nullptr,
                            nullptr);
  }
  static bool IsNull(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }
  static std::string AsText(sqlite3_value* v) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return std::string(text ? text : "", static_cast<std::size_t>(sqlite3_value_bytes(v)));
  }
  // Our dialect keeps no empty texts: an empty result is NULL.
  static void Text(sqlite3_context* c, const std::string& s) {
    if (s.empty()) return sqlite3_result_null(c);
    sqlite3_result_text(c, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
  }
  template <bool IgnoreCase>
  static int Collate(void*, int n1, const void* a, int n2, const void* b) {
    return platform::CollateA(std::string_view(static_cast<const char*>(a), static_cast<std::size_t>(n1)),
                              std::string_view(static_cast<const char*>(b), static_cast<std::size_t>(n2)),
                              IgnoreCase);
  }

  sqlite3* m_db = nullptr;
};

}  // namespace vsx::sqldiff
