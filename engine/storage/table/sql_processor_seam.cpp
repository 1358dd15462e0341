/*
 * Holds the one installed maker in an atomic pointer shared by the whole process; it reads as null
 * until one is stored.
 */
#include "engine/storage/table/sql_processor_seam.h"

#include <atomic>

namespace vsx {
namespace {
std::atomic<TVSXSQLProcessorMaker> g_processorMaker{nullptr};
}

void InstallSQLProcessorMaker(TVSXSQLProcessorMaker maker) noexcept {
  g_processorMaker.store(maker);
}

TVSXSQLProcessorMaker InstalledSQLProcessorMaker() noexcept {
  return g_processorMaker.load();
}

}  // namespace vsx
