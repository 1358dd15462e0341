/*
 * Keeps an ordered list that owns its definitions and finds them by name or object id with a
 * linear search. Copying and loading both empty the list and refill it with objects from
 * CreateDef, so the derived list decides their type. Pointers and references handed out stay owned
 * by the list and end with the item they point to.
 */
#include "engine/storage/table/meta_object_defs.h"

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/stream_items.h"
#include "engine/storage/table/meta_object_def.h"
#include "engine/storage/table/definition_name_key.h"

namespace vsx {

void TVSXMetaObjectDefs::RaiseIndexOutOfBounds(std::int32_t index) {
  throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
}

// The limit is exclusive: the count for an existing item, one more for an insertion.
void TVSXMetaObjectDefs::CheckIndex(std::int32_t index, std::int32_t limit) const {
  if (index < 0 || index >= limit) RaiseIndexOutOfBounds(index);
}

void TVSXMetaObjectDefs::Delete(std::int32_t index) {
  CheckIndex(index, GetCount());
  m_items.erase(m_items.begin() + index);
}

void TVSXMetaObjectDefs::Move(std::int32_t curIndex, std::int32_t newIndex) {
  CheckIndex(curIndex, GetCount());
  CheckIndex(newIndex, GetCount());
  if (curIndex == newIndex) return;
  // Taken out of its slot first, so that erasing the slot does not destroy the definition.
  std::unique_ptr<TVSXMetaObjectDef> def = std::move(m_items[static_cast<std::size_t>(curIndex)]);
  m_items.erase(m_items.begin() + curIndex);
  // The new index is the final position, counted after the removal: moving 0 to 2 in A, B, C, D
  // leaves B, C, D and then gives B, C, A, D.
  m_items.insert(m_items.begin() + newIndex, std::move(def));
}

std::int32_t TVSXMetaObjectDefs::IndexOfName(std::string_view name) const noexcept {
  for (std::size_t i = 0; i < m_items.size(); ++i)
    if (SameDefinitionName(m_items[i]->Name(), name)) return static_cast<std::int32_t>(i);
  // Not found is -1, which the Find methods turn into null. With several matches the first one
  // counts.
  return -1;
}

TVSXMetaObjectDef* TVSXMetaObjectDefs::FindByName(std::string_view name) const noexcept {
  const std::int32_t index = IndexOfName(name);
  return index < 0 ? nullptr : m_items[static_cast<std::size_t>(index)].get();
}

std::int32_t TVSXMetaObjectDefs::IndexOfObjectID(std::int32_t id) const noexcept {
  for (std::size_t i = 0; i < m_items.size(); ++i)
    if (m_items[i]->ObjectID() == id) return static_cast<std::int32_t>(i);
  return -1;
}

TVSXMetaObjectDef* TVSXMetaObjectDefs::FindByObjectID(std::int32_t id) const noexcept {
  const std::int32_t index = IndexOfObjectID(id);
  return index < 0 ? nullptr : m_items[static_cast<std::size_t>(index)].get();
}

// A derived list has to override this before InternalAddCreated, Assign of a non-empty list or
// loading of one can work.
std::unique_ptr<TVSXMetaObjectDef> TVSXMetaObjectDefs::CreateDef() const {
  throw EVSXException::CreateFmt(30339, "The method '%s' not overrided in class '%s'",
                                 {"InternalAddCreated", ClassName()});
}

TVSXMetaObjectDef& TVSXMetaObjectDefs::InternalAddCreated() {
  AddItem(CreateDef());
  return *m_items.back();
}

void TVSXMetaObjectDefs::AddItem(std::unique_ptr<TVSXMetaObjectDef> def) {
  m_items.push_back(std::move(def));
}

void TVSXMetaObjectDefs::InsertItem(std::int32_t index, std::unique_ptr<TVSXMetaObjectDef> def) {
  // With three items, index 3 appends and index 4 raises.
  CheckIndex(index, GetCount() + 1);
  m_items.insert(m_items.begin() + index, std::move(def));
}

void TVSXMetaObjectDefs::ReplaceItemAt(std::int32_t index, std::unique_ptr<TVSXMetaObjectDef> def) {
  CheckIndex(index, GetCount());
  // The definition that was there is destroyed, so pointers to it end here.
  m_items[static_cast<std::size_t>(index)] = std::move(def);
}

void TVSXMetaObjectDefs::Assign(const TVSXMetaObjectDefs& source) {
  // Without this test, Clear would empty the source as well.
  if (&source == this) return;
  Clear();
  // Result and cursor field lists are copied on every statement run: the
  // duplicate check compares name keys, and names only where keys agree.
  std::vector<std::uint64_t> keys;
  keys.reserve(source.m_items.size());
  m_items.reserve(source.m_items.size());
  for (const auto& def : source.m_items) {
    const std::uint64_t key = DefinitionNameKey(def->Name());
    // Each round adds one key and one item, so keys[i] belongs to m_items[i]. A duplicate raises
    // 10424 and leaves the items copied before it in the list.
    for (std::size_t i = 0; i < keys.size(); ++i)
      if (keys[i] == key && SameDefinitionName(m_items[i]->Name(), def->Name()))
        throw EVSXException::CreateFmt(10424, "Duplicate field name %s", {def->Name()});
    keys.push_back(key);
    InternalAddCreated().Assign(*def);
  }
}

void TVSXMetaObjectDefs::SaveToStream(platform::TStream& stream) const {
  stream_items::WriteI32(stream, GetCount(), 10158);
  for (const auto& def : m_items) def->SaveToStream(stream);
}

void TVSXMetaObjectDefs::LoadFromStream(platform::TStream& stream) {
  Clear();
  const std::int32_t count = stream_items::ReadCount(stream, 10159, MinStoredDef());
  for (std::int32_t i = 0; i < count; ++i) {
    std::unique_ptr<TVSXMetaObjectDef> def = CreateDef();
    def->LoadFromStream(stream);
    // Added only once fully read, so a failed read leaves no half-filled definition in the list;
    // those read before it stay.
    AddItem(std::move(def));
  }
}

}  // namespace vsx
