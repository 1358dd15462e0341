/*
 * Installs and removes the engine's process-wide hooks under one mutex, with removal in reverse
 * order, after which start-up can run again.
 */
#include "engine/sql/components/engine_startup.h"

#include <mutex>

#include "engine/sql/components/last_autoinc_table.h"
#include "engine/sql/exec/sql_processor_install.h"
#include "engine/sql/parse/expression_factory.h"
#include "engine/sql/parse/last_autoinc_source.h"

namespace vsx {
namespace {
std::mutex g_startupLock;
bool g_started = false;
}  // namespace

void EngineStartup() {
  std::lock_guard<std::mutex> lock(g_startupLock);
  if (g_started) return;
  InstallExpressionLayer();
  InstallStatementLayer();
  InstallLastAutoincSource(&TableLastAutoincSource());
  // Set last, so an installation that throws leaves it false and the next call tries again.
  g_started = true;
}

void EngineShutdown() noexcept {
  std::lock_guard<std::mutex> lock(g_startupLock);
  if (!g_started) return;
  InstallLastAutoincSource(nullptr);
  RemoveStatementLayer();
  RemoveExpressionLayer();
  g_started = false;
}

}  // namespace vsx
