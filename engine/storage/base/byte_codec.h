// engine/storage/base/byte_codec.h
// Little-endian encoding of the engine's stored forms (file pages, stream
// forms, shared records). Every stored integer goes through these helpers,
// built with shifts, never by copying a struct: padding, alignment and host
// byte order are not our format.
//
//  * Store/Load work on raw bytes the caller has already bounded.
//  * Put appends to a byte vector; Get reads from a span and returns nullopt
//    when the span is too short, so decoders report instead of reading past.
//  * StoreAt/LoadAt work on a fixed-size form (a span of its size) at a
//    constant offset: a field that would lie past its end does not compile.
// Booleans are stored as one byte, 0 or 255.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

namespace vsx::codec {

template <class T>
inline void StoreLE(std::byte* at, T value) noexcept {
  using U = std::make_unsigned_t<T>;
  U bits = static_cast<U>(value);
  for (std::size_t i = 0; i < sizeof(T); ++i) at[i] = static_cast<std::byte>((bits >> (8 * i)) & 0xFF);
}

template <class T>
inline T LoadLE(const std::byte* at) noexcept {
  using U = std::make_unsigned_t<T>;
  U bits = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) bits |= static_cast<U>(static_cast<U>(at[i]) << (8 * i));
  return static_cast<T>(bits);
}

inline void StoreU16LE(std::byte* at, std::uint16_t v) noexcept { StoreLE(at, v); }
inline void StoreU32LE(std::byte* at, std::uint32_t v) noexcept { StoreLE(at, v); }
inline void StoreU64LE(std::byte* at, std::uint64_t v) noexcept { StoreLE(at, v); }
inline void StoreI32LE(std::byte* at, std::int32_t v) noexcept { StoreLE(at, v); }
inline void StoreI64LE(std::byte* at, std::int64_t v) noexcept { StoreLE(at, v); }
inline std::uint16_t LoadU16LE(const std::byte* at) noexcept { return LoadLE<std::uint16_t>(at); }
inline std::uint32_t LoadU32LE(const std::byte* at) noexcept { return LoadLE<std::uint32_t>(at); }
inline std::uint64_t LoadU64LE(const std::byte* at) noexcept { return LoadLE<std::uint64_t>(at); }
inline std::int32_t LoadI32LE(const std::byte* at) noexcept { return LoadLE<std::int32_t>(at); }
inline std::int64_t LoadI64LE(const std::byte* at) noexcept { return LoadLE<std::int64_t>(at); }

// IEEE-754 double, little-endian.
inline void StoreF64LE(std::byte* at, double v) noexcept {
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  StoreU64LE(at, bits);
}
inline double LoadF64LE(const std::byte* at) noexcept {
  const std::uint64_t bits = LoadU64LE(at);
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

inline void StoreBool(std::byte* at, bool v) noexcept { *at = v ? std::byte{0xFF} : std::byte{0}; }
inline bool LoadBool(const std::byte* at) noexcept { return *at != std::byte{0}; }

template <class T>
inline void PutLE(std::vector<std::byte>& out, T value) {
  const std::size_t at = out.size();
  out.resize(at + sizeof(T));
  StoreLE(out.data() + at, value);
}

template <class T>
inline std::optional<T> GetLE(std::span<const std::byte> in, std::size_t offset = 0) noexcept {
  if (offset > in.size() || in.size() - offset < sizeof(T)) return std::nullopt;
  return LoadLE<T>(in.data() + offset);
}

template <class T, std::size_t Offset, std::size_t Size>
inline T LoadAt(std::span<const std::byte, Size> form) noexcept {
  static_assert(Size != std::dynamic_extent && Offset + sizeof(T) <= Size, "field outside the form");
  return LoadLE<T>(form.data() + Offset);
}

template <std::size_t Offset, class T, std::size_t Size>
inline void StoreAt(std::span<std::byte, Size> form, T value) noexcept {
  static_assert(Size != std::dynamic_extent && Offset + sizeof(T) <= Size, "field outside the form");
  StoreLE(form.data() + Offset, value);
}

inline void PutU16LE(std::vector<std::byte>& out, std::uint16_t v) { PutLE(out, v); }
inline void PutU32LE(std::vector<std::byte>& out, std::uint32_t v) { PutLE(out, v); }
inline void PutI32LE(std::vector<std::byte>& out, std::int32_t v) { PutLE(out, v); }
inline void PutI64LE(std::vector<std::byte>& out, std::int64_t v) { PutLE(out, v); }
inline std::optional<std::uint16_t> GetU16LE(std::span<const std::byte> in, std::size_t offset = 0) noexcept {
  return GetLE<std::uint16_t>(in, offset);
}
inline std::optional<std::uint32_t> GetU32LE(std::span<const std::byte> in, std::size_t offset = 0) noexcept {
  return GetLE<std::uint32_t>(in, offset);
}
inline std::optional<std::int32_t> GetI32LE(std::span<const std::byte> in, std::size_t offset = 0) noexcept {
  return GetLE<std::int32_t>(in, offset);
}
inline std::optional<std::int64_t> GetI64LE(std::span<const std::byte> in, std::size_t offset = 0) noexcept {
  return GetLE<std::int64_t>(in, offset);
}

}  // namespace vsx::codec
