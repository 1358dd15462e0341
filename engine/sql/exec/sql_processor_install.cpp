#include "engine/sql/exec/sql_processor_install.h"

#include "engine/sql/exec/select_subquery.h"
#include "engine/sql/exec/sql_processor.h"
#include "engine/storage/table/local_session.h"

namespace vsx {
namespace {

std::unique_ptr<TVSXSessionSQLProcessor> MakeLocalSQLProcessor(TVSXLocalSession& session) {
  return std::make_unique<TVSXLocalSQLProcessor>(session);
}

}  // namespace

void InstallStatementLayer() noexcept {
  InstallSQLProcessorMaker(&MakeLocalSQLProcessor);
  InstallSubqueryFactory(&SelectSubqueryFactory());
}

void RemoveStatementLayer() noexcept {
  InstallSQLProcessorMaker(nullptr);
  InstallSubqueryFactory(nullptr);
}

}  // namespace vsx
