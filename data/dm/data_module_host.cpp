#include "data/dm/data_module_host.h"

namespace zelvane {

namespace {
TDMHost* g_host = nullptr;
}  // namespace

TDMHost* DMHost() { return g_host; }
void SetDMHost(TDMHost* host) { g_host = host; }

}  // namespace zelvane
