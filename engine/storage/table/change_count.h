// engine/storage/table/change_count.h
// TVSXChangeCount: a table's ChangeCount and the stamp that the caches of this
// process compare instead.
//
// Value is the table's ChangeCount: signed 32-bit, one more after every
// insert, update and delete (wrapping past the largest value), stored by a
// disk table with its counters and compared between processes.
//
// Stamp is what record bitmaps, temporary indexes and index position caches
// remember and compare. The value alone cannot serve them: a rollback puts
// an older value back, and the next changes, by this session or by another
// process, count through the same values again over other rows, so a cache
// built at one of them would be taken as current for a different tree.
// Stamps never repeat in a process:
//  * Increment adds 1 to both (within the stamp's current epoch; a new epoch
//    is drawn when its low 32 bits wrap), so a cache kept up to date step by
//    step (+1 per change) stays equal to it;
//  * Load (a value read from storage for a session) keeps the stamp only
//    when the value is unchanged and the same session last changed or loaded
//    it; otherwise the stamp moves to a new epoch. Sessions of one process
//    share a table's counter yet may see different page versions, so a value
//    read by another session says nothing about the rows behind it;
//  * Reset (value set anew) and Invalidate (after a rollback) always draw a
//    new epoch.
// An epoch is a process-wide counter shifted into the high 32 bits, drawn
// atomically, so stamps of different tables and record managers never meet
// either.
// Threads: the counter is guarded by its table's database lock; drawing an
//  epoch is safe from any thread.
#pragma once

#include <cstdint>

namespace vsx {

class TVSXChangeCount {
 public:
  TVSXChangeCount();

  std::int32_t Value() const noexcept { return m_value; }
  std::int64_t Stamp() const noexcept { return m_stamp; }

  void Increment(std::int32_t sessionID) noexcept;
  void Load(std::int32_t storedValue, std::int32_t sessionID) noexcept;
  void Reset(std::int32_t value) noexcept;
  void Invalidate() noexcept;

  // A stamp no counter has given out.
  static std::int64_t NewEpoch() noexcept;

 private:
  static constexpr std::int32_t kNoSession = -3;  // below every SessionID

  std::int32_t m_value = 0;
  std::int64_t m_stamp;
  std::int32_t m_lastSession = kNoSession;
};

}  // namespace vsx
