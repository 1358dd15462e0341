#include "engine/sql/values/variant.h"

#include <cstring>
#include <vector>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"

namespace vsx {

void TVSXVariant::ReleaseBuffer() {
  m_data = nullptr;
  m_borrowed = false;
  m_owned.Reset();
}

void TVSXVariant::TakeOwned(const TVSXValueBytes& bytes, std::uint8_t dataType) {
  // bytes may be m_owned itself (a computation done in place).
  if (&bytes != &m_owned) {
    std::byte* dest = m_owned.Allocate(bytes.Size());
    if (bytes.Size() > 0) std::memcpy(dest, bytes.Data(), static_cast<std::size_t>(bytes.Size()));
  }
  m_data = m_owned.Data();
  m_size = m_owned.Size();
  m_borrowed = false;
  m_dataType = dataType;
  m_nullFlag = 0;
}

void TVSXVariant::Clear(std::uint8_t dataType) {
  ReleaseBuffer();
  m_dataType = dataType;
  m_size = 0;
  m_nullFlag = kNullFlagNull;
}

void TVSXVariant::CheckNotNull() const {
  if (IsNull()) throw EVSXException(30016, "Value is Null");
}

void TVSXVariant::Assign(const TVSXVariant& source, bool copyData) {
  if (&source == this) return;
  Clear(0);
  m_dataType = source.m_dataType;
  m_size = source.m_size;
  m_nullFlag = source.m_nullFlag;
  if (source.IsNull()) return;
  if (copyData) {
    std::byte* dest = m_owned.Allocate(source.m_size);
    if (source.m_size > 0) std::memcpy(dest, source.m_data, static_cast<std::size_t>(source.m_size));
    m_data = dest;
  } else {
    m_data = source.m_data;
    m_borrowed = true;
  }
}

void TVSXVariant::SetData(const void* buffer, std::int32_t size, std::uint8_t dataType, bool copyData) {
  if (copyData) {
    const auto* from = static_cast<const std::byte*>(buffer);
    // The source may be this value's own bytes; keep them until copied.
    std::vector<std::byte> keep;
    if (from != nullptr && m_data != nullptr && from >= m_data && from < m_data + m_size) {
      keep.assign(from, from + size);
      from = keep.data();
    }
    if (!OwnsBuffer()) m_data = nullptr;
    m_borrowed = false;
    std::byte* dest = m_owned.Allocate(size);
    if (size > 0 && from != nullptr) std::memmove(dest, from, static_cast<std::size_t>(size));
    m_data = dest;
  } else {
    ReleaseBuffer();
    // The value never writes through a borrowed pointer.
    m_data = static_cast<std::byte*>(const_cast<void*>(buffer));
    m_borrowed = true;
  }
  m_size = size;
  m_dataType = dataType;
  m_nullFlag = 0;
}

bool TVSXVariant::GetData(void* buffer, std::int32_t maxSize) const {
  if (IsNull()) return false;
  if (maxSize != -1 && maxSize < m_size) throw EVSXException(20056, "Buffer size exceeded");
  if (IsStringBaseType(m_dataType) && m_size <= 1) return false;
  if (m_size > 0) std::memcpy(buffer, m_data, static_cast<std::size_t>(m_size));
  return true;
}

bool TVSXVariant::IsNumeric() const noexcept {
  return IsNumericBaseType(m_dataType);
}
bool TVSXVariant::IsString() const noexcept {
  return IsStringBaseType(m_dataType);
}
bool TVSXVariant::IsWideString() const noexcept {
  return IsWideStringBaseType(m_dataType);
}
bool TVSXVariant::IsBLOB() const noexcept {
  return IsBLOBBaseType(m_dataType);
}
bool TVSXVariant::IsDateTime() const noexcept {
  return IsDateTimeBaseType(m_dataType);
}

std::int32_t TVSXVariant::GetStringLength() const noexcept {
  if (IsNull() || !IsStringBaseType(m_dataType)) return -1;
  return IsWideStringBaseType(m_dataType) ? m_size / 2 - 1 : m_size - 1;
}

}  // namespace vsx
