// engine/sql/components/exclusive_open.h
// RunOpenedExclusively: maintenance of a database or table component that
// needs its object to itself (cutting a file's free tail, renaming a field).
// The component opens with its Exclusive setting on, body runs, the
// component closes. When the open or body fails the component is closed as
// far as it can be and the first failure is the one reported; the setting is
// put back on every path.
// Threads: the component's.
#pragma once

#include <utility>

namespace vsx {

template <class Component, class Body>
void RunOpenedExclusively(Component& component, bool& exclusive, Body&& body) {
  struct TRestore {
    bool& Setting;
    bool Saved;
    ~TRestore() { Setting = Saved; }
  } restore{exclusive, exclusive};
  exclusive = true;
  try {
    component.Open();
    std::forward<Body>(body)();
  } catch (...) {
    try {
      component.Close();
    } catch (...) {
      // The operation's own failure is the one to report.
    }
    throw;
  }
  component.Close();
}

}  // namespace vsx
