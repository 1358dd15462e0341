#include "engine/storage/btree/bits_array.h"

#include <bit>
#include <cstring>
#include <stdexcept>
#include <string>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/invariants.h"
#include "engine/storage/base/stream_exact.h"
#include "engine/storage/base/stream_items.h"

namespace vsx {
namespace {

unsigned ByteAt(const std::byte* buffer, std::int32_t index) noexcept {
  return std::to_integer<unsigned>(buffer[index]);
}

int PopCount(unsigned byte) noexcept {
  return std::popcount(byte);
}

[[noreturn]] void RaiseInvalidBit(int code, std::int32_t n, std::int32_t limit) {
  throw EVSXException::CreateFmt(code, "Invalid bit no = %d, number of bits = %d", {n, limit});
}

}  // namespace

void TVSXBitsArray::SetSize(std::int32_t bitCount) {
  if (bitCount < 0) throw std::invalid_argument("negative bit count");
  if (bitCount == 0) {
    m_buffer.Reset();
    m_bitCount = 0;
    m_setBitCount = 0;
    return;
  }
  const std::int32_t oldCount = m_bitCount;
  const auto bytes = static_cast<std::int64_t>((std::int64_t{bitCount} + 7) / 8);
  m_buffer.Resize(bytes, true);
  m_bitCount = bitCount;
  if (bitCount < oldCount) {
    ClearUnusedBits();
    m_setBitCount = CountSetBits();
  }
}

void TVSXBitsArray::ClearUnusedBits() noexcept {
  const std::int32_t used = m_bitCount % 8;
  if (used == 0 || !m_buffer) return;
  std::byte& last = m_buffer.data()[ByteCount() - 1];
  last &= std::byte{static_cast<unsigned char>((1u << used) - 1)};
}

std::int32_t TVSXBitsArray::CountSetBits() const noexcept {
  if (m_bitCount < 1) return 0;
  std::int32_t count = 0;
  const std::int32_t bytes = ByteCount();
  for (std::int32_t i = 0; i < bytes; ++i) count += PopCount(ByteAt(m_buffer.data(), i));
  return count;
}

bool TVSXBitsArray::GetBit(std::int32_t n) const {
  if (n < 0 || n >= m_bitCount) RaiseInvalidBit(10394, n, m_bitCount);
  return IsBitSet(n, m_buffer.data());
}

void TVSXBitsArray::SetBit(std::int32_t n, bool value) {
  if (n < 0 || n >= m_bitCount) RaiseInvalidBit(10395, n, m_bitCount);
  if (IsBitSet(n, m_buffer.data()) == value) return;
  SetBitValue(value, n, m_buffer.data());
  m_setBitCount += value ? 1 : -1;
}

void TVSXBitsArray::SetAllBits() noexcept {
  if (m_bitCount == 0) return;
  std::memset(m_buffer.data(), 0xFF, static_cast<std::size_t>(ByteCount()));
  ClearUnusedBits();
  m_setBitCount = m_bitCount;
}

bool TVSXBitsArray::FindFirstBit(bool value, std::int32_t& index) const noexcept {
  const std::int32_t bytes = ByteCount();
  for (std::int32_t i = 0; i < bytes; ++i) {
    const unsigned byte = value ? ByteAt(m_buffer.data(), i) : (~ByteAt(m_buffer.data(), i) & 0xFFu);
    if (byte == 0) continue;
    const std::int32_t found = i * 8 + std::countr_zero(byte);
    if (found >= m_bitCount) return false;  // only unused bits of the last byte
    index = found;
    return true;
  }
  return false;
}

bool TVSXBitsArray::FindNextSetBit(bool first, bool forward, std::int32_t& index, std::int32_t from) const noexcept {
  if (m_bitCount == 0 || m_setBitCount == 0) return false;
  std::int64_t start = first ? (forward ? 0 : m_bitCount - 1) : (forward ? std::int64_t{from} + 1 : std::int64_t{from} - 1);
  if (start < 0 || start >= m_bitCount) return false;
  const std::byte* buffer = m_buffer.data();
  auto byteIndex = static_cast<std::int32_t>(start / 8);
  const int bit = static_cast<int>(start % 8);
  if (forward) {
    // Bits below start in its byte are masked off; the unused bits are 0.
    unsigned byte = ByteAt(buffer, byteIndex) & (0xFFu << bit);
    const std::int32_t bytes = ByteCount();
    while (byte == 0) {
      if (++byteIndex >= bytes) return false;
      byte = ByteAt(buffer, byteIndex);
    }
    index = byteIndex * 8 + std::countr_zero(byte);
    return true;
  }
  unsigned byte = ByteAt(buffer, byteIndex) & (0xFFu >> (7 - bit));
  while (byte == 0) {
    if (--byteIndex < 0) return false;
    byte = ByteAt(buffer, byteIndex);
  }
  index = byteIndex * 8 + static_cast<std::int32_t>(std::bit_width(byte)) - 1;
  return true;
}

std::int32_t TVSXBitsArray::NthSetBitIndex(std::int32_t n) const {
  if (n < 0 || n >= m_setBitCount) RaiseInvalidBit(10428, n, m_setBitCount);
  if (m_setBitCount == m_bitCount) return n;
  const std::byte* buffer = m_buffer.data();
  std::int32_t before = 0;
  const std::int32_t bytes = ByteCount();
  for (std::int32_t i = 0; i < bytes; ++i) {
    unsigned byte = ByteAt(buffer, i);
    const int inByte = PopCount(byte);
    if (before + inByte > n) {
      for (int k = n - before; k > 0; --k) byte &= byte - 1;  // drop the lower set bits
      return i * 8 + std::countr_zero(byte);
    }
    before += inByte;
  }
  // Unreachable while invariant 1 holds.
  RaiseInvalidBit(10428, n, m_setBitCount);
}

std::int32_t TVSXBitsArray::OrdinalAmongSetBits(std::int32_t n) const {
  if (n < 0 || n >= m_bitCount) RaiseInvalidBit(10429, n, m_bitCount);
  if (m_setBitCount == m_bitCount) return n;
  const std::byte* buffer = m_buffer.data();
  std::int32_t count = 0;
  for (std::int32_t i = 0; i < n / 8; ++i) count += PopCount(ByteAt(buffer, i));
  count += PopCount(ByteAt(buffer, n / 8) & (0xFFu >> (7 - n % 8)));
  return count - 1;
}

void TVSXBitsArray::SaveToStream(platform::TStream& stream) const {
  stream_items::WriteI32(stream, m_bitCount, 10398);
  stream_items::WriteI32(stream, m_setBitCount, 10427);
  if (m_bitCount == 0) return;
  if (!m_buffer) RaiseNilPointer(10399);
  WriteStreamExact(m_buffer.data(), ByteCount(), stream, 10400);
}

void TVSXBitsArray::LoadFromStream(platform::TStream& stream) {
  const std::int32_t bitCount = stream_items::ReadI32(stream, 10401);
  // The set-bit count follows, then the bytes.
  if (bitCount < 0 || (std::int64_t{bitCount} + 7) / 8 > stream_items::BytesLeft(stream) - 4)
    stream_items::RaiseDamaged(stream, 10401, 4);
  const std::int32_t setBitCount = stream_items::ReadI32(stream, 10426);
  SetSize(0);
  SetSize(bitCount);
  try {
    if (bitCount > 0) ReadStreamExact(m_buffer.data(), ByteCount(), stream, 10402);
  } catch (...) {
    SetSize(0);  // a part read would break the set-bit count
    throw;
  }
  ClearUnusedBits();
  m_setBitCount = CountSetBits();
  if (setBitCount != m_setBitCount) {
    SetSize(0);
    stream_items::RaiseDamaged(stream, 10426, 4);
  }
}

void TVSXBitsArray::CheckInvariants() const {
  if (m_setBitCount != CountSetBits())
    BrokenInvariant("bits array", 1, "SetBitCount " + std::to_string(m_setBitCount) + ", bits set " +
                                         std::to_string(CountSetBits()));
  const std::int32_t used = m_bitCount % 8;
  if (used != 0 && m_buffer && (ByteAt(m_buffer.data(), ByteCount() - 1) >> used) != 0)
    BrokenInvariant("bits array", 2, "a bit beyond BitCount is set");
}

}  // namespace vsx
