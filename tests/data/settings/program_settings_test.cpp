/*
 * Settings() serves default values until SetSettings registers a store, and goes back to them
 * after nullptr.
 */
#include "data/settings/program_settings.h"

#include <gtest/gtest.h>

namespace zelvane {
namespace {

TEST(SettingsTest, DefaultsUntilAStoreIsRegistered) {
  EXPECT_EQ(Settings().Values().GetInt("TimeResolution"), 30);
  TRegistryCenter store;
  store.Values().SetValue("TimeResolution", 15);
  SetSettings(&store);
  EXPECT_EQ(Settings().Values().GetInt("TimeResolution"), 15);
  // The store is a local object, so its registration has to end before it does.
  SetSettings(nullptr);
  EXPECT_EQ(Settings().Values().GetInt("TimeResolution"), 30);
}

}  // namespace
}  // namespace zelvane
