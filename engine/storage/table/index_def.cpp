/*
 * Copies, compares and stores the definition of an index. SaveToStream and LoadFromStream walk the
 * same sequence, base header first and columns last, so a change to one must be mirrored in the
 * other. Assign also carries the temporary flag, the owner session and the change count, which the
 * stream does not hold.
 */
#include "engine/storage/table/index_def.h"

#include <stdexcept>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/stream_items.h"

namespace vsx {
namespace {

// The smallest stored column: empty name, two flags, the indexed size.
constexpr std::int64_t kMinStoredColumn = 1 + 1 + 1 + 4;

}  // namespace

void TVSXIndexDef::Assign(const TVSXMetaObjectDef& source) {
  TVSXMetaObjectDef::Assign(source);
  const auto* index = dynamic_cast<const TVSXIndexDef*>(&source);
  // A source that is not an index definition supplies only the base part, and the index members
  // keep their values.
  if (index == nullptr || index == this) return;
  m_indexType = index->m_indexType;
  m_unique = index->m_unique;
  m_primary = index->m_primary;
  m_rootPage = index->m_rootPage;
  m_temporary = index->m_temporary;
  m_ownerSessionID = index->m_ownerSessionID;
  m_changeCount = index->m_changeCount;
  m_columns = index->m_columns;
}

// A member added to Assign has to be compared here as well, or a difference in it would go
// unnoticed.
bool TVSXIndexDef::HoldsSameAs(const TVSXIndexDef& index) const noexcept {
  // The change count first: it moves with every row change, the rest hardly
  // ever.
  return m_changeCount == index.m_changeCount && m_rootPage == index.m_rootPage && Name() == index.Name() &&
         ObjectID() == index.ObjectID() && m_indexType == index.m_indexType && m_unique == index.m_unique &&
         m_primary == index.m_primary && m_temporary == index.m_temporary &&
         m_ownerSessionID == index.m_ownerSessionID && m_columns == index.m_columns;
}

TVSXIndexColumn& TVSXIndexDef::GetColumn(std::int32_t index) {
  if (index < 0 || index >= GetColumnCount()) throw std::out_of_range("index column out of range");
  return m_columns[static_cast<std::size_t>(index)];
}

const TVSXIndexColumn& TVSXIndexDef::GetColumn(std::int32_t index) const {
  // Shares the range check of the other overload, which modifies nothing itself, so casting away
  // const changes no state.
  return const_cast<TVSXIndexDef*>(this)->GetColumn(index);
}

void TVSXIndexDef::SetColumnCount(std::int32_t count) {
  if (count < 0) throw std::out_of_range("negative index column count");
  m_columns.resize(static_cast<std::size_t>(count));
}

void TVSXIndexDef::SetColumnsFromLists(std::span<const std::string> fieldNames,
                                       std::span<const std::string> directions,
                                       std::span<const std::string> caseOptions) {
  // Both length checks come before the resize, so unequal lists leave the columns as they were,
  // and the indexing below stays within all three lists.
  CheckSameListLength(fieldNames.size(), directions.size(), 10278);
  CheckSameListLength(fieldNames.size(), caseOptions.size(), 10279);
  SetColumnCount(static_cast<std::int32_t>(fieldNames.size()));
  for (std::size_t i = 0; i < fieldNames.size(); ++i) {
    TVSXIndexColumn& column = m_columns[i];
    column.FieldName = fieldNames[i];
    // The comparison is case-sensitive: "desc" gives an ascending column.
    column.Descending = directions[i] == "DESC";
    column.CaseInsensitive = caseOptions[i] == "NO_CASE";
    column.MaxIndexedSize = TVSXIndexColumn::kDefaultMaxIndexedSize;
  }
}

void TVSXIndexDef::SaveToStream(platform::TStream& stream) const {
  using namespace stream_items;
  TVSXMetaObjectDef::SaveToStream(stream);
  WriteU8(stream, m_indexType, 10344);
  WriteBool(stream, m_unique, 10345);
  WriteBool(stream, m_primary, 10346);
  WriteI32(stream, GetColumnCount(), 10347);
  WriteI32(stream, m_rootPage, 10348);
  for (const TVSXIndexColumn& column : m_columns) {
    WriteShortString(stream, column.FieldName, 10354, 10355);
    WriteBool(stream, column.Descending, 10356);
    WriteBool(stream, column.CaseInsensitive, 10357);
    WriteI32(stream, column.MaxIndexedSize, 20169);
  }
}

void TVSXIndexDef::LoadFromStream(platform::TStream& stream) {
  using namespace stream_items;
  TVSXMetaObjectDef::LoadFromStream(stream);
  m_indexType = ReadU8(stream, 10349);
  m_unique = ReadBool(stream, 10350);
  m_primary = ReadBool(stream, 10351);
  // The count precedes the root page in the stream, so it is kept until the columns are reached.
  const std::int32_t count = ReadCount(stream, 10352, kMinStoredColumn);
  m_rootPage = ReadI32(stream, 10353);
  // Columns are appended below, so those of an earlier definition must go first.
  m_columns.clear();
  for (std::int32_t i = 0; i < count; ++i) {
    TVSXIndexColumn column;
    column.FieldName = ReadShortString(stream, 10358, 10359);
    column.Descending = ReadBool(stream, 10360);
    column.CaseInsensitive = ReadBool(stream, 10361);
    column.MaxIndexedSize = ReadI32(stream, 20168);
    // A key prefix of negative length would break the key layout.
    if (column.MaxIndexedSize < 0) RaiseDamaged(stream, 20168, 4);
    m_columns.push_back(std::move(column));
  }
  // The flag is not in the stream, so an object that described a temporary index before loading
  // would otherwise keep it.
  m_temporary = false;
}

}  // namespace vsx
