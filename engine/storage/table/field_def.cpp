/*
 * Keeps a column definition consistent while it is typed, copied, given a default, saved and
 * loaded. SetDataType and LoadFromStream both end in CalcDataSizes, so the data sizes follow from
 * the base type and declared size. The default expression is derived in the same way from the
 * default value and rebuilt whenever that value is replaced. Offsets are not worked out here, so
 * the owning list has to lay its fields out again after a type change or a load.
 */
#include "engine/storage/table/field_def.h"

#include <string>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/base/stream_items.h"
#include "engine/storage/table/sql_seam.h"

namespace vsx {
namespace {

// A stored record holds a 6-byte BLOB reference where memory keeps 10 bytes.
constexpr std::int32_t kStoredBlobSize = 6;

// Only these types have their size checked against 0..kMaxSize; for the others SetDataType and
// loading keep the size as given.
bool HasDeclaredSize(std::uint8_t baseType) noexcept {
  return IsStringBaseType(baseType) || baseType == btBytes || baseType == btVarBytes;
}

}  // namespace

TVSXFieldDef::TVSXFieldDef() = default;
TVSXFieldDef::~TVSXFieldDef() = default;

// A source that is not a field definition gives only its base part. Sizes and offsets are copied
// as they stand, not recomputed, while the expression is rebuilt because each definition owns its
// own.
void TVSXFieldDef::Assign(const TVSXMetaObjectDef& source) {
  TVSXMetaObjectDef::Assign(source);
  const auto* field = dynamic_cast<const TVSXFieldDef*>(&source);
  if (field == nullptr || field == this) return;
  m_baseType = field->m_baseType;
  m_advancedType = field->m_advancedType;
  m_size = field->m_size;
  m_storedDataSize = field->m_storedDataSize;
  m_memoryDataSize = field->m_memoryDataSize;
  m_storedOffset = field->m_storedOffset;
  m_memoryOffset = field->m_memoryOffset;
  m_defaultValue.Assign(field->m_defaultValue, true);
  m_blobCompressionAlgorithm = field->m_blobCompressionAlgorithm;
  m_blobCompressionMode = field->m_blobCompressionMode;
  m_blobBlockSize = field->m_blobBlockSize;
  m_autoincIncrement = field->m_autoincIncrement;
  m_autoincInitialValue = field->m_autoincInitialValue;
  m_autoincMinValue = field->m_autoincMinValue;
  m_autoincMaxValue = field->m_autoincMaxValue;
  m_autoincCycled = field->m_autoincCycled;
  RebuildDefaultExpression();
}

// Every member Assign copies, in its order.
bool TVSXFieldDef::HoldsSameAs(const TVSXFieldDef& field) const noexcept {
  // A default that is not NULL makes the answer false even when a definition is compared with
  // itself. The data types of two NULL defaults must agree as well, since Assign copies the whole
  // value.
  return Name() == field.Name() && ObjectID() == field.ObjectID() && m_baseType == field.m_baseType &&
         m_advancedType == field.m_advancedType && m_size == field.m_size &&
         m_storedDataSize == field.m_storedDataSize && m_memoryDataSize == field.m_memoryDataSize &&
         m_storedOffset == field.m_storedOffset && m_memoryOffset == field.m_memoryOffset &&
         m_defaultValue.IsNull() && field.m_defaultValue.IsNull() &&
         m_defaultValue.DataType() == field.m_defaultValue.DataType() && !m_defaultExpression &&
         m_blobCompressionAlgorithm == field.m_blobCompressionAlgorithm &&
         m_blobCompressionMode == field.m_blobCompressionMode && m_blobBlockSize == field.m_blobBlockSize &&
         m_autoincIncrement == field.m_autoincIncrement && m_autoincInitialValue == field.m_autoincInitialValue &&
         m_autoincMinValue == field.m_autoincMinValue && m_autoincMaxValue == field.m_autoincMaxValue &&
         m_autoincCycled == field.m_autoincCycled;
}

// The type and size are stored before they are checked, so after either exception they hold the
// new values while the data sizes still belong to the former type.
void TVSXFieldDef::SetDataType(std::uint8_t advancedType, std::int32_t size) {
  m_advancedType = advancedType;
  m_size = size;
  m_baseType = AdvancedTypeToBaseType(advancedType);
  if (m_baseType == 0)
    throw EVSXException::CreateFmt(30007, "Unsupported data type '%s'", {AdvancedTypeName(advancedType)});
  // Both ends of the range are allowed: 0 and kMaxSize pass, -1 and kMaxSize + 1 raise 30007.
  if (HasDeclaredSize(m_baseType) && (size < 0 || size > kMaxSize)) {
    throw EVSXException::CreateFmt(30007, "Unsupported data type '%s'",
                                   {AdvancedTypeName(advancedType) + "(" + std::to_string(size) + ")"});
  }
  CalcDataSizes();
}

// Must run after each change of base type or size. For a table with a single BLOB field the null
// bitmap takes 1 byte, so a row takes 1 + 10 = 11 bytes in memory and 1 + 6 = 7 stored.
void TVSXFieldDef::CalcDataSizes() {
  m_memoryDataSize = GetBaseTypeDataSize(m_baseType, m_size);
  m_storedDataSize = IsBLOBBaseType(m_baseType) ? kStoredBlobSize : m_memoryDataSize;
}

void TVSXFieldDef::SetDefaultValue(const TVSXVariant& value) {
  m_defaultValue.Assign(value, true);
  RebuildDefaultExpression();
}

// The old expression goes first, so a NULL default or an absent factory leaves none, and
// ApplyDefaults then works from the value alone.
void TVSXFieldDef::RebuildDefaultExpression() {
  m_defaultExpression.reset();
  if (m_defaultValue.IsNull()) return;
  if (TVSXExpressionFactory* factory = InstalledExpressionFactory())
    m_defaultExpression = factory->CreateDefaultExpression(m_defaultValue);
}

// The order and widths must match LoadFromStream item for item, as the stream carries no field
// tags.
void TVSXFieldDef::SaveToStream(platform::TStream& stream) const {
  using namespace stream_items;
  TVSXMetaObjectDef::SaveToStream(stream);
  WriteU8(stream, m_baseType, 10170);
  WriteU8(stream, m_advancedType, 10171);
  WriteI32(stream, m_size, 10172);
  // These items add 1 + 1 + 4 = 6 bytes. The reader decides from the base type whether they are
  // there, which is why that type is written ahead of them.
  if (IsBLOBBaseType(m_baseType)) {
    WriteU8(stream, m_blobCompressionAlgorithm, 10175);
    WriteU8(stream, m_blobCompressionMode, 10176);
    WriteI32(stream, m_blobBlockSize, 10177);
  }
  WriteI64(stream, m_autoincIncrement, 30412);
  WriteI64(stream, m_autoincInitialValue, 30413);
  WriteI64(stream, m_autoincMinValue, 30414);
  WriteI64(stream, m_autoincMaxValue, 30415);
  WriteBool(stream, m_autoincCycled, 30416);
  m_defaultValue.SaveToStream(stream);
}

// Items are checked as they are read, straight into the members, so an exception leaves the
// definition partly loaded.
void TVSXFieldDef::LoadFromStream(platform::TStream& stream) {
  using namespace stream_items;
  TVSXMetaObjectDef::LoadFromStream(stream);
  m_baseType = ReadU8(stream, 10187);
  if (m_baseType < btChar || m_baseType > btVarBytes) RaiseDamaged(stream, 10187, 1);
  m_advancedType = ReadU8(stream, 10188);
  // The engine derives the base type from the advanced one; a pair that
  // disagrees was not written by it.
  if (AdvancedTypeToBaseType(m_advancedType) != m_baseType) RaiseDamaged(stream, 10188, 1);
  m_size = ReadI32(stream, 10189);
  if (HasDeclaredSize(m_baseType) && (m_size < 0 || m_size > kMaxSize)) RaiseDamaged(stream, 10189, 4);
  // For other types the three members keep the values they had. A block size of 0 passes here and
  // is refused later by HasBLOBFields with 10421.
  if (IsBLOBBaseType(m_baseType)) {
    m_blobCompressionAlgorithm = ReadU8(stream, 10192);
    m_blobCompressionMode = ReadU8(stream, 10193);
    m_blobBlockSize = ReadI32(stream, 10194);
    if (m_blobBlockSize < 0) RaiseDamaged(stream, 10194, 4);
  }
  m_autoincIncrement = ReadI64(stream, 30407);
  m_autoincInitialValue = ReadI64(stream, 30408);
  m_autoincMinValue = ReadI64(stream, 30409);
  m_autoincMaxValue = ReadI64(stream, 30410);
  m_autoincCycled = ReadBool(stream, 30411);
  m_defaultValue.LoadFromStream(stream);
  // Neither the expression nor the data sizes are in the stream; both are derived once the values
  // they depend on are loaded.
  RebuildDefaultExpression();
  CalcDataSizes();
}

}  // namespace vsx
