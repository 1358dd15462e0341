/*
 * Keeps one process-wide window pointer, null until set; setting stores it without taking
 * ownership.
 */
#include "exchange/plugins/plugin_window.h"

namespace zelvane {

namespace {
TPluginWindow* g_window = nullptr;
}  // namespace

TPluginWindow* PluginWindow() {
  return g_window;
}

void SetPluginWindow(TPluginWindow* window) {
  g_window = window;
}

}  // namespace zelvane
