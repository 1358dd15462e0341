// engine/sql/components/database_installed_callback.h
// TVSXInstalledCallback<F>: one callback the program installs into the
// components at start-up (the user interface's dialogs, the maintenance
// operations' repair). Get() hands out a copy, so a caller runs it outside
// the lock: a callback may run a modal loop that installs another.
// Threads: any thread.
#pragma once

#include <mutex>
#include <utility>

namespace vsx {

template <class F>
class TVSXInstalledCallback {
 public:
  // An empty F removes the callback.
  void Install(F callback) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_callback = std::move(callback);
  }
  F Get() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_callback;
  }

 private:
  mutable std::mutex m_lock;
  F m_callback;
};

}  // namespace vsx
