// engine/storage/table/field_def.h
// TVSXFieldDef: one column of a table.
//
// Types and sizes
//  * AdvancedType: the SQL type 1-36; BaseType: the storage type 1-24, derived
//    from it by SetDataType through the SQL type table (sql_types.h).
//  * Size: the declared size (characters of a string type, bytes of a byte
//    type; 0 where the type has none).
//  * MemoryDataSize = GetBaseTypeDataSize(BaseType, Size): the bytes of the
//    value in a record buffer (10 for the BLOB types); StoredDataSize = 6 for
//    the BLOB types (a stored record holds a BLOB reference), else equal.
//    CalcDataSizes keeps both in step; the two offsets come from
//    TVSXFieldDefs::CalcOffsets.
//  * A string or byte type's Size lies in 0..kMaxSize, so a value and a record
//    always fit the engine's 32-bit sizes.
// Default value: an owned TVSXVariant (NULL = none). When it is text that the
//  SQL layer recognises as a per-row expression (NOW), DefaultExpression holds
//  that expression, made by the installed expression factory (sql_seam.h);
//  RebuildDefaultExpression runs after Assign, SetDefaultValue and loading.
//  Without a factory the default is always used as a constant.
//
// Stream form = the definition header (meta_object_def.h), then:
//   size 1  BaseType                       write 10170 / read 10187
//   size 1  AdvancedType                   write 10171 / read 10188
//   size 4  Size                           write 10172 / read 10189
//   BLOB, MEMO and WIDEMEMO base types only:
//   size 1  BLOBCompressionAlgorithm       write 10175 / read 10192
//   size 1  BLOBCompressionMode            write 10176 / read 10193
//   size 4  BLOBBlockSize                  write 10177 / read 10194
//   size 8  AutoincIncrement               write 30412 / read 30407
//   size 8  AutoincInitialValue            write 30413 / read 30408
//   size 8  AutoincMinValue                write 30414 / read 30409
//   size 8  AutoincMaxValue                write 30415 / read 30410
//   size 1  AutoincCycled                  write 30416 / read 30411
//   DefaultValue in the value's stream form (variant.h): 2 or 6 + data bytes
// Sizes and offsets are not stored; loading recomputes the sizes. A stored
// form whose types disagree, or whose Size or block size is out of range, is
// damaged: it raises that item's read code (stream_items.h).
//
// Errors: SetDataType raises 30007 "Unsupported data type '%s'" for an
//  advanced type without a base type (the type is kept, BaseType is 0) or a
//  Size out of range (the text then shows it, "VARCHAR(-1)").
// Threads: see meta_object_def.h.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>

#include "engine/sql/values/variant.h"
#include "engine/storage/base/memory_manager.h"
#include "engine/storage/table/meta_object_def.h"

namespace vsx {

class TVSXAbstractExpression;

class TVSXFieldDef : public TVSXMetaObjectDef {
 public:
  static constexpr std::int32_t kDefaultBlobBlockSize = 102400;
  // The largest declared size: its wide value ((Size + 1) * 2 bytes) still
  // fits one engine memory block.
  static constexpr std::int32_t kMaxSize = static_cast<std::int32_t>(TVSXMemoryManager::kMaxBlockSize / 2 - 1);

  TVSXFieldDef();
  ~TVSXFieldDef() override;

  void Assign(const TVSXMetaObjectDef& source) override;
  // True when Assign(field) would leave this definition as it is (its
  // FieldNo aside, which Assign does not copy). A default value counts as
  // the same only when both are NULL: a reopened cursor then keeps its copy
  // without comparing values.
  bool HoldsSameAs(const TVSXFieldDef& field) const noexcept;
  void LoadFromStream(platform::TStream& stream) override;
  void SaveToStream(platform::TStream& stream) const override;

  void SetDataType(std::uint8_t advancedType, std::int32_t size);
  void CalcDataSizes();
  void RebuildDefaultExpression();

