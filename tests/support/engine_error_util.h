// tests/support/engine_error_util.h
// What an engine call raised, for assertions: the native code or the message
// of the EVSXException it threw, or both (0 and "" when it threw nothing). Any other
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

// The code and the message together.
struct Raised {
  int code = 0;
  std::string message;
};

template <class Body>
Raised RaisedBy(Body&& body) {
  try {
    body();
  } catch (const EVSXException& e) {
    return {e.NativeError(), e.what()};
  }
  return {};
}

}  // namespace vsx::testutil
