// engine/storage/file/disk_page_manager_p.h
// Private helpers of TVSXDiskPageManager, shared by its .cpp files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/storage/file/design_time_mode.h"
#include "engine/storage/file/disk_page_manager.h"

namespace vsx {

// Design-time mode keeps the file closed between operations; each public
// operation opens it for its own duration. Outside that mode: nothing.
class TVSXDiskPageManager::AccessScope {
 public:
  explicit AccessScope(TVSXDiskPageManager& owner) : m_file(owner.m_file) {
    m_active = DesignTimeMode() && !m_file.FileName().empty();
    if (m_active) m_file.BeginAccess();
  }
  ~AccessScope() {
    if (!m_active) return;
    try {
      m_file.EndAccess();
    } catch (...) {
      // A failed close here loses nothing written; the next access reopens.
    }
  }
  AccessScope(const AccessScope&) = delete;
  AccessScope& operator=(const AccessScope&) = delete;

 private:
  TVSXDatabaseFile& m_file;
  bool m_active = false;
};

// Releases one level of the header lock when it goes out of scope.
class TVSXDiskPageManager::HeaderLockScope {
 public:
  explicit HeaderLockScope(TVSXDiskPageManager& owner) noexcept : m_owner(owner) {}
  ~HeaderLockScope() { m_owner.ReleaseHeaderLock(); }
  HeaderLockScope(const HeaderLockScope&) = delete;
  HeaderLockScope& operator=(const HeaderLockScope&) = delete;

 private:
  TVSXDiskPageManager& m_owner;
};

}  // namespace vsx
