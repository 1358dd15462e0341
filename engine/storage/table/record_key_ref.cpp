#include "engine/storage/table/record_key_ref.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/sql/values/compare_values.h"
#include "engine/sql/values/value_bytes.h"
#include "engine/storage/base/byte_codec.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/table/field_defs.h"
#include "engine/storage/table/index_def.h"
#include "engine/storage/table/indexed_table.h"
#include "platform/collation.h"

namespace vsx {
namespace {

// Characters a text of `bytes` bytes can hold; -1 for a type that is not a text.
std::int32_t TextCapacity(std::uint8_t type, std::int32_t bytes) noexcept {
  switch (type) {
    case btChar:
    case btString:
    case btBytes:
      return bytes;
    case btWideChar:
    case btWideString:
      return bytes / 2;
    default:
      return -1;
  }
}

// Characters of a text value before its terminator, at most `capacity`.
std::int32_t TextLength(std::uint8_t type, const std::byte* value, std::int32_t capacity) noexcept {
  if (IsWideStringBaseType(type)) return static_cast<std::int32_t>(WideLength(value, capacity));
  return static_cast<std::int32_t>(::strnlen(reinterpret_cast<const char*>(value), static_cast<std::size_t>(capacity)));
}

// Whether the order of two text prefixes is that of the whole values: their
// base letters differ, or the letters of a value that ends inside its prefix
// run out first. Otherwise what follows the prefixes may decide.
bool PrefixOrderHolds(std::uint8_t type, const std::byte* value1, const std::byte* value2, std::int32_t capacity) {
  const std::int32_t length1 = TextLength(type, value1, capacity);
  const std::int32_t length2 = TextLength(type, value2, capacity);
  bool ended = false;
  int order;
  if (IsWideStringBaseType(type)) {
    // Key bytes need not be aligned for 16-bit units: copied out first.
    std::u16string text1(static_cast<std::size_t>(length1), u'\0');
    std::u16string text2(static_cast<std::size_t>(length2), u'\0');
    std::memcpy(text1.data(), value1, text1.size() * 2);
    std::memcpy(text2.data(), value2, text2.size() * 2);
    order = platform::CompareBaseLettersW(text1, text2, ended);
  } else {
    order = platform::CompareBaseLettersA(
        std::string_view(reinterpret_cast<const char*>(value1), static_cast<std::size_t>(length1)),
        std::string_view(reinterpret_cast<const char*>(value2), static_cast<std::size_t>(length2)), ended);
  }
  if (order == 0) return false;
  if (!ended) return true;
  return (order < 0 ? length1 : length2) < capacity;
}

// How a column's values are ordered. Fixed-size values are compared here
// straight from their bytes, as CompareValueBuffers orders them (integers,
// DATE and TIME signed; BYTE, WORD, CARDINAL unsigned; DATETIME by date then
// time; floats and CURRENCY numerically with unordered values equal; LOGICAL
// false < true): a bulk build compares each entry some twenty times, and the
// general comparison's conversions cost more than the values themselves.
// Texts and every other type take the general comparison.
enum class TValueOrder : std::uint8_t {
  kGeneral,
  kInt8,
  kInt16,
  kInt32,
  kInt64,
  kUInt8,
  kUInt16,
  kUInt32,
  kSingle,
  kDouble,
  kDateTime,
  kLogical,
};

TValueOrder ValueOrderOf(std::uint8_t type) noexcept {
  switch (type) {
    case btShortint:
      return TValueOrder::kInt8;
    case btSmallint:
      return TValueOrder::kInt16;
    case btInteger:
    case btDate:
    case btTime:
      return TValueOrder::kInt32;
    case btLargeint:
      return TValueOrder::kInt64;
    case btByte:
      return TValueOrder::kUInt8;
    case btWord:
      return TValueOrder::kUInt16;
    case btCardinal:
      return TValueOrder::kUInt32;
    case btSingle:
      return TValueOrder::kSingle;
    case btFloat:
    case btCurrency:
      return TValueOrder::kDouble;
    case btDateTime:
      return TValueOrder::kDateTime;
    case btLogical:
      return TValueOrder::kLogical;
    default:
      return TValueOrder::kGeneral;
  }
}

template <class T>
int ThreeWay(T a, T b) noexcept {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// Two non-NULL values of a fixed-size order (not kGeneral).
[[gnu::always_inline]] inline int CompareFixedValues(TValueOrder order, const std::byte* a, const std::byte* b) noexcept {
  switch (order) {
    case TValueOrder::kInt8:
      return ThreeWay(static_cast<std::int8_t>(a[0]), static_cast<std::int8_t>(b[0]));
    case TValueOrder::kInt16:
      return ThreeWay(codec::LoadLE<std::int16_t>(a), codec::LoadLE<std::int16_t>(b));
    case TValueOrder::kInt32:
      return ThreeWay(codec::LoadLE<std::int32_t>(a), codec::LoadLE<std::int32_t>(b));
    case TValueOrder::kInt64:
      return ThreeWay(codec::LoadLE<std::int64_t>(a), codec::LoadLE<std::int64_t>(b));
    case TValueOrder::kUInt8:
      return ThreeWay(static_cast<std::uint8_t>(a[0]), static_cast<std::uint8_t>(b[0]));
    case TValueOrder::kUInt16:
      return ThreeWay(codec::LoadLE<std::uint16_t>(a), codec::LoadLE<std::uint16_t>(b));
    case TValueOrder::kUInt32:
      return ThreeWay(codec::LoadLE<std::uint32_t>(a), codec::LoadLE<std::uint32_t>(b));
    case TValueOrder::kSingle:
      return ThreeWay(std::bit_cast<float>(codec::LoadLE<std::uint32_t>(a)),
                      std::bit_cast<float>(codec::LoadLE<std::uint32_t>(b)));
    case TValueOrder::kDouble:
      return ThreeWay(codec::LoadF64LE(a), codec::LoadF64LE(b));
    case TValueOrder::kDateTime: {
      const int date = ThreeWay(codec::LoadI32LE(a), codec::LoadI32LE(b));
      return date != 0 ? date : ThreeWay(codec::LoadI32LE(a + 4), codec::LoadI32LE(b + 4));
    }
    case TValueOrder::kLogical:
      return ThreeWay(codec::LoadLE<std::int16_t>(a) != 0, codec::LoadLE<std::int16_t>(b) != 0);
    case TValueOrder::kGeneral:
      break;
  }
  return 0;
}

bool IsNullFlag(const std::byte* column) noexcept {
  return *column == std::byte{1};
}

// One column of a key from a record: flag, value bytes, zeros up to size.
void FillColumn(const std::byte* record, std::int32_t fieldNo, std::int32_t recordOffset, std::int32_t valueBytes,
                std::int32_t columnSize, std::byte* at) {
  if (IsFieldNull(fieldNo, record)) {
    at[0] = std::byte{1};
    std::memset(at + 1, 0, static_cast<std::size_t>(columnSize - 1));
    return;
  }
  at[0] = std::byte{0};
  std::memcpy(at + 1, record + recordOffset, static_cast<std::size_t>(valueBytes));
  std::memset(at + 1 + valueBytes, 0, static_cast<std::size_t>(columnSize - 1 - valueBytes));
}

}  // namespace

TVSXRecordKeyRef::TVSXRecordKeyRef() {
  SetKeyColumnCount(0);
}

void TVSXRecordKeyRef::SetKeyColumnCount(std::int32_t count) {
  TVSXBTreeKeyRef::SetKeyColumnCount(count);
  m_compareLengths.assign(m_columns.size(), -1);
  m_valueOrders.assign(m_columns.size(), static_cast<std::uint8_t>(TValueOrder::kGeneral));
  m_fixedKey = false;
}

void TVSXRecordKeyRef::Setup(const TVSXIndexDef& indexDef, TVSXIndexedTable* table) {
  if (table == nullptr) RaisePointerIsNil(20044);
  const TVSXFieldDefs* fields = table->IndexedFieldDefs();
  if (fields == nullptr) RaisePointerIsNil(20045);
  m_table = table;
  m_recordBuffer = nullptr;
  SetKeyColumnCount(indexDef.GetColumnCount());
  m_keySize = 0;
  m_fullKeySize = 0;
  for (std::int32_t i = 0; i < indexDef.GetColumnCount(); ++i) {
    const TVSXIndexColumn& indexColumn = indexDef.GetColumn(i);
    const std::int32_t fieldNo = fields->IndexOfName(indexColumn.FieldName);
    if (fieldNo < 0)
      throw EVSXException::CreateFmt(20043, "Cannot find index field '%s'", {indexColumn.FieldName});
    const TVSXFieldDef& field = fields->GetFieldDef(fieldNo);
    if (IsBLOBBaseType(field.BaseType()))
      throw EVSXException::CreateFmt(
          20295,
          "Cannot index BLOB field '%s'. Direct indexing of BLOB fields is not supported yet, please use "
          "CAST(blob_field, string) function to convert BLOB field to a string expression before indexing.",
          {indexColumn.FieldName});
    TVSXKeyColumn& column = m_columns[static_cast<std::size_t>(i)];
    column.KeyOffset = m_keySize;
    column.FullOffset = m_fullKeySize;
    column.RecordOffset = field.MemoryOffset();
    column.FieldNo = fieldNo;
    column.DataType = field.BaseType();
    column.Descending = indexColumn.Descending;
    column.CaseInsensitive = indexColumn.CaseInsensitive;
    column.FullColumnSize = field.MemoryDataSize() + 1;
    const std::int32_t prefix = std::max(indexColumn.MaxIndexedSize, 0);
    if (prefix < field.MemoryDataSize() && TextCapacity(field.BaseType(), prefix) >= 0) {
      column.PadSize = 2;
      column.KeyColumnSize = prefix + 3;
    } else {
      column.PadSize = 0;
      column.KeyColumnSize = field.MemoryDataSize() + 1;
    }
    m_keySize += column.KeyColumnSize;
    m_fullKeySize += column.FullColumnSize;
    m_valueOrders[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(ValueOrderOf(column.DataType));
  }
  m_wholeFields.assign(static_cast<std::size_t>(std::max(fields->GetCount(), 0)), 0);
  for (const TVSXKeyColumn& c : m_columns)
    if (!c.IsPrefix()) m_wholeFields[static_cast<std::size_t>(c.FieldNo)] = 1;
  m_fixedKey = std::none_of(m_valueOrders.begin(), m_valueOrders.end(), [](std::uint8_t order) {
    return static_cast<TValueOrder>(order) == TValueOrder::kGeneral;
  });
  m_columnCount = GetKeyColumnCount();
}

void TVSXRecordKeyRef::MakeKey(const std::byte* record, std::byte* key) {
  for (const TVSXKeyColumn& c : m_columns)
    FillColumn(record, c.FieldNo, c.RecordOffset, c.KeyValueSize(), c.KeyColumnSize, key + c.KeyOffset);
  m_recordBuffer = record;
}

void TVSXRecordKeyRef::MakeFullKey(const std::byte* record, std::byte* key) const {
  for (const TVSXKeyColumn& c : m_columns)
    FillColumn(record, c.FieldNo, c.RecordOffset, c.FullColumnSize - 1, c.FullColumnSize, key + c.FullOffset);
}

bool TVSXRecordKeyRef::SameKeyBytes(const std::byte* recordA, const std::byte* recordB) const {
  for (const TVSXKeyColumn& c : m_columns) {
    const bool nullA = IsFieldNull(c.FieldNo, recordA);
    if (nullA != IsFieldNull(c.FieldNo, recordB)) return false;
    if (!nullA && std::memcmp(recordA + c.RecordOffset, recordB + c.RecordOffset,
                              static_cast<std::size_t>(c.FullColumnSize - 1)) != 0)
      return false;
  }
  return true;
}

void TVSXRecordKeyRef::ReadFullKey(const TVSXRecordID& recordPos, std::byte* key, std::int32_t sessionID) {
  const TVSXFieldDefs* fields = m_table != nullptr ? m_table->IndexedFieldDefs() : nullptr;
  if (fields == nullptr) throw EVSXException(20170, "Cannot retrieve record for index");
  EngineBuffer record(std::max(fields->GetMemoryRecordSize(), 1), /*zeroed=*/true);
  if (!m_table->ReadIndexedRecord(sessionID, recordPos, record.data()))
    throw EVSXException(20170, "Cannot retrieve record for index");
  MakeFullKey(record.data(), key);
}

bool TVSXRecordKeyRef::HoldsWhole(const std::vector<std::int32_t>& fieldNos) const {
  return std::all_of(fieldNos.begin(), fieldNos.end(), [&](std::int32_t fieldNo) {
    return fieldNo >= 0 && static_cast<std::size_t>(fieldNo) < m_wholeFields.size() &&
           m_wholeFields[static_cast<std::size_t>(fieldNo)] != 0;
  });
}

void TVSXRecordKeyRef::ReadKeyColumns(const std::byte* key, std::byte* record) const {
  const TVSXFieldDefs* fields = m_table != nullptr ? m_table->IndexedFieldDefs() : nullptr;
  if (fields == nullptr) throw EVSXException(20170, "Cannot retrieve record for index");
  // Every field NULL: the bitmap's bits set, up to the last field's. The
  // record ends where the last field's value does (the laid-out offsets),
  // read per row rather than summed over every field.
  const std::int32_t count = fields->GetCount();
  if (count == 0) return;
  const TVSXFieldDef& last = fields->GetFieldDef(count - 1);
  std::memset(record, 0, static_cast<std::size_t>(last.MemoryOffset() + last.MemoryDataSize()));
  std::memset(record, 0xFF, static_cast<std::size_t>(count / 8));
  if (count % 8 != 0) record[count / 8] = static_cast<std::byte>((1u << (count % 8)) - 1u);
  for (const TVSXKeyColumn& c : m_columns) {
    if (c.IsPrefix()) continue;
    const std::byte* column = key + c.KeyOffset;
    if (column[0] != std::byte{0}) continue;
    SetFieldNull(c.FieldNo, record, false);
    std::memcpy(record + c.RecordOffset, column + 1, static_cast<std::size_t>(c.KeyValueSize()));
  }
}

void TVSXRecordKeyRef::SetCompareLengths(const std::byte* record, bool enable) {
  for (std::size_t i = 0; i < m_columns.size(); ++i) {
    const TVSXKeyColumn& c = m_columns[i];
    std::int32_t length = -1;
    if (enable && record != nullptr && IsStringBaseType(c.DataType) && !IsFieldNull(c.FieldNo, record)) {
      const std::int32_t valueBytes = c.FullColumnSize - 1;
      length = TextLength(c.DataType, record + c.RecordOffset, TextCapacity(c.DataType, valueBytes));
    }
    m_compareLengths[i] = length;
  }
}

int TVSXRecordKeyRef::CompareColumn(std::int32_t index, const std::byte* value1, bool null1, const std::byte* value2,
                                    bool null2, std::int32_t valueBytes) const {
  const auto order = static_cast<TValueOrder>(m_valueOrders[static_cast<std::size_t>(index)]);
  if (order != TValueOrder::kGeneral) {
    if (null1 || null2) return null1 == null2 ? 0 : (null1 ? -1 : 1);
    return CompareFixedValues(order, value1, value2);
  }
  const TVSXKeyColumn& c = m_columns[static_cast<std::size_t>(index)];
  // Texts are compared within the bytes the column holds: a damaged or cut
  // value without its terminator never leads the collation past them.
  std::int32_t length = TextCapacity(c.DataType, valueBytes);
  const std::int32_t wanted = m_compareLengths[static_cast<std::size_t>(index)];
  if (wanted >= 0 && length >= 0) length = std::min(wanted, length);
  return CompareValueBuffersAsInt(value1, value2, c.DataType, c.DataType, null1, null2, length, c.CaseInsensitive);
}

bool TVSXRecordKeyRef::PrefixUndecided(std::int32_t index, const std::byte* value1, const std::byte* value2) const {
  const TVSXKeyColumn& c = m_columns[static_cast<std::size_t>(index)];
  const std::int32_t capacity = TextCapacity(c.DataType, c.KeyValueSize());
  const std::int32_t wanted = m_compareLengths[static_cast<std::size_t>(index)];
  // A partial key no longer than the prefix was compared in full already.
  if (wanted >= 0 && wanted <= capacity) return false;
  // A value that ends inside its prefix is all there; one that fills the
  // prefix may go on in the row.
  return TextLength(c.DataType, value1, capacity) == capacity || TextLength(c.DataType, value2, capacity) == capacity;
}

int TVSXRecordKeyRef::CompareRows(const std::byte* record1Ref, const std::byte* ref2, std::int32_t sessionID) {
  EngineBuffer full1 = AllocFullKey();
  EngineBuffer full2 = AllocFullKey();
  if (record1Ref != nullptr) {
    ReadFullKey(TVSXRecordID::Load(std::span<const std::byte, TVSXRecordID::kSize>(record1Ref, TVSXRecordID::kSize)),
                full1.data(), sessionID);
  } else {
    if (m_recordBuffer == nullptr) throw EVSXException(20170, "Cannot retrieve record for index");
    MakeFullKey(m_recordBuffer, full1.data());
  }
  ReadFullKey(TVSXRecordID::Load(std::span<const std::byte, TVSXRecordID::kSize>(ref2, TVSXRecordID::kSize)),
              full2.data(), sessionID);
  return CompareFullKeys(full1.data(), full2.data());
}

int TVSXRecordKeyRef::CompareKeyColumns(const std::byte* key1, const std::byte* key2, bool leafMode, bool settle,
                                        bool& undecided) const {
  undecided = false;
  const std::int32_t count = std::min(m_columnCount, GetKeyColumnCount());
  for (std::int32_t i = 0; i < count; ++i) {
    const TVSXKeyColumn& c = m_columns[static_cast<std::size_t>(i)];
    const std::byte* column1 = key1 + c.KeyOffset;
    const std::byte* column2 = key2 + c.KeyOffset;
    const bool null1 = IsNullFlag(column1);
    const bool null2 = IsNullFlag(column2);
    const auto order = static_cast<TValueOrder>(m_valueOrders[static_cast<std::size_t>(i)]);
    if (order != TValueOrder::kGeneral) {
      // A fixed-size value is never a prefix column: decided here, inline.
      int fixed = null1 || null2 ? (null1 == null2 ? 0 : (null1 ? -1 : 1))
                                 : CompareFixedValues(order, column1 + 1, column2 + 1);
      if (c.Descending) fixed = -fixed;
      if (fixed != 0) return fixed;
      continue;
    }
    int result = CompareColumn(i, column1 + 1, null1, column2 + 1, null2, c.KeyValueSize());
    if (result == 0 && c.IsPrefix() && !null1 && !null2) {
      if (!leafMode) return 0;
      if (settle && PrefixUndecided(i, column1 + 1, column2 + 1)) {
        undecided = true;
        return 0;
      }
    } else if (c.IsPrefix() && !null1 && !null2 && PrefixUndecided(i, column1 + 1, column2 + 1) &&
               !PrefixOrderHolds(c.DataType, column1 + 1, column2 + 1, TextCapacity(c.DataType, c.KeyValueSize()))) {
      // Prefixes that differ only in accents or case do not decide: base
      // letters further on come first in the order. Treated as equal
      // prefixes.
      if (!leafMode) return 0;
      if (settle) {
        undecided = true;
        return 0;
      }
    }
    if (c.Descending) result = -result;
    if (result != 0) return result;
  }
  return 0;
}

int TVSXRecordKeyRef::CompareSearchKey(const std::byte* key1, const std::byte* key2, const std::byte* ref2,
                                       const std::byte* record1Ref, std::int32_t sessionID, bool leafMode) {
  bool undecided = false;
  const int result = CompareKeyColumns(key1, key2, leafMode, ref2 != nullptr, undecided);
  return undecided ? CompareRows(record1Ref, ref2, sessionID) : result;
}

int TVSXRecordKeyRef::CompareEntries(const std::byte* key1, const std::byte* full1, const std::byte* ref1,
                                     const std::byte* key2, const std::byte* full2, const std::byte* ref2) {
  if (m_fixedKey && m_columnCount >= static_cast<std::int32_t>(m_columns.size())) {
    // Every column a fixed-size value (no prefix, no collation): the loop of
    // CompareKeyColumns without its per-column cases.
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
      const TVSXKeyColumn& c = m_columns[i];
      const std::byte* column1 = key1 + c.KeyOffset;
      const std::byte* column2 = key2 + c.KeyOffset;
      const bool null1 = IsNullFlag(column1);
      const bool null2 = IsNullFlag(column2);
      int result = null1 || null2 ? (null1 == null2 ? 0 : (null1 ? -1 : 1))
                                  : CompareFixedValues(static_cast<TValueOrder>(m_valueOrders[i]), column1 + 1,
                                                       column2 + 1);
      if (result != 0) return c.Descending ? -result : result;
    }
    return CompareRefs(ref1, ref2, RefSize());
  }
  bool undecided = false;
  int result = CompareKeyColumns(key1, key2, /*leafMode=*/true, /*settle=*/true, undecided);
  if (undecided) {
    if (full1 == nullptr || full2 == nullptr) throw EVSXException(20170, "Cannot retrieve record for index");
    result = CompareFullKeys(full1, full2);
  }
  return result != 0 ? result : CompareRefs(ref1, ref2, RefSize());
}

namespace {

// Words of base letters an entry's sort words hold: nine letters, enough to
// tell most texts apart before the full comparison is needed.
constexpr std::size_t kSortWords = 3;

}  // namespace

std::size_t TVSXRecordKeyRef::SortWordCount() const {
  if (m_columns.empty() || m_columnCount < static_cast<std::int32_t>(m_columns.size())) return 0;
  if (m_compareLengths[0] >= 0) return 0;
  const TVSXKeyColumn& c = m_columns[0];
  const bool narrow = c.DataType == btChar || c.DataType == btString || c.DataType == btBytes;
  const bool wide = c.DataType == btWideChar || c.DataType == btWideString;
  // A wide prefix that fills its bytes may stand for more letters than it
  // shows (combining marks add none): what follows it may decide.
  if (!narrow && !(wide && !c.IsPrefix())) return 0;
  if (TextCapacity(c.DataType, c.KeyValueSize()) < 1) return 0;
  return kSortWords;
}

void TVSXRecordKeyRef::MakeSortWords(const std::byte* key, std::byte* words) const {
  const TVSXKeyColumn& c = m_columns[0];
  const std::byte* column = key + c.KeyOffset;
  std::uint64_t packed[kSortWords] = {};
  // NULL sorts before every text: all zero, as the empty text, which it
  // then ties with (the order decides).
  if (!IsNullFlag(column)) {
    const std::int32_t capacity = TextCapacity(c.DataType, c.KeyValueSize());
    // A narrow prefix that fills its bytes has at least one letter per byte:
    // no more letters than that are taken, so it never seems to end early.
    const std::size_t letters = static_cast<std::size_t>(capacity);
    if (IsWideStringBaseType(c.DataType)) {
      platform::BaseLetterKeyW(WideTextOf(column + 1, capacity * 2), packed, kSortWords, letters);
    } else {
      platform::BaseLetterKeyA(AnsiTextOf(column + 1, capacity), packed, kSortWords, letters);
    }
  }
  if (c.Descending)
    for (std::uint64_t& w : packed) w = ~w;
  std::memcpy(words, packed, sizeof packed);
}

int TVSXRecordKeyRef::CompareFullKeys(const std::byte* key1, const std::byte* key2) {
  const std::int32_t count = std::min(m_columnCount, GetKeyColumnCount());
  for (std::int32_t i = 0; i < count; ++i) {
    const TVSXKeyColumn& c = m_columns[static_cast<std::size_t>(i)];
    const std::byte* column1 = key1 + c.FullOffset;
    const std::byte* column2 = key2 + c.FullOffset;
    int result = CompareColumn(i, column1 + 1, IsNullFlag(column1), column2 + 1, IsNullFlag(column2),
                               c.FullColumnSize - 1);
    if (c.Descending) result = -result;
    if (result != 0) return result;
  }
  return 0;
}

}  // namespace vsx
