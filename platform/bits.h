// platform/bits.h
// TBits: the class library's growable set of bits, as the session list keeps
// the numbers its automatically named sessions use.
//
// Contract: Size bits, all false when they come into being (growing keeps
// the old ones; shrinking drops the bits past the new size). Writing a bit
// at or past Size grows the set to hold it; reading one past Size raises
// EBitsError "Bits index out of range", as does a negative index.
// OpenBit is the lowest false bit, Size when every bit is set.
// Threads: one thread at a time (the session list guards its set).
#pragma once

#include <vector>

#include "platform/exception.h"

namespace platform {

class EBitsError : public Exception {
 public:
  using Exception::Exception;
};

class TBits {
 public:
  int Size() const noexcept { return static_cast<int>(m_bits.size()); }
  void SetSize(int size);
  bool Get(int index) const;
  void Set(int index, bool value);
  int OpenBit() const noexcept;

 private:
  std::vector<bool> m_bits;
};

}  // namespace platform
