// platform/bits.cpp
#include "platform/bits.h"

namespace platform {
namespace {

[[noreturn]] void IndexError() { throw EBitsError("Bits index out of range"); }

}  // namespace

void TBits::SetSize(int size) {
  if (size < 0) IndexError();
  m_bits.resize(static_cast<std::size_t>(size), false);
}

bool TBits::Get(int index) const {
  if (index < 0 || index >= Size()) IndexError();
  return m_bits[static_cast<std::size_t>(index)];
}

void TBits::Set(int index, bool value) {
  if (index < 0) IndexError();
  if (index >= Size()) SetSize(index + 1);
  m_bits[static_cast<std::size_t>(index)] = value;
}

int TBits::OpenBit() const noexcept {
  for (std::size_t i = 0; i < m_bits.size(); ++i)
    if (!m_bits[i]) return static_cast<int>(i);
  return Size();
}

}  // namespace platform
