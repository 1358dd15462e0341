// tests/exchange/handheld/fake_device.h
// The fake handheld of fake_device/fake_rapi.cpp for a test: binds the bridge
// library built beside the tests, points it at a device file in a folder of
// the test's own, and puts the environment back afterwards.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdlib>
#include <string>

#include "exchange/handheld/rapi_library.h"

namespace zelvane::handheldtest {

class TScopedEnv {
 public:
  TScopedEnv(const char* name, const std::string& value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old, m_had = true;
    setenv(name, value.c_str(), 1);
  }
  ~TScopedEnv() {
    if (m_had) {
      setenv(m_name, m_old.c_str(), 1);
    } else {
      unsetenv(m_name);
    }
  }
  TScopedEnv(const TScopedEnv&) = delete;
  TScopedEnv& operator=(const TScopedEnv&) = delete;

 private:
  const char* m_name;
  std::string m_old;
  bool m_had = false;
};

// Binds the fake bridge and names the device file; the device is empty
// until a test writes to it.
class TFakeDevice {
 public:
  explicit TFakeDevice(const std::string& file) : m_file("ZELVANE_FAKE_DEVICE", file) {
    LoadRapiLibrariesFrom(QStringLiteral(ZELVANE_FAKE_RAPI));
  }

 private:
  TScopedEnv m_file;
};

}  // namespace zelvane::handheldtest
