/*
 * Plugs the select subquery factory into the expression seam by address, and empties the seam
 * again with null.
 */
#include "engine/sql/exec/sql_processor_install.h"

#include "engine/sql/exec/select_subquery.h"
#include "engine/sql/parse/subquery_statement.h"

namespace vsx {

void InstallStatementLayer() noexcept {
  InstallSubqueryFactory(&SelectSubqueryFactory());
}

void RemoveStatementLayer() noexcept {
  InstallSubqueryFactory(nullptr);
}

}  // namespace vsx
