// engine/storage/table/meta_object_defs.h
// TVSXMetaObjectDefs: an ordered list of owned definitions, the base of the
// field, index and constraint lists that describe a table everywhere.
// TVSXDefList<Def> gives a list of one kind typed access; only definitions of
// that kind enter it.
//
// Contract
//  * The list owns its definitions: Delete, Clear, ReplaceItem and the
//    destructor free them. Positions out of range throw std::out_of_range
//    (caller misuse).
//  * IndexOfName / FindByName: the first definition whose name equals the
//    given one after both are upper-cased (SameDefinitionName); -1 or null.
//    IndexOfObjectID / FindByObjectID: the same by object id.
//  * InternalAddCreated makes a definition of the list's kind, appends it and
//    returns it; the base list has no kind and raises 30339 "The method '%s'
//    not overrided in class '%s'" ("InternalAddCreated", the class name).
//  * Assign clears, then copies the source's definitions in order; a name
//    already in this list raises 10424 "Duplicate field name %s", keeping the
//    definitions copied before it.
//
// Stream form (the list kinds may change it: index_defs.h, constraint_defs.h):
//   size 4  count         write 10158 / read 10159
//   each definition in its own stream form
// Loading clears the list first, then creates, loads and appends one
// definition at a time, so a failed load keeps the definitions read so far.
// A count the bytes left cannot hold is damaged (stream_items.h).
// Threads: a list belongs to one owner at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/storage/table/meta_object_def.h"

namespace vsx {

class TVSXMetaObjectDefs {
 public:
  TVSXMetaObjectDefs() = default;
  virtual ~TVSXMetaObjectDefs() = default;
  TVSXMetaObjectDefs(const TVSXMetaObjectDefs&) = delete;
  TVSXMetaObjectDefs& operator=(const TVSXMetaObjectDefs&) = delete;
  TVSXMetaObjectDefs(TVSXMetaObjectDefs&&) noexcept = default;
  TVSXMetaObjectDefs& operator=(TVSXMetaObjectDefs&&) noexcept = default;

  std::int32_t GetCount() const noexcept { return static_cast<std::int32_t>(m_items.size()); }
  // Inline: rows are converted field by field through it.
  TVSXMetaObjectDef& GetItem(std::int32_t index) const {
    if (index < 0 || index >= GetCount()) [[unlikely]]
      RaiseIndexOutOfBounds(index);
    return *m_items[static_cast<std::size_t>(index)];
  }
  void Delete(std::int32_t index);
  // Moves the definition at curIndex so that it stands at newIndex.
  void Move(std::int32_t curIndex, std::int32_t newIndex);
  void Clear() noexcept { m_items.clear(); }

  std::int32_t IndexOfName(std::string_view name) const noexcept;
  TVSXMetaObjectDef* FindByName(std::string_view name) const noexcept;
  std::int32_t IndexOfObjectID(std::int32_t id) const noexcept;
  TVSXMetaObjectDef* FindByObjectID(std::int32_t id) const noexcept;

  TVSXMetaObjectDef& InternalAddCreated();
  virtual void Assign(const TVSXMetaObjectDefs& source);
  virtual void LoadFromStream(platform::TStream& stream);
  virtual void SaveToStream(platform::TStream& stream) const;

 protected:
  // A new definition of the list's kind.
  virtual std::unique_ptr<TVSXMetaObjectDef> CreateDef() const;
  virtual std::string ClassName() const { return "TVSXMetaObjectDefs"; }
  // Bytes the smallest stored definition of the list's kind takes.
  virtual std::int64_t MinStoredDef() const { return 5; }

  void AddItem(std::unique_ptr<TVSXMetaObjectDef> def);
  void InsertItem(std::int32_t index, std::unique_ptr<TVSXMetaObjectDef> def);
  void ReplaceItemAt(std::int32_t index, std::unique_ptr<TVSXMetaObjectDef> def);
  void CheckIndex(std::int32_t index, std::int32_t limit) const;
  [[noreturn]] static void RaiseIndexOutOfBounds(std::int32_t index);

  std::vector<std::unique_ptr<TVSXMetaObjectDef>> m_items;
};

template <class Def>
class TVSXDefList : public TVSXMetaObjectDefs {
 public:
  Def& Get(std::int32_t index) const { return static_cast<Def&>(GetItem(index)); }
  Def& operator[](std::int32_t index) const { return Get(index); }
  Def* FindByName(std::string_view name) const noexcept {
    return static_cast<Def*>(TVSXMetaObjectDefs::FindByName(name));
  }
  Def* FindByObjectID(std::int32_t id) const noexcept {
    return static_cast<Def*>(TVSXMetaObjectDefs::FindByObjectID(id));
  }

  // The list owns def from now on; it is returned for convenience.
  template <class Kind>
  requires std::is_base_of_v<Def, Kind> Kind& Add(std::unique_ptr<Kind> def) {
    Kind& added = *def;
    AddItem(std::move(def));
    return added;
  }
  void Insert(std::int32_t index, std::unique_ptr<Def> def) { InsertItem(index, std::move(def)); }
  // Frees the definition at index and stores def there.
  void ReplaceItem(std::int32_t index, std::unique_ptr<Def> def) { ReplaceItemAt(index, std::move(def)); }
};

}  // namespace vsx
