/*
 * Keeps the installed expression factory as a borrowed atomic pointer and offers two ways to read
 * it, one that may give null and one that raises.
 */
#include "engine/storage/table/sql_seam.h"

#include <atomic>

#include "engine/storage/base/engine_error.h"

namespace vsx {
namespace {
std::atomic<TVSXExpressionFactory*> g_expressionFactory{nullptr};
}

void InstallExpressionFactory(TVSXExpressionFactory* factory) noexcept {
  g_expressionFactory.store(factory);
}

TVSXExpressionFactory* InstalledExpressionFactory() noexcept {
  return g_expressionFactory.load();
}

// Loads the pointer once, so the factory tested is the one returned; nativeError lets each caller
// report its own code.
TVSXExpressionFactory& RequireExpressionFactory(int nativeError) {
  TVSXExpressionFactory* factory = g_expressionFactory.load();
  if (factory == nullptr)
    throw EVSXException(nativeError, "SQL expressions are not available: no expression factory is installed");
  return *factory;
}

}  // namespace vsx
