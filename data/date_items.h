// data/date_items.h
// TDateItem / TDateItems: the occurrences of a recurring item (start and end
// pairs) and the excluded ranges of its rule text.
//
// Contract: TDateItems owns its items by value; Add appends an empty item and
// returns a reference that stays valid until the next Add, Delete or Clear.
// GetItem and Delete take an index in 0..Count()-1 (std::out_of_range else).
// Threads: none; one owner.
#pragma once

#include <QDateTime>
#include <vector>

namespace zelvane {

struct TDateItem {
  QDateTime StartDate;
  QDateTime EndDate;
};

class TDateItems {
 public:
  TDateItem& Add() { return m_items.emplace_back(); }
  TDateItem& Add(const QDateTime& start, const QDateTime& end) {
    return m_items.push_back({start, end}), m_items.back();
  }
  const TDateItem& GetItem(int index) const { return m_items.at(static_cast<std::size_t>(index)); }
  TDateItem& GetItem(int index) { return m_items.at(static_cast<std::size_t>(index)); }
  int Count() const { return static_cast<int>(m_items.size()); }
  bool IsEmpty() const { return m_items.empty(); }
  void Clear() { m_items.clear(); }
  void Delete(int index) { m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(CheckIndex(index))); }
  void Reserve(std::size_t count) { m_items.reserve(count); }

  std::vector<TDateItem>& Items() { return m_items; }
  const std::vector<TDateItem>& Items() const { return m_items; }

 private:
  std::size_t CheckIndex(int index) const { return (void)m_items.at(static_cast<std::size_t>(index)), index; }
  std::vector<TDateItem> m_items;
};

}  // namespace zelvane
