// tests/exchange/plugins/plugin_events.h
// The sink the test plug-ins report to (test_plugin.c, edge_plugin.cpp):
// they find ZelvaneTestPluginEvent by name in the test executable, which
// exports it (plugin_tests.cmake). Include this in one file per executable
// only: it defines the exported function.
#pragma once

#include <string>
#include <vector>

// What the plug-ins reported, in order; tests clear it as they start.
inline std::vector<std::string>& PluginEvents() {
  static std::vector<std::string> events;
  return events;
}

extern "C" __attribute__((visibility("default"))) void ZelvaneTestPluginEvent(const char* event) {
  PluginEvents().push_back(event);
}
