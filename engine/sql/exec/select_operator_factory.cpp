/*
 * Keeps one process-wide pointer to the installed factory and passes requests for grouping and
 * set-operation operators on to it. Both Make functions load the pointer when called and throw if
 * it is null, so installation must come before the first such statement. The pointer is not owned:
 * installing another factory or null deletes nothing.
 */
#include "engine/sql/exec/select_operator_factory.h"

#include <atomic>
#include <utility>

#include "engine/sql/exec/operator_base.h"
#include "engine/storage/base/engine_error.h"

namespace vsx {
namespace {
std::atomic<TVSXSelectOperatorFactory*> g_factory{nullptr};
}

void InstallSelectOperatorFactory(TVSXSelectOperatorFactory* factory) noexcept {
  g_factory.store(factory);
}

TVSXSelectOperatorFactory* InstalledSelectOperatorFactory() noexcept {
  return g_factory.load();
}

std::unique_ptr<TVSXAOBase> MakeGroupByOperator(std::unique_ptr<TVSXAOBase> source, TVSXFields& groupFields,
                                                std::span<TVSXSelectListItem> items) {
  // Loaded once into a local, so the null check and the call use the same factory. If this throws,
  // the source tree is freed with the parameter.
  TVSXSelectOperatorFactory* factory = InstalledSelectOperatorFactory();
  if (!factory) throw EVSXException(30530, "Grouping is not available");
  return factory->MakeGroupBy(std::move(source), groupFields, items);
}

std::unique_ptr<TVSXAOBase> MakeSetOperationOperator(std::unique_ptr<TVSXAOBase> left,
                                                     std::unique_ptr<TVSXAOBase> right, std::uint8_t kind,
                                                     TVSXAO* outerOperator, TVSXCursor* outerCursor,
                                                     bool corresponding, bool distinct, const TVSXFields* columns) {
  TVSXSelectOperatorFactory* factory = InstalledSelectOperatorFactory();
  if (!factory) throw EVSXException(30531, "Set operations are not available");
  return factory->MakeSetOperation(std::move(left), std::move(right), kind, outerOperator, outerCursor,
                                   corresponding, distinct, columns);
}

}  // namespace vsx
