// engine/storage/base/integer_array.h
// TVSXIntegerArray: a growable array of 32-bit integers whose Capacity follows
// the engine's step rule, so callers that read Capacity see the same numbers
// everywhere:
//   SetSize(0)           Count 0, Capacity 0, storage freed (steps kept).
//   SetSize(N > Cap)     GrowStep = min(2*GrowStep, MaxStep);
//                        Capacity = Cap + GrowStep when that exceeds N, else N.
//   SetSize(N < Count)   when Cap - N > ShrinkStep: ShrinkStep = min(2*ShrinkStep,
//                        MaxStep) and Capacity = N.
// With Create(0, 10, 100) the first Append gives Capacity 20, the 21st 60,
// then 140, then 240.
//
// The storage underneath grows and shrinks geometrically (std::vector), so a
// long run of Appends costs amortised O(1) even though the visible steps stop
// at MaxStep; only Capacity is the stepped figure.
//
// Errors: a negative size or an index outside 0..Count-1 throws
// std::out_of_range (caller misuse). Threads: not thread-safe.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vsx {

class TVSXIntegerArray {
 public:
  TVSXIntegerArray(std::int32_t size, std::int32_t step, std::int32_t maxStep);

  void SetSize(std::int32_t newSize);
  void Append(std::int32_t value);
  // Moves the items behind index down by one; Capacity stays.
  void Delete(std::int32_t index);
  bool Contains(std::int32_t value) const;

  std::int32_t Count() const noexcept { return m_count; }
  std::int32_t Capacity() const noexcept { return m_capacity; }
  std::int32_t GrowStep() const noexcept { return m_growStep; }
  std::int32_t ShrinkStep() const noexcept { return m_shrinkStep; }
  std::int32_t MaxStep() const noexcept { return m_maxStep; }

  std::int32_t& operator[](std::int32_t index);
  std::int32_t operator[](std::int32_t index) const;
  std::span<const std::int32_t> Items() const noexcept {
    return {m_items.data(), static_cast<std::size_t>(m_count)};
  }

 private:
  void CheckIndex(std::int32_t index) const;

  std::vector<std::int32_t> m_items;  // size() == m_count
  std::int32_t m_count = 0;
  std::int32_t m_capacity = 0;
  std::int32_t m_growStep;
  std::int32_t m_shrinkStep;
  std::int32_t m_maxStep;
};

}  // namespace vsx
