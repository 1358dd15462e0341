// The autoincrement counters of a field manager: drawing values, taking
// given ones, the sessions' last values and the counters' stored form.
#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "engine/storage/base/byte_codec.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/table/base_session.h"
#include "engine/storage/table/field_manager.h"
#include "engine/storage/table/record_forms.h"

namespace vsx {
namespace {

// The limits are 64-bit even for unsigned types, so a drawn value compares with them directly.
// Signed tells ReadIntegerField whether to extend the sign.
struct TVSXIntegerRange {
  std::int64_t Min;
  std::int64_t Max;
  bool Signed;
};

// The values an integer base type holds; none for other types.
std::optional<TVSXIntegerRange> RangeOf(std::uint8_t baseType) noexcept {
  switch (baseType) {
    case btShortint:
      return TVSXIntegerRange{std::numeric_limits<std::int8_t>::min(), std::numeric_limits<std::int8_t>::max(), true};
    case btSmallint:
      return TVSXIntegerRange{std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max(), true};
    case btInteger:
      return TVSXIntegerRange{std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(), true};
    case btLargeint:
      return TVSXIntegerRange{std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(), true};
    case btByte:
      return TVSXIntegerRange{0, std::numeric_limits<std::uint8_t>::max(), false};
    case btWord:
      return TVSXIntegerRange{0, std::numeric_limits<std::uint16_t>::max(), false};
    case btCardinal:
      return TVSXIntegerRange{0, std::numeric_limits<std::uint32_t>::max(), false};
    default:
      // Without a range DrawAutoincValue skips the width check and ReadIntegerField leaves the
      // bits unextended.
      return std::nullopt;
  }
}

// A field's value as a 64-bit integer: its width's bytes, little-endian,
// sign-extended for the signed types.
std::int64_t ReadIntegerField(const TVSXFieldDef& field, const std::byte* record) {
  // At most eight bytes are taken, since a wider field would shift past the 64-bit value.
  const std::int32_t size = std::min(field.MemoryDataSize(), 8);
  const std::byte* at = record + field.MemoryOffset();
  std::uint64_t value = 0;
  for (std::int32_t i = 0; i < size; ++i) value |= std::uint64_t{std::to_integer<std::uint8_t>(at[i])} << (8 * i);
  const std::optional<TVSXIntegerRange> range = RangeOf(field.BaseType());
  // Sizes 0 and 8 are left out because their shifts would be by -1 or by 64 bits, both undefined.
  // A one-byte btShortint holding FF reads as 255, has bit 7 set and becomes -1; the same byte in
  // a btByte field stays 255.
  if (range && range->Signed && size > 0 && size < 8 && (value >> (8 * size - 1)) != 0)
    value |= ~std::uint64_t{0} << (8 * size);
  return static_cast<std::int64_t>(value);
}

// Stores the low bytes first, cut to the field's width: 300 in a two-byte field becomes 2C 01. The
// null bit is not touched, so the caller clears it.
void WriteLowBytes(const TVSXFieldDef& field, std::byte* record, std::int64_t value) {
  const auto bits = static_cast<std::uint64_t>(value);
  std::byte* at = record + field.MemoryOffset();
  for (std::int32_t i = 0; i < field.MemoryDataSize() && i < 8; ++i) at[i] = static_cast<std::byte>(bits >> (8 * i));
}

}  // namespace

void TVSXBaseFieldManager::ResetAutoincValues() {
  // Fields without autoincrement get a slot too, so that a field number is directly the index of
  // its counter.
  m_autoincValues.assign(static_cast<std::size_t>(m_fieldDefs.GetCount()), 0);
  for (std::int32_t i = 0; i < m_fieldDefs.GetCount(); ++i) {
    const TVSXFieldDef& field = m_fieldDefs.GetFieldDef(i);
    if (IsAutoincAdvancedType(field.AdvancedType()))
      m_autoincValues[static_cast<std::size_t>(i)] = field.AutoincInitialValue();
  }
}

const TVSXFieldDef& TVSXBaseFieldManager::CheckedField(std::int32_t fieldNo, bool needsCounter) const {
  if (fieldNo < 0 || fieldNo >= m_fieldDefs.GetCount())
    throw EVSXException::CreateFmt(30402, "Field #%d not found", {fieldNo});
  // The counter array can be shorter than the field list, because LoadAutoincValues sizes it by
  // the stored count. This check keeps the index inside the array.
  if (needsCounter && static_cast<std::size_t>(fieldNo) >= m_autoincValues.size())
    throw EVSXException::CreateFmt(30403, "Field #%d not found", {fieldNo});
  return m_fieldDefs.GetFieldDef(fieldNo);
}

// Being const, it lets ApplyAutoincValues try a value before committing to it; NextAutoincValue is
// the variant that stores the result.
std::int64_t TVSXBaseFieldManager::DrawAutoincValue(std::int32_t fieldNo) const {
  const TVSXFieldDef& field = CheckedField(fieldNo, true);
  const std::int64_t counter = m_autoincValues[static_cast<std::size_t>(fieldNo)];
  const std::int64_t step = field.AutoincIncrement() != 0 ? field.AutoincIncrement() : 1;
  std::int64_t next = 0;
  // The builtin reports signed overflow instead of causing undefined behaviour, and the later
  // tests are skipped then because next has wrapped. For a btByte field at 255 with step 1, next
  // is 256, which is above the range maximum and so counts as beyond.
  bool beyond = __builtin_add_overflow(counter, step, &next);
  if (!beyond && field.AutoincMaxValue() != 0) beyond = next > field.AutoincMaxValue();
  // A value the field cannot hold would be stored cut to its width, as a
  // duplicate or a negative number.
  if (const std::optional<TVSXIntegerRange> range = RangeOf(field.BaseType()); !beyond && range)
    beyond = next < range->Min || next > range->Max;
  if (!beyond) return next;
  if (!field.AutoincCycled())
    throw EVSXException::CreateFmt(20160, "Autoinc max value exceeded for field '%s'", {field.Name()});
  // The minimum itself is the value handed out, not the minimum plus the step.
  return field.AutoincMinValue();
}

std::int64_t TVSXBaseFieldManager::NextAutoincValue(std::int32_t fieldNo) {
  // The draw raises before the assignment, so a refused value leaves the counter unchanged.
  const std::int64_t value = DrawAutoincValue(fieldNo);
  m_autoincValues[static_cast<std::size_t>(fieldNo)] = value;
  return value;
}

void TVSXBaseFieldManager::RememberInSession(TVSXBaseSession& session, const TVSXFieldDef& field,
                                             std::int64_t value) {
  // The field's object id is the key under which GetLastAutoincValue finds the value again.
  session.AddNamedObject(std::make_unique<TVSXSessionNamedObjectSequenceValue>(field.ObjectID(), value));
}

std::int64_t TVSXBaseFieldManager::NextAutoincValueForSession(TVSXBaseSession& session, std::int32_t fieldNo) {
  const std::int64_t value = NextAutoincValue(fieldNo);
  // The field number needs no second check here, as NextAutoincValue has already raised for a bad
  // one.
  RememberInSession(session, m_fieldDefs.GetFieldDef(fieldNo), value);
  return value;
}

void TVSXBaseFieldManager::UpdateAutoincValue(TVSXBaseSession& session, std::int32_t fieldNo, std::int64_t value) {
  const TVSXFieldDef& field = CheckedField(fieldNo, true);
  std::int64_t& counter = m_autoincValues[static_cast<std::size_t>(fieldNo)];
  // An equal value also returns here, so the session remembers nothing for it. With the counter at
  // 10, a given 10 or 7 is ignored, while 15 is stored and the next draw with step 1 yields 16.
  if (value <= counter) return;
  counter = value;
  RememberInSession(session, field, value);
}

void TVSXBaseFieldManager::KeepAutoincValuesOf(const std::byte* buffer) {
  // The loop stops at the shorter of the field list and the counter array, so a short array is
  // passed over here rather than raising 30403.
  for (std::int32_t i = 0; i < m_fieldDefs.GetCount() && static_cast<std::size_t>(i) < m_autoincValues.size(); ++i) {
    const TVSXFieldDef& field = m_fieldDefs.GetFieldDef(i);
    if (!IsAutoincAdvancedType(field.AdvancedType()) || IsFieldNull(i, buffer)) continue;
    std::int64_t& counter = m_autoincValues[static_cast<std::size_t>(i)];
    counter = std::max(counter, ReadIntegerField(field, buffer));
  }
}

void TVSXBaseFieldManager::ApplyAutoincValues(TVSXBaseSession& session, std::byte* buffer) {
  struct Pending {
    std::int32_t FieldNo;
    std::int64_t Value;
    bool Drawn;
  };
  // Every field is decided before anything changes, so a failing field
  // leaves the counters, the row and the session as they were.
  std::vector<Pending> pending;
  for (std::int32_t i = 0; i < m_fieldDefs.GetCount(); ++i) {
    const TVSXFieldDef& field = m_fieldDefs.GetFieldDef(i);
    if (!IsAutoincAdvancedType(field.AdvancedType())) continue;
    if (IsFieldNull(i, buffer)) {
      // Drawing without storing cannot give one value twice, since each field enters the list once
      // and has its own counter.
      pending.push_back({i, DrawAutoincValue(i), true});
    } else {
      // Called only for its exception: a missing counter must raise in this pass, not from
      // UpdateAutoincValue after other fields have been changed.
      CheckedField(i, true);
      pending.push_back({i, ReadIntegerField(field, buffer), false});
    }
  }
  for (const Pending& p : pending) {
    const TVSXFieldDef& field = m_fieldDefs.GetFieldDef(p.FieldNo);
    // A given value stays in the row as it is; only the counter and the session may move.
    if (!p.Drawn) {
      UpdateAutoincValue(session, p.FieldNo, p.Value);
      continue;
    }
    // The drawn value is stored directly, not through UpdateAutoincValue, which would ignore a
    // cycled value. After a wrap from 255 to a minimum of 1, the counter has to go down.
    m_autoincValues[static_cast<std::size_t>(p.FieldNo)] = p.Value;
    WriteLowBytes(field, buffer, p.Value);
    SetFieldNull(p.FieldNo, buffer, false);
    RememberInSession(session, field, p.Value);
  }
}

std::int64_t TVSXBaseFieldManager::GetLastAutoincValue(TVSXBaseSession& session, std::int32_t fieldNo) {
  // The counter is not required here, so a field without one can still answer from the session or
  // with 0.
  const TVSXFieldDef& field = CheckedField(fieldNo, false);
  // The cast gives null both when nothing is found and when the object under this id is of another
  // kind; both fall through to the cases below.
  if (const auto* last = dynamic_cast<const TVSXSessionNamedObjectSequenceValue*>(
          session.FindNamedObjectByID(field.ObjectID())))
    return last->LastValue();
  if (session.MultiUser && session.GetConnected())
    throw EVSXException::CreateFmt(30012, "No SequenceLastValue in session for sequence '%s'. Call GetNextVal first",
                                   {field.Name()});
  if (!IsAutoincAdvancedType(field.AdvancedType()) || static_cast<std::size_t>(fieldNo) >= m_autoincValues.size())
    return 0;
  return m_autoincValues[static_cast<std::size_t>(fieldNo)];
}

bool TVSXBaseFieldManager::LoadAutoincValues(std::span<const std::byte> buffer, std::size_t& pos) {
  const std::optional<std::int32_t> count = codec::GetI32LE(buffer, pos);
  // A successful read also shows that pos lies at least four bytes before the end, so the
  // subtraction below cannot wrap.
  if (!count || *count < 0) return false;
  const std::size_t bytes = 4 + 8 * static_cast<std::size_t>(*count);
  // Checked before the array is allocated, so a damaged count cannot ask for more values than the
  // buffer holds. A count of 3 needs 4 + 8 * 3 = 28 bytes.
  if (buffer.size() - pos < bytes) return false;
  std::vector<std::int64_t> values(static_cast<std::size_t>(*count));
  for (std::size_t k = 0; k < values.size(); ++k) values[k] = *codec::GetI64LE(buffer, pos + 4 + 8 * k);
  // Counters and pos change only once all values are read, which keeps both intact on a false
  // return.
  m_autoincValues = std::move(values);
  pos += bytes;
  return true;
}

// Writes the count and then the values in field order, the layout LoadAutoincValues expects; a
// change to one must be made in the other.
void TVSXBaseFieldManager::SaveAutoincValues(std::vector<std::byte>& buffer) const {
  codec::PutI32LE(buffer, static_cast<std::int32_t>(m_autoincValues.size()));
  for (std::int64_t value : m_autoincValues) codec::PutI64LE(buffer, value);
}

}  // namespace vsx
