// engine/storage/base/ppm_range_coder.h
// The carry-less range coder under the PPM model: 32-bit low and range,
// renormalised a byte at a time whenever the top byte of low is settled
// (kTop) or the range has shrunk below kBot, in which case the range is cut
// back so that no carry can ever reach bytes already written.
//
// Encoder: low 0, range 0xFFFFFFFF; every coded event is followed by
// renormalisation; Flush writes the four bytes of low, most significant
// first. Decoder: primes code with four bytes; bytes past the end of the
// input read as 0xFF.
//
// Contract: the encoder never writes past its capacity (Overflowed() turns
// true and further bytes are dropped); a total the current range cannot
// divide marks the coder Failed() instead of looping. The decoder reads only
// inside its input. Threads: one coder per call.
#pragma once

#include <cstdint>

namespace vsx::ppm {

inline constexpr std::uint32_t kTop = 1u << 24;
inline constexpr std::uint32_t kBot = 1u << 15;

class RangeEncoder {
 public:
  RangeEncoder(std::uint8_t* out, std::uint32_t capacity) noexcept : m_out(out), m_capacity(capacity) {}

  void Encode(std::uint32_t start, std::uint32_t size, std::uint32_t total) noexcept {
    if (total == 0 || m_range / total == 0) {
      m_failed = true;
      return;
    }
    m_range /= total;
    m_low += start * m_range;
    m_range *= size;
    Normalize();
  }
  void EncodeShift(std::uint32_t start, std::uint32_t size, unsigned bits) noexcept {
    m_range >>= bits;
    m_low += start * m_range;
    m_range *= size;
    Normalize();
  }
  void Flush() noexcept {
    for (int i = 0; i < 4; ++i) {
      Put(static_cast<std::uint8_t>(m_low >> 24));
      m_low <<= 8;
    }
  }

  std::uint32_t Written() const noexcept { return m_written; }
  bool Overflowed() const noexcept { return m_overflowed; }
  bool Failed() const noexcept { return m_failed || m_range == 0; }

 private:
  void Normalize() noexcept {
    while (m_range != 0 && ((m_low ^ (m_low + m_range)) < kTop ||
                            (m_range < kBot && ((m_range = (0u - m_low) & (kBot - 1)), true)))) {
      Put(static_cast<std::uint8_t>(m_low >> 24));
      m_range <<= 8;
      m_low <<= 8;
    }
  }
  void Put(std::uint8_t byte) noexcept {
    if (m_written >= m_capacity) {
      m_overflowed = true;
      return;
    }
    m_out[m_written++] = byte;
  }

  std::uint8_t* m_out;
  std::uint32_t m_capacity;
  std::uint32_t m_written = 0;
  std::uint32_t m_low = 0;
  std::uint32_t m_range = 0xFFFFFFFFu;
  bool m_overflowed = false;
  bool m_failed = false;
};

class RangeDecoder {
 public:
  RangeDecoder(const std::uint8_t* in, std::uint32_t size) noexcept : m_in(in), m_size(size) {
    for (int i = 0; i < 4; ++i) m_code = (m_code << 8) | Get();
  }

  // The count in [0, total) the next event falls on; total when the data
  // cannot be valid (the caller treats that as damage).
  std::uint32_t GetThreshold(std::uint32_t total) noexcept {
    if (total == 0 || m_range / total == 0) return total;
    m_range /= total;
    const std::uint32_t count = (m_code - m_low) / m_range;
    return count < total ? count : total;
  }
  std::uint32_t GetThresholdShift(unsigned bits) noexcept {
    m_range >>= bits;
    return (m_code - m_low) / m_range;
  }
  // Removes the subrange of the event found by the last threshold call.
  void Decode(std::uint32_t start, std::uint32_t size) noexcept {
    m_low += start * m_range;
    m_range *= size;
    while (m_range != 0 && ((m_low ^ (m_low + m_range)) < kTop ||
                            (m_range < kBot && ((m_range = (0u - m_low) & (kBot - 1)), true)))) {
      m_code = (m_code << 8) | Get();
      m_range <<= 8;
      m_low <<= 8;
    }
  }
  bool Failed() const noexcept { return m_range == 0; }

 private:
  std::uint32_t Get() noexcept { return m_position < m_size ? m_in[m_position++] : 0xFFu; }

  const std::uint8_t* m_in;
  std::uint32_t m_size;
  std::uint32_t m_position = 0;
  std::uint32_t m_code = 0;
  std::uint32_t m_low = 0;
  std::uint32_t m_range = 0xFFFFFFFFu;
};

}  // namespace vsx::ppm
