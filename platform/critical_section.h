// platform/critical_section.h
// TCriticalSection: the class library's re-entrant lock. A thread that holds it
// may enter again; it must leave as often as it entered. CriticalSectionGuard
// is the RAII form every engine caller uses.
#pragma once

#include <mutex>

namespace platform {

class TCriticalSection {
 public:
  void Enter() { m_mutex.lock(); }
  void Leave() { m_mutex.unlock(); }
  bool TryEnter() { return m_mutex.try_lock(); }

 private:
  std::recursive_mutex m_mutex;
};

class CriticalSectionGuard {
 public:
  explicit CriticalSectionGuard(TCriticalSection& section) : m_section(section) { m_section.Enter(); }
  ~CriticalSectionGuard() { m_section.Leave(); }
  CriticalSectionGuard(const CriticalSectionGuard&) = delete;
  CriticalSectionGuard& operator=(const CriticalSectionGuard&) = delete;

 private:
  TCriticalSection& m_section;
};

}  // namespace platform
