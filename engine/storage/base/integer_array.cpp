#include "engine/storage/base/integer_array.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace vsx {

TVSXIntegerArray::TVSXIntegerArray(std::int32_t size, std::int32_t step, std::int32_t maxStep)
    : m_growStep(step), m_shrinkStep(step), m_maxStep(maxStep) {
  SetSize(size);
}

void TVSXIntegerArray::SetSize(std::int32_t newSize) {
  if (newSize < 0) throw std::out_of_range("TVSXIntegerArray: negative size " + std::to_string(newSize));
  if (newSize == 0) {
    m_items.clear();
    m_items.shrink_to_fit();
    m_count = 0;
    m_capacity = 0;
    return;
  }
  if (newSize > m_capacity) {
    m_growStep = std::min(m_growStep * 2, m_maxStep);
    const std::int64_t stepped = static_cast<std::int64_t>(m_capacity) + m_growStep;
    m_capacity = stepped > newSize ? static_cast<std::int32_t>(stepped) : newSize;
  } else if (newSize < m_count && m_capacity - newSize > m_shrinkStep) {
    m_shrinkStep = std::min(m_shrinkStep * 2, m_maxStep);
    m_capacity = newSize;
  }
  // resize() grows the real storage geometrically; it is given back only when
  // it is more than twice what is needed, so repeated shrinking stays linear.
  m_items.resize(static_cast<std::size_t>(newSize), 0);
  if (m_items.capacity() > 2 * m_items.size() + 64) m_items.shrink_to_fit();
  m_count = newSize;
}

void TVSXIntegerArray::Append(std::int32_t value) {
  SetSize(m_count + 1);
  m_items[static_cast<std::size_t>(m_count - 1)] = value;
}

void TVSXIntegerArray::Delete(std::int32_t index) {
  CheckIndex(index);
  m_items.erase(m_items.begin() + index);
  --m_count;
}

bool TVSXIntegerArray::Contains(std::int32_t value) const {
  return std::find(m_items.begin(), m_items.end(), value) != m_items.end();
}

std::int32_t& TVSXIntegerArray::operator[](std::int32_t index) {
  CheckIndex(index);
  return m_items[static_cast<std::size_t>(index)];
}

std::int32_t TVSXIntegerArray::operator[](std::int32_t index) const {
  CheckIndex(index);
  return m_items[static_cast<std::size_t>(index)];
}

void TVSXIntegerArray::CheckIndex(std::int32_t index) const {
  if (index < 0 || index >= m_count)
    throw std::out_of_range("TVSXIntegerArray: index " + std::to_string(index) + ", count " +
                            std::to_string(m_count));
}

}  // namespace vsx
