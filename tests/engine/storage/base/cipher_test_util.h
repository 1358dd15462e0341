// Hex helpers shared by the cipher, hash and page-coder tests.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vsx::testing {

inline std::vector<std::byte> FromHex(std::string_view hex) {
  std::vector<std::byte> out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<std::byte>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return out;
}

inline std::string ToHex(const std::byte* data, std::size_t size) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < size; ++i) {
    const auto v = static_cast<unsigned>(data[i]);
    out.push_back(kDigits[v >> 4]);
    out.push_back(kDigits[v & 15]);
  }
  return out;
}

inline std::string ToHex(const std::vector<std::byte>& bytes) {
  return ToHex(bytes.data(), bytes.size());
}

// A deterministic byte pattern, so failures are reproducible.
inline std::vector<std::byte> Pattern(std::size_t size, unsigned seed = 1) {
  std::vector<std::byte> out(size);
  unsigned state = seed * 2654435761u + 12345u;
  for (auto& b : out) {
    state = state * 1103515245u + 12345u;
    b = static_cast<std::byte>(state >> 16);
  }
  return out;
}

}  // namespace vsx::testing
