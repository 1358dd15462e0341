// engine/storage/table/meta_object_def.h
// TVSXMetaObjectDef: what every definition of a table's structure has (a
// field, an index, a constraint): a name and an object id.
//
//  * Name: a short string, at most 255 single-byte (Windows-1252) characters;
//    SetName keeps the first 255, as a short string does.
//  * ObjectID: signed 32-bit, -1 when created. The database hands ids out;
//    they stay with a field, index or constraint for its life and are how
//    definitions refer to each other.
//
// Stream form of the header every definition begins with (little-endian):
//   offset 0  size 1  name length L     write 10164 / read 10166
//   offset 1  size L  name characters   write 10165 / read 10167
//   offset 1+L size 4 ObjectID          write 10168 / read 10169
// Subclasses write their own items after it (field_def.h, index_def.h,
// constraint_def.h).
//
// Assign copies the header; each subclass copies its own fields too when the
// source is of its kind (only the header otherwise).
// Names compare case-insensitively after Windows-1252 upper-casing
// (SameDefinitionName), as the engine compares every name of a table.
// Threads: a definition belongs to one owner at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {
class TStream;
}

namespace vsx {

inline constexpr std::size_t kMaxDefinitionName = 255;

// Cuts text to the 255 characters of a short string.
std::string ShortStringOf(std::string_view text);
// Equal after upper-casing both by the Windows-1252 rules.
bool SameDefinitionName(std::string_view a, std::string_view b) noexcept;
// Lists that go together must have the same length: else code with "Error -
// different list lengths. L1 = %d, L2 = %d".
void CheckSameListLength(std::size_t length1, std::size_t length2, int code);

// A named reference from a constraint to a field, index or table.
struct TVSXObjectRef {
  std::string Name;  // at most 255 characters
  std::int32_t ID = 0;

  friend bool operator==(const TVSXObjectRef&, const TVSXObjectRef&) = default;
};

class TVSXMetaObjectDef {
 public:
  TVSXMetaObjectDef() = default;
  virtual ~TVSXMetaObjectDef() = default;
  TVSXMetaObjectDef(const TVSXMetaObjectDef&) = delete;
  TVSXMetaObjectDef& operator=(const TVSXMetaObjectDef&) = delete;

  virtual void Assign(const TVSXMetaObjectDef& source);
  virtual void LoadFromStream(platform::TStream& stream);
  virtual void SaveToStream(platform::TStream& stream) const;

  const std::string& Name() const noexcept { return m_name; }
  void SetName(std::string_view name) { m_name = ShortStringOf(name); }
  std::int32_t ObjectID() const noexcept { return m_objectID; }
  void SetObjectID(std::int32_t id) noexcept { m_objectID = id; }

 private:
  std::string m_name;
  std::int32_t m_objectID = -1;
};

}  // namespace vsx
