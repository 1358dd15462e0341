/*
 * Keeps a table's change count beside a process-wide stamp, moving the stamp to a fresh epoch
 * whenever a further step could no longer vouch for the same rows.
 */
#include "engine/storage/table/change_count.h"

#include <atomic>

namespace vsx {
namespace {

std::atomic<std::int64_t> g_lastEpoch{0};

constexpr std::int64_t kEpochShift = 32;
constexpr std::int64_t kStepMask = (std::int64_t{1} << kEpochShift) - 1;

}  // namespace

std::int64_t TVSXChangeCount::NewEpoch() noexcept {
  // fetch_add returns the old count, so the first stamp drawn is (0 + 1) << 32 = 4294967296.
  return (g_lastEpoch.fetch_add(1, std::memory_order_relaxed) + 1) << kEpochShift;
}

TVSXChangeCount::TVSXChangeCount() : m_stamp(NewEpoch()) {}

void TVSXChangeCount::Increment(std::int32_t sessionID) noexcept {
  m_value = static_cast<std::int32_t>(static_cast<std::uint32_t>(m_value) + 1u);
  ++m_stamp;
  // Zero low bits mean the step carried into the epoch half, a number another counter may own.
  if ((m_stamp & kStepMask) == 0) m_stamp = NewEpoch();
  m_lastSession = sessionID;
}

void TVSXChangeCount::Load(std::int32_t storedValue, std::int32_t sessionID) noexcept {
  if (storedValue != m_value || sessionID != m_lastSession) {
    m_value = storedValue;
    m_stamp = NewEpoch();
  }
  m_lastSession = sessionID;
}

void TVSXChangeCount::Reset(std::int32_t value) noexcept {
  m_value = value;
  m_stamp = NewEpoch();
  m_lastSession = kNoSession;
}

void TVSXChangeCount::Invalidate() noexcept {
  Reset(m_value);
}

}  // namespace vsx
