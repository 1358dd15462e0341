#include "engine/sql/exec/sql_processor_install.h"

#include "engine/sql/exec/ddl_statements.h"
#include "engine/sql/exec/dml_statements.h"
#include "engine/sql/exec/group_by.h"
#include "engine/sql/exec/select_operator_factory.h"
#include "engine/sql/exec/select_subquery.h"
#include "engine/sql/exec/set_operation.h"
#include "engine/sql/exec/sql_processor.h"
#include "engine/sql/exec/transaction_statements.h"
#include "engine/storage/table/local_session.h"

namespace vsx {
namespace {

std::unique_ptr<TVSXSessionSQLProcessor> MakeLocalSQLProcessor(TVSXLocalSession& session) {
  return std::make_unique<TVSXLocalSQLProcessor>(session);
}

// SELECT's grouping and set operations are the exec layer's own operators.
class TVSXExecSelectOperators final : public TVSXSelectOperatorFactory {
 public:
  std::unique_ptr<TVSXAOBase> MakeGroupBy(std::unique_ptr<TVSXAOBase> source, TVSXFields& groupFields,
                                          std::span<TVSXSelectListItem> items) override {
    return std::make_unique<TVSXAOGroupBy>(std::move(source), &groupFields, items);
  }
  std::unique_ptr<TVSXAOBase> MakeSetOperation(std::unique_ptr<TVSXAOBase> left, std::unique_ptr<TVSXAOBase> right,
                                               std::uint8_t kind, TVSXAO* outerOperator, TVSXCursor* outerCursor,
                                               bool corresponding, bool distinct,
                                               const TVSXFields* columns) override {
    return std::make_unique<TVSXAOUnion>(std::move(left), std::move(right), kind, outerOperator, outerCursor,
                                         corresponding, distinct, columns);
  }
};

TVSXExecSelectOperators& ExecSelectOperators() {
  static TVSXExecSelectOperators operators;
  return operators;
}

}  // namespace

void InstallStatementLayer() noexcept {
  InstallSQLProcessorMaker(&MakeLocalSQLProcessor);
  InstallSubqueryFactory(&SelectSubqueryFactory());
  InstallSelectOperatorFactory(&ExecSelectOperators());
  RegisterTransactionStatements();
  RegisterDefinitionStatements();
  RegisterDataChangeStatements();
}

void RemoveStatementLayer() noexcept {
  InstallSQLProcessorMaker(nullptr);
  InstallSubqueryFactory(nullptr);
  InstallSelectOperatorFactory(nullptr);
}

}  // namespace vsx
