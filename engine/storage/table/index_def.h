// engine/storage/table/index_def.h
// TVSXIndexColumn and TVSXIndexDef: one index of a table and its columns.
//
// TVSXIndexColumn: FieldName (a field's name; stored with a one-byte length,
//  so at most 255 characters are written), Descending, CaseInsensitive, and
//  MaxIndexedSize: when smaller than the field's MemoryDataSize only that many
//  leading bytes of the value form the key (20 when columns come from lists).
// TVSXIndexDef: IndexType (always 0), Columns in key order, Unique, Primary,
//  RootPage (-1 while the index has no page), Temporary (exists for one
//  session only, never stored) with OwnerSessionID, and ChangeCount: the
//  table's change stamp the index was last brought up to date at (raised by
//  the index manager after each change; not stored; change_count.h). Temporary indexes are
//  named "TEMPORARY_INDEX_" and a unique suffix.
//
// Stream form = the definition header (meta_object_def.h), then:
//   size 1  IndexType       write 10344 / read 10349
//   size 1  Unique          write 10345 / read 10350
//   size 1  Primary         write 10346 / read 10351
//   size 4  column count C  write 10347 / read 10352
//   size 4  RootPage        write 10348 / read 10353
//   C columns, each:
//     size 1  FieldName length L   write 10354 / read 10358
//     size L  FieldName            write 10355 / read 10359
//     size 1  Descending           write 10356 / read 10360
//     size 1  CaseInsensitive      write 10357 / read 10361
//     size 4  MaxIndexedSize       write 20169 / read 20168
// Loading sets Temporary false and keeps OwnerSessionID and ChangeCount.
//
// Errors: SetColumnsFromLists raises 10278 (names and directions) or 10279
//  (names and case options) "Error - different list lengths. L1 = %d, L2 = %d"
//  for lists of unequal length. Column indexes out of range throw
//  std::out_of_range (caller misuse).
// Threads: see meta_object_def.h.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/storage/table/meta_object_def.h"

namespace vsx {

struct TVSXIndexColumn {
  static constexpr std::int32_t kDefaultMaxIndexedSize = 20;

  std::string FieldName;
  bool Descending = false;
  bool CaseInsensitive = false;
  std::int32_t MaxIndexedSize = 0;

  friend bool operator==(const TVSXIndexColumn&, const TVSXIndexColumn&) = default;
};

class TVSXIndexDef : public TVSXMetaObjectDef {
 public:
  void Assign(const TVSXMetaObjectDef& source) override;
  // True when Assign(index) would leave this definition as it is.
  bool HoldsSameAs(const TVSXIndexDef& index) const noexcept;
  void LoadFromStream(platform::TStream& stream) override;
  void SaveToStream(platform::TStream& stream) const override;

  TVSXIndexColumn& GetColumn(std::int32_t index);
  const TVSXIndexColumn& GetColumn(std::int32_t index) const;
  std::int32_t GetColumnCount() const noexcept { return static_cast<std::int32_t>(m_columns.size()); }
  // Appends empty columns or drops the surplus ones from the end.
  void SetColumnCount(std::int32_t count);
  // One column per field name: descending when the direction is exactly
  // "DESC", case-insensitive when the option is exactly "NO_CASE", indexed
  // size 20.
  void SetColumnsFromLists(std::span<const std::string> fieldNames, std::span<const std::string> directions,
                           std::span<const std::string> caseOptions);

  std::uint8_t IndexType() const noexcept { return m_indexType; }
  void SetIndexType(std::uint8_t value) noexcept { m_indexType = value; }
  bool Unique() const noexcept { return m_unique; }
  void SetUnique(bool value) noexcept { m_unique = value; }
  bool Primary() const noexcept { return m_primary; }
  void SetPrimary(bool value) noexcept { m_primary = value; }
  std::int32_t RootPage() const noexcept { return m_rootPage; }
  void SetRootPage(std::int32_t value) noexcept { m_rootPage = value; }
  bool Temporary() const noexcept { return m_temporary; }
  void SetTemporary(bool value) noexcept { m_temporary = value; }
  std::int32_t OwnerSessionID() const noexcept { return m_ownerSessionID; }
  void SetOwnerSessionID(std::int32_t value) noexcept { m_ownerSessionID = value; }
  std::int64_t ChangeCount() const noexcept { return m_changeCount; }
  void SetChangeCount(std::int64_t value) noexcept { m_changeCount = value; }

 private:
  std::uint8_t m_indexType = 0;
  std::vector<TVSXIndexColumn> m_columns;
  bool m_unique = false;
  bool m_primary = false;
  std::int32_t m_rootPage = -1;
  bool m_temporary = false;
  std::int32_t m_ownerSessionID = -1;
  std::int64_t m_changeCount = 0;
};

}  // namespace vsx
