// tests/support/filter_expression.h
// FilterExpression: the small filter language of the in-memory test
// dataset, enough for the filters the organiser writes ("ID_Task = 12").
//
//   expression := term { OR term }        term := factor { AND factor }
//   factor     := NOT factor | "(" expression ")" | comparison
//   comparison := field op literal | field IS [NOT] NULL
//   op         := = <> < > <= >=
//   literal    := number | 'text' (quotes doubled inside) | TRUE | FALSE | NULL
// Keywords ignore case. A NULL field satisfies only IS NULL. Texts compare by
// the collation, ignoring case with foCaseInsensitive; 'abc*' matches texts
// that begin with abc unless foNoPartialCompare. Numbers, dates (written as
// text) and Booleans compare as the field's type.
// Errors: a malformed text raises EDatabaseError "Filter expression
// incorrectly terminated" or "Invalid filter: %s" when it is parsed.
#pragma once

#include <memory>
#include <string_view>

#include "platform/data_access/data_set.h"

namespace platform::testutil {

class FilterExpression {
 public:
  FilterExpression(std::string_view text, TFilterOptions options);
  ~FilterExpression();
  FilterExpression(const FilterExpression&) = delete;
  FilterExpression& operator=(const FilterExpression&) = delete;

  // Evaluates over the dataset's fields, which read the record being filtered.
  bool Matches(const TDataSet& dataSet) const;

  struct Node;

 private:
  std::unique_ptr<Node> m_root;
  TFilterOptions m_options;
};

}  // namespace platform::testutil
