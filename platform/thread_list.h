// platform/thread_list.h
// TThreadList<T>: the class library's list guarded by a re-entrant lock, as
// the engine keeps its process-wide lists (sessions, open database data).
//
// Contract
//  * LockList() returns a guard that holds the lock while it lives and gives
//    the list; the same thread may lock again (the lock is re-entrant), so a
//    routine that holds the list may call one that locks it too.
//  * Add keeps Duplicates: dupIgnore (the default) adds nothing when the item
//    is there already, dupAccept adds it again, dupError raises
//    EStringListError "List does not allow duplicates".
//  * Remove takes out the first equal item; nothing when there is none.
// Threads: every call may run on any thread.
#pragma once

#include <algorithm>
#include <vector>

#include "platform/critical_section.h"
#include "platform/strings.h"

namespace platform {

template <class T>
class TThreadList {
 public:
  class Locked {
   public:
    explicit Locked(TThreadList& owner) : m_owner(owner), m_guard(owner.m_lock) {}
    std::vector<T>& List() noexcept { return m_owner.m_items; }
    std::vector<T>* operator->() noexcept { return &m_owner.m_items; }
    std::vector<T>& operator*() noexcept { return m_owner.m_items; }

   private:
    TThreadList& m_owner;
    CriticalSectionGuard m_guard;
  };

  TThreadList() = default;
  TThreadList(const TThreadList&) = delete;
  TThreadList& operator=(const TThreadList&) = delete;

  Locked LockList() { return Locked(*this); }

  void Add(const T& item) {
    CriticalSectionGuard guard(m_lock);
    if (Duplicates != dupAccept && std::find(m_items.begin(), m_items.end(), item) != m_items.end()) {
      if (Duplicates == dupError) throw EStringListError("List does not allow duplicates");
      return;
    }
    m_items.push_back(item);
  }

  void Remove(const T& item) {
    CriticalSectionGuard guard(m_lock);
    const auto it = std::find(m_items.begin(), m_items.end(), item);
    if (it != m_items.end()) m_items.erase(it);
  }

  void Clear() {
    CriticalSectionGuard guard(m_lock);
    m_items.clear();
  }

  TDuplicates Duplicates = dupIgnore;

 private:
  TCriticalSection m_lock;
  std::vector<T> m_items;
};

}  // namespace platform
