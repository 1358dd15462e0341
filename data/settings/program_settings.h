// data/settings/program_settings.h
// Settings(): the program-wide settings store (registry_center.h) that every
// part of the organiser reads and writes its settings through.
//
// Owner: the main window. It registers its own store with SetSettings when it
// is made and passes nullptr before the store goes. Until a store is
// registered (and in tests without a main window), Settings() is a store of
// defaults owned here, made on first use and kept for the whole run.
// Ownership: the registered store is borrowed and must outlive its
// registration.
// Threads: user-interface thread only: SetSettings, Settings() and every use of
// the store it returns (the store itself is not thread-safe).
#pragma once

#include "data/settings/registry_center.h"

namespace zelvane {

TRegistryCenter& Settings();
void SetSettings(TRegistryCenter* store);

}  // namespace zelvane
