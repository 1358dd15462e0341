// engine/sql/parse/sql_params.h
// TVSXSQLParam: a statement parameter, a typed value with a Name.
// TVSXSQLParams: the list the query component fills before the lexer runs;
// the lexer copies values out of it into parameter tokens.
//
// Ownership: the list owns its parameters; Items() and AddParam() hand out
// pointers that stay valid until Clear() or destruction.
// Errors: Items() out of range throws platform::Exception
//   "List index out of bounds (%d)".
// Threads: one list per query, one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sql/values/variant.h"

namespace vsx {

class TVSXSQLParam : public TVSXVariant {
 public:
  TVSXSQLParam() : TVSXVariant(0) {}
  std::string Name;
};

class TVSXSQLParams {
 public:
  TVSXSQLParams() = default;
  TVSXSQLParams(const TVSXSQLParams&) = delete;
  TVSXSQLParams& operator=(const TVSXSQLParams&) = delete;

  std::int32_t Count() const noexcept { return static_cast<std::int32_t>(m_items.size()); }
  TVSXSQLParam* Items(std::int32_t index) const;
  // Appends a NULL, untyped, unnamed parameter for the caller to fill.
  TVSXSQLParam* AddParam();
  void Clear() noexcept { m_items.clear(); }
  // First parameter whose name equals name, both upper-cased by the ANSI
  // rules; nullptr when none.
  TVSXSQLParam* FindParam(std::string_view name) const;

 private:
  std::vector<std::unique_ptr<TVSXSQLParam>> m_items;
};

}  // namespace vsx
