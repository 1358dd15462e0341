// The hooks through which the statement layer and the components reach into
// expressions: installed once at engine start-up, read without a lock.
#include <atomic>

#include "engine/sql/parse/last_autoinc_source.h"
#include "engine/sql/parse/subquery_statement.h"

namespace vsx {
namespace {
std::atomic<TVSXSubqueryFactory*> g_subqueryFactory{nullptr};
std::atomic<TVSXLastAutoincSource*> g_lastAutoincSource{nullptr};
}  // namespace

void InstallSubqueryFactory(TVSXSubqueryFactory* factory) noexcept {
  g_subqueryFactory.store(factory);
}

TVSXSubqueryFactory* InstalledSubqueryFactory() noexcept {
  return g_subqueryFactory.load();
}

void InstallLastAutoincSource(TVSXLastAutoincSource* source) noexcept {
  g_lastAutoincSource.store(source);
}

TVSXLastAutoincSource* InstalledLastAutoincSource() noexcept {
  return g_lastAutoincSource.load();
}

}  // namespace vsx
