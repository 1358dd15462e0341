/*
 * Copies, compares and stores the NOT NULL, CHECK and UNIQUE constraint definitions. Each stored
 * form starts with the base object's data, then has three reference IDs, then the three reference
 * names, and ends with what the kind adds: two bounds for CHECK, a column list for UNIQUE. Items
 * carry no tags, so each load must read in exactly the order and widths its save wrote. Every
 * reference item has its own error code, so a failure tells which item it hit.
 */
#include "engine/storage/table/constraint_def.h"

#include <array>
#include <string>
#include <typeinfo>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/stream_items.h"

namespace vsx {
namespace {

using namespace stream_items;

// The native codes of one constraint kind's stream items; refs are in the
// order FirstRef, TableRef, ObjectRef.
struct RefCodes {
  // Index i in each array belongs to the reference at position i in SaveRefs and LoadRefs.
  std::array<int, 3> idWrite, idRead;
  std::array<int, 3> countWrite, bytesWrite;
  std::array<int, 3> countRead, bytesRead;
};

constexpr RefCodes kNotNullCodes{{10240, 10241, 10242}, {10249, 10250, 10251}, {10243, 10245, 10247},
                                 {10244, 10246, 10248}, {10252, 10254, 10256}, {10253, 10255, 10257}};
constexpr RefCodes kCheckCodes{{10227, 10228, 10229}, {10230, 10231, 10232}, {10221, 10223, 10225},
                               {10222, 10224, 10226}, {10233, 10235, 10237}, {10234, 10236, 10238}};
constexpr RefCodes kUniqueCodes{{30313, 30314, 30328}, {30303, 30304, 30317}, {30315, 30317, 30323},
                                {30316, 30318, 30324}, {30305, 30307, 30321}, {30306, 30308, 30322}};
constexpr int kUniqueColumnCountWrite = 30319;
constexpr int kUniqueColumnCountRead = 30309;
constexpr int kUniqueColumnIDWrite = 30320;
constexpr int kUniqueColumnIDRead = 30310;
constexpr int kUniqueColumnNameWrite[2] = {30321, 30322};
constexpr int kUniqueColumnNameRead[2] = {30311, 30312};

// A stored name is the short string itself from its length byte on: N bytes,
// N being the length + 1 (the count is one byte for NOT NULL and CHECK, four
// for UNIQUE).
void CheckByteCountName(const std::string& name, int countCode) {
  // Measures the name as it would be stored. A length of 254 gives a count of 255 and passes; 255
  // would give 256, which wraps to 0 in one byte and would be read back as an empty name.
  const std::size_t length = ShortStringOf(name).size();
  if (length + 1 > 255) {
    throw EVSXException::CreateFmt(countCode, "Constraint reference name too long: %d characters (at most 254)",
                                   {static_cast<std::int64_t>(length)});
  }
}

// The name "ID" has n = 3: the count 3, then the bytes 2, 'I', 'D'. That takes 4 bytes with a
// one-byte count and 7 with a four-byte one. An empty name still stores its length byte, so n is
// 1.
void WriteRefName(platform::TStream& stream, const std::string& name, bool byteCount, int countCode,
                  int bytesCode) {
  const std::string cut = ShortStringOf(name);
  const std::size_t n = cut.size() + 1;
  if (byteCount) {
    CheckByteCountName(cut, countCode);
    WriteU8(stream, static_cast<std::uint8_t>(n), countCode);
  } else {
    WriteI32(stream, static_cast<std::int32_t>(n), countCode);
  }
  std::string bytes(1, static_cast<char>(cut.size()));
  bytes += cut;
  WriteBytes(stream, bytes.data(), static_cast<std::int64_t>(bytes.size()), bytesCode);
}

std::string ReadRefName(platform::TStream& stream, bool byteCount, int countCode, int bytesCode) {
  std::int64_t n = 0;
  if (byteCount) {
    n = ReadU8(stream, countCode);
  } else {
    n = ReadI32(stream, countCode);
    // 256 is the length byte plus the 255 characters it can describe at most.
    if (n < 0 || n > 256) RaiseDamaged(stream, countCode, 4);
  }
  if (n == 0) return {};  // nothing stored: an empty name
  // All n bytes are consumed even if the length byte claims fewer, which keeps the stream at the
  // next item. With n = 5 and a length of 2, two characters are kept and two dropped.
  const std::string bytes = ReadText(stream, n, bytesCode);
  // The unsigned cast keeps lengths above 127 from turning negative.
  const auto length = static_cast<std::uint8_t>(bytes[0]);
  // The length byte may not claim characters that were not stored.
  if (length > n - 1) RaiseDamaged(stream, bytesCode, n);
  return bytes.substr(1, length);
}

// All three IDs go out before the first name, so IDs and names can't be written in pairs without
// changing the stored form.
void SaveRefs(const TVSXConstraintDef& def, platform::TStream& stream, const RefCodes& codes, bool byteCount) {
  const std::array<const TVSXObjectRef*, 3> refs{&def.FirstRef(), &def.TableRef(), &def.ObjectRef()};
  for (std::size_t i = 0; i < 3; ++i) WriteI32(stream, refs[i]->ID, codes.idWrite[i]);
  for (std::size_t i = 0; i < 3; ++i)
    WriteRefName(stream, refs[i]->Name, byteCount, codes.countWrite[i], codes.bytesWrite[i]);
}

// Refuses a name the one-byte form cannot hold before any byte is written.
void CheckByteCountNames(const TVSXConstraintDef& def, const RefCodes& codes) {
  CheckByteCountName(def.FirstRef().Name, codes.countWrite[0]);
  CheckByteCountName(def.TableRef().Name, codes.countWrite[1]);
  CheckByteCountName(def.ObjectRef().Name, codes.countWrite[2]);
}

// Fills the definition in place, so a read that fails partway leaves the references already read
// changed.
void LoadRefs(TVSXConstraintDef& def, platform::TStream& stream, const RefCodes& codes, bool byteCount) {
  const std::array<TVSXObjectRef*, 3> refs{&def.FirstRef(), &def.TableRef(), &def.ObjectRef()};
  for (std::size_t i = 0; i < 3; ++i) refs[i]->ID = ReadI32(stream, codes.idRead[i]);
  for (std::size_t i = 0; i < 3; ++i)
    refs[i]->Name = ReadRefName(stream, byteCount, codes.countRead[i], codes.bytesRead[i]);
}

// The smallest stored UNIQUE column: its id and an empty name's count.
constexpr std::int64_t kMinStoredColumn = 4 + 4;

}  // namespace

// A source that isn't a constraint passes on only its base part. The constraint type is not copied
// here.
void TVSXConstraintDef::Assign(const TVSXMetaObjectDef& source) {
  TVSXMetaObjectDef::Assign(source);
  const auto* constraint = dynamic_cast<const TVSXConstraintDef*>(&source);
  if (constraint == nullptr || constraint == this) return;
  m_firstRef = constraint->m_firstRef;
  m_tableRef = constraint->m_tableRef;
  m_objectRef = constraint->m_objectRef;
}

// The typeid test demands the same concrete class on both sides. The overrides call this first and
// rely on it for their static_cast.
bool TVSXConstraintDef::HoldsSameAs(const TVSXConstraintDef& constraint) const noexcept {
  return typeid(*this) == typeid(constraint) && Name() == constraint.Name() &&
         ObjectID() == constraint.ObjectID() && m_constraintType == constraint.m_constraintType &&
         m_firstRef == constraint.m_firstRef && m_tableRef == constraint.m_tableRef &&
         m_objectRef == constraint.m_objectRef;
}

void TVSXConstraintDefNotNull::SaveToStream(platform::TStream& stream) const {
  // Has to come before the base part is written; otherwise a name that is too long would leave
  // half a definition in the stream.
  CheckByteCountNames(*this, kNotNullCodes);
  TVSXMetaObjectDef::SaveToStream(stream);
  SaveRefs(*this, stream, kNotNullCodes, true);
}

void TVSXConstraintDefNotNull::LoadFromStream(platform::TStream& stream) {
  TVSXMetaObjectDef::LoadFromStream(stream);
  LoadRefs(*this, stream, kNotNullCodes, true);
}

void TVSXConstraintDefCheck::Assign(const TVSXMetaObjectDef& source) {
  TVSXConstraintDef::Assign(source);
  const auto* check = dynamic_cast<const TVSXConstraintDefCheck*>(&source);
  if (check == nullptr || check == this) return;
  m_minValue.Assign(check->m_minValue, true);
  m_maxValue.Assign(check->m_maxValue, true);
}

// Bound values are never compared: the answer is true only if all four bounds are null and their
// data types match. Two checks that both have minimum 5 therefore count as different, so false
// doesn't prove a difference.
bool TVSXConstraintDefCheck::HoldsSameAs(const TVSXConstraintDef& constraint) const noexcept {
  if (!TVSXConstraintDef::HoldsSameAs(constraint)) return false;
  const auto& check = static_cast<const TVSXConstraintDefCheck&>(constraint);
  return m_minValue.IsNull() && m_maxValue.IsNull() && check.m_minValue.IsNull() && check.m_maxValue.IsNull() &&
         m_minValue.DataType() == check.m_minValue.DataType() &&
         m_maxValue.DataType() == check.m_maxValue.DataType();
}

void TVSXConstraintDefCheck::SaveToStream(platform::TStream& stream) const {
  CheckByteCountNames(*this, kCheckCodes);
  TVSXMetaObjectDef::SaveToStream(stream);
  SaveRefs(*this, stream, kCheckCodes, true);
  // The bounds are stored even when null, as the load reads both unconditionally.
  m_minValue.SaveToStream(stream);
  m_maxValue.SaveToStream(stream);
}

void TVSXConstraintDefCheck::LoadFromStream(platform::TStream& stream) {
  TVSXMetaObjectDef::LoadFromStream(stream);
  LoadRefs(*this, stream, kCheckCodes, true);
  m_minValue.LoadFromStream(stream);
  m_maxValue.LoadFromStream(stream);
}

void TVSXConstraintDefUnique::Assign(const TVSXMetaObjectDef& source) {
  TVSXConstraintDef::Assign(source);
  const auto* unique = dynamic_cast<const TVSXConstraintDefUnique*>(&source);
  if (unique == nullptr || unique == this) return;
  // The column list is replaced as a whole, not merged.
  m_columns = unique->m_columns;
}

bool TVSXConstraintDefUnique::HoldsSameAs(const TVSXConstraintDef& constraint) const noexcept {
  // The base comparison must stay on the left: it proves the type before the cast on the right is
  // evaluated. Columns must match in order as well as content.
  return TVSXConstraintDef::HoldsSameAs(constraint) &&
         m_columns == static_cast<const TVSXConstraintDefUnique&>(constraint).m_columns;
}

// No name length check is needed first, since the four-byte count can hold the 256 that a
// 255-character name needs.
void TVSXConstraintDefUnique::SaveToStream(platform::TStream& stream) const {
  TVSXMetaObjectDef::SaveToStream(stream);
  SaveRefs(*this, stream, kUniqueCodes, false);
  WriteI32(stream, static_cast<std::int32_t>(m_columns.size()), kUniqueColumnCountWrite);
  for (const TVSXObjectRef& column : m_columns) {
    WriteI32(stream, column.ID, kUniqueColumnIDWrite);
    // A column named "A" with its ID takes 4 + 4 + 2 = 10 bytes.
    WriteRefName(stream, column.Name, false, kUniqueColumnNameWrite[0], kUniqueColumnNameWrite[1]);
  }
}

void TVSXConstraintDefUnique::LoadFromStream(platform::TStream& stream) {
  TVSXMetaObjectDef::LoadFromStream(stream);
  LoadRefs(*this, stream, kUniqueCodes, false);
  const std::int32_t count = ReadCount(stream, kUniqueColumnCountRead, kMinStoredColumn);
  // The old columns go only once the count has been read, so a bad count leaves them as they were;
  // a failure inside the loop leaves the columns read so far.
  m_columns.clear();
  for (std::int32_t i = 0; i < count; ++i) {
    TVSXObjectRef column;
    column.ID = ReadI32(stream, kUniqueColumnIDRead);
    column.Name = ReadRefName(stream, false, kUniqueColumnNameRead[0], kUniqueColumnNameRead[1]);
    m_columns.push_back(std::move(column));
  }
}

}  // namespace vsx
