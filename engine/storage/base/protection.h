// engine/storage/base/protection.h
// TProtection: the common base of ciphers and hashes. The engine owns every
// cipher and hash through std::unique_ptr and attaches no further protection
// object, so the base carries no state of its own.
#pragma once

namespace vsx {

class TProtection {
 public:
  TProtection() = default;
  TProtection(const TProtection&) = delete;
  TProtection& operator=(const TProtection&) = delete;
  virtual ~TProtection() = default;
};

}  // namespace vsx
