// engine/sql/parse/expression_query.h
// TVSXExpressionQuery: what an expression needs of the query component whose
// statement it belongs to. The query component implements it; the parser
// copies the names from it (LASTAUTOINC opens its table through them) and
// subqueries run their SELECT on behalf of it.
// Ownership: borrowed; the query outlives the expressions of its statements.
#pragma once

#include <string>

namespace vsx {

class TVSXExpressionQuery {
 public:
  virtual std::string DatabaseName() const = 0;
  virtual std::string SessionName() const = 0;

 protected:
  ~TVSXExpressionQuery() = default;
};

}  // namespace vsx