  std::uint8_t BaseType() const noexcept { return m_baseType; }
  std::uint8_t AdvancedType() const noexcept { return m_advancedType; }
  std::int32_t Size() const noexcept { return m_size; }
  std::int32_t StoredDataSize() const noexcept { return m_storedDataSize; }
  std::int32_t MemoryDataSize() const noexcept { return m_memoryDataSize; }
  std::int32_t StoredOffset() const noexcept { return m_storedOffset; }
  std::int32_t MemoryOffset() const noexcept { return m_memoryOffset; }
  void SetOffsets(std::int32_t storedOffset, std::int32_t memoryOffset) noexcept {
    m_storedOffset = storedOffset;
    m_memoryOffset = memoryOffset;
  }
  // In a cursor's list of shown fields: the position of the table field.
  std::int32_t FieldNo() const noexcept { return m_fieldNo; }
  void SetFieldNo(std::int32_t fieldNo) noexcept { m_fieldNo = fieldNo; }

  const TVSXVariant& DefaultValue() const noexcept { return m_defaultValue; }
  // A copy of value becomes the default; the expression is rebuilt.
  void SetDefaultValue(const TVSXVariant& value);
  TVSXAbstractExpression* DefaultExpression() const noexcept { return m_defaultExpression.get(); }

  std::uint8_t BLOBCompressionAlgorithm() const noexcept { return m_blobCompressionAlgorithm; }
  void SetBLOBCompressionAlgorithm(std::uint8_t value) noexcept { m_blobCompressionAlgorithm = value; }
  std::uint8_t BLOBCompressionMode() const noexcept { return m_blobCompressionMode; }
  void SetBLOBCompressionMode(std::uint8_t value) noexcept { m_blobCompressionMode = value; }
  std::int32_t BLOBBlockSize() const noexcept { return m_blobBlockSize; }
  void SetBLOBBlockSize(std::int32_t value) noexcept { m_blobBlockSize = value; }

  std::int64_t AutoincIncrement() const noexcept { return m_autoincIncrement; }
  void SetAutoincIncrement(std::int64_t value) noexcept { m_autoincIncrement = value; }
  std::int64_t AutoincInitialValue() const noexcept { return m_autoincInitialValue; }
  void SetAutoincInitialValue(std::int64_t value) noexcept { m_autoincInitialValue = value; }
  std::int64_t AutoincMinValue() const noexcept { return m_autoincMinValue; }
  void SetAutoincMinValue(std::int64_t value) noexcept { m_autoincMinValue = value; }
  std::int64_t AutoincMaxValue() const noexcept { return m_autoincMaxValue; }
  void SetAutoincMaxValue(std::int64_t value) noexcept { m_autoincMaxValue = value; }
  bool AutoincCycled() const noexcept { return m_autoincCycled; }
  void SetAutoincCycled(bool value) noexcept { m_autoincCycled = value; }

 private:
  std::uint8_t m_baseType = 0;
  std::uint8_t m_advancedType = 0;
  std::int32_t m_size = 0;
  std::int32_t m_storedDataSize = 0;
  std::int32_t m_memoryDataSize = 0;
  std::int32_t m_storedOffset = 0;
  std::int32_t m_memoryOffset = 0;
  std::int32_t m_fieldNo = 0;
  TVSXVariant m_defaultValue;
  std::unique_ptr<TVSXAbstractExpression> m_defaultExpression;
  std::uint8_t m_blobCompressionAlgorithm = 0;
  std::uint8_t m_blobCompressionMode = 0;
  std::int32_t m_blobBlockSize = kDefaultBlobBlockSize;
  std::int64_t m_autoincIncrement = 1;
  std::int64_t m_autoincInitialValue = 0;
  std::int64_t m_autoincMinValue = 0;
  std::int64_t m_autoincMaxValue = std::numeric_limits<std::int64_t>::max();
  bool m_autoincCycled = false;
};

}  // namespace vsx
