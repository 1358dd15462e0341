/*
 * Converts the shared hook record to and from its byte form. Encoding and decoding both go through
 * two single-field helpers, which alone decide the byte order, so a field changed in place and a
 * whole encoded record always agree.
 */
#include "hook/hook_record.h"

#include <cassert>

namespace tarnwick {

// Shifting fixes the byte order on any host: 0x12345678 stored at offset 4 puts 78 56 34 12 into
// bytes 4 to 7.
void StoreHookRecField(std::span<std::byte, kHookRecSize> record, std::size_t offset, std::uint32_t value) {
  assert(offset % 4 == 0 && offset + 4 <= kHookRecSize);
  for (std::size_t i = 0; i < 4; ++i) record[offset + i] = static_cast<std::byte>((value >> (8 * i)) & 0xFF);
}

std::uint32_t LoadHookRecField(std::span<const std::byte, kHookRecSize> record, std::size_t offset) {
  assert(offset % 4 == 0 && offset + 4 <= kHookRecSize);
  std::uint32_t value = 0;
  // The cast comes before the shift because a shifted std::byte stays one byte wide and would lose
  // the upper bits.
  for (std::size_t i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(record[offset + i]) << (8 * i);
  return value;
}

THookRecBytes EncodeHookRec(const THookRec& record) {
  THookRecBytes bytes{};
  StoreHookRecField(bytes, kHookHandleOffset, record.HookHandle);
  StoreHookRecField(bytes, kTargetWindowOffset, record.TargetWindow);
  StoreHookRecField(bytes, kReservedOffset, record.Reserved);
  StoreHookRecField(bytes, kInstanceOffset, record.Instance);
  StoreHookRecField(bytes, kHookProcOffset, record.HookProc);
  return bytes;
}

std::optional<THookRec> DecodeHookRec(std::span<const std::byte> bytes) {
  // Must precede first(), which is undefined on a shorter span; bytes beyond the record are
  // ignored.
  if (bytes.size() < kHookRecSize) return std::nullopt;
  const std::span<const std::byte, kHookRecSize> record = bytes.first<kHookRecSize>();
  return THookRec{
      .HookHandle = LoadHookRecField(record, kHookHandleOffset),
      .TargetWindow = LoadHookRecField(record, kTargetWindowOffset),
      .Reserved = LoadHookRecField(record, kReservedOffset),
      .Instance = LoadHookRecField(record, kInstanceOffset),
      .HookProc = LoadHookRecField(record, kHookProcOffset),
  };
}

}  // namespace tarnwick
