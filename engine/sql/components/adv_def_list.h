// engine/sql/components/adv_def_list.h
// TVSXAdvDefList<Def>: the ordered list of owned definitions that
// TVSXAdvFieldDefs and TVSXAdvIndexDefs are made of.
//  * Items / operator[]: by position; a position out of range throws
//    std::out_of_range (caller misuse).
//  * Add appends a new definition at its construction values.
//  * AssignFrom clears, then appends copies (Def::Assign) of the source's
//    definitions that keep accepts; a list assigned to itself keeps only those.
// Ownership: the list owns its definitions; a reference from Items or Add
//  lives until that definition is removed or the list cleared.
// Threads: a list belongs to one owner at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace vsx {

template <class Def>
class TVSXAdvDefList {
 public:
  TVSXAdvDefList() = default;
  TVSXAdvDefList(const TVSXAdvDefList&) = delete;
  TVSXAdvDefList& operator=(const TVSXAdvDefList&) = delete;

  std::int32_t Count() const noexcept { return static_cast<std::int32_t>(m_items.size()); }
  Def& Items(std::int32_t index) const {
    if (index < 0 || index >= Count()) throw std::out_of_range("definition list: index out of range");
    return *m_items[static_cast<std::size_t>(index)];
  }
  Def& operator[](std::int32_t index) const { return Items(index); }
  void Clear() noexcept { m_items.clear(); }

 protected:
  Def& Add() {
    m_items.push_back(std::make_unique<Def>());
    return *m_items.back();
  }
  template <class Keep>
  void AssignFrom(const TVSXAdvDefList& source, Keep keep) {
    if (&source == this) {
      std::erase_if(m_items, [&keep](const std::unique_ptr<Def>& def) { return !keep(*def); });
      return;
    }
    Clear();
    for (const auto& def : source.m_items) {
      if (!keep(*def)) continue;
      // Plain definitions copy whole; those holding values assign them.
      if constexpr (std::is_copy_assignable_v<Def>) {
        Add() = *def;
      } else {
        Add().Assign(*def);
      }
    }
  }
  // Frees and removes the definition def.
  void Remove(const Def& def) {
    std::erase_if(m_items, [&def](const std::unique_ptr<Def>& item) { return item.get() == &def; });
  }

  std::vector<std::unique_ptr<Def>> m_items;
};

}  // namespace vsx
