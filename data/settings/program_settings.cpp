/*
 * Keeps one store pointer, which SetSettings overwrites and Settings() tests on each call, using
 * its own defaults while it is null.
 */
#include "data/settings/program_settings.h"

namespace zelvane {

namespace {

TRegistryCenter*& Registered() {
  static TRegistryCenter* store = nullptr;
  return store;
}

}  // namespace

TRegistryCenter& Settings() {
  if (Registered()) return *Registered();
  static TRegistryCenter defaults;
  return defaults;
}

void SetSettings(TRegistryCenter* store) {
  Registered() = store;
}

}  // namespace zelvane
