// hook/hook_record.h
// THookRec: the 20-byte record the program and the keyboard-hook library
// share. It lives in the library's static storage, so in the program's own
// memory: nothing outside the process can read it or redirect reports.
// GETHOOKRECPOINTER hands out its address.
//
// Format (all fields 4 bytes, little-endian, no padding):
//   offset  field          written by                   meaning
//   0       HookHandle     STARTKEYBOARDHOOK, STOP...   non-zero while keys are grabbed, else 0
//   4       TargetWindow   the program, before start    X window id that receives the reports
//   8       Reserved       nobody                       neither side reads or writes it
//   12      Instance       the library when loaded      kInstanceHandle (a 32-bit handle, not an address)
//   16      HookProc       the library when loaded      kKeyboardProcHandle (a handle, not an address)
// A 64-bit process cannot keep an address in 4 bytes, so Instance and HookProc
// hold small fixed handles naming the library and its KEYBOARDPROC.
//
// Fields are read and written through the helpers below, never by copying a
// struct: padding and host byte order are not the format.
// Threads: the helpers are pure; who may write which field when is said in
// hook/exports/tarnwick.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace tarnwick {

inline constexpr std::size_t kHookRecSize = 20;
inline constexpr std::size_t kHookHandleOffset = 0;
inline constexpr std::size_t kTargetWindowOffset = 4;
inline constexpr std::size_t kReservedOffset = 8;
inline constexpr std::size_t kInstanceOffset = 12;
inline constexpr std::size_t kHookProcOffset = 16;

inline constexpr std::uint32_t kInstanceHandle = 1;
inline constexpr std::uint32_t kKeyboardProcHandle = 1;

struct THookRec {
  std::uint32_t HookHandle = 0;
  std::uint32_t TargetWindow = 0;
  std::uint32_t Reserved = 0;
  std::uint32_t Instance = 0;
  std::uint32_t HookProc = 0;
  bool operator==(const THookRec&) const = default;
};

using THookRecBytes = std::array<std::byte, kHookRecSize>;

THookRecBytes EncodeHookRec(const THookRec& record);
// Nothing when fewer than kHookRecSize bytes are given.
std::optional<THookRec> DecodeHookRec(std::span<const std::byte> bytes);

// One field of a record in place (`offset` one of the offsets above).
void StoreHookRecField(std::span<std::byte, kHookRecSize> record, std::size_t offset, std::uint32_t value);
std::uint32_t LoadHookRecField(std::span<const std::byte, kHookRecSize> record, std::size_t offset);

}  // namespace tarnwick
