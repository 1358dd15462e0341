// tests/support/engine_error_util.h
// What an engine call raised, for assertions: the native code or the message
// of the EVSXException it threw (0 or "" when it threw nothing). Any other
// exception propagates and fails the test.
#pragma once

#include <string>

#include "engine/storage/base/engine_error.h"

namespace vsx::testutil {

template <class Body>
int NativeErrorOf(Body&& body) {
  try {
    body();
  } catch (const EVSXException& e) {
    return e.NativeError();
  }
  return 0;
}

template <class Body>
std::string MessageOf(Body&& body) {
  try {
    body();
  } catch (const EVSXException& e) {
    return e.what();
  }
  return "";
}

}  // namespace vsx::testutil
