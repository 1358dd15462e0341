// engine/storage/table/field_manager.h
// TVSXBaseFieldManager: a table's field list, its default values and its
// autoincrement counters, owned by the table data; the same for every table
// kind.
//
//  * FieldDefs: the table's fields, owned, laid out by CalcOffsets.
//  * AutoincValues: one signed 64-bit counter per field in field order; the
//    counter of an AUTOINC field (advanced types 12-19), 0 for the others.
//    ResetAutoincValues sizes the array to the fields and sets each AUTOINC
//    counter to its field's initial value, so the first value drawn is the
//    initial value plus the increment. Each session remembers the last value
//    it drew or wrote for a field (a TVSXSessionNamedObjectSequenceValue
//    under the field's object id, session_named_object.h).
//  * HasBLOBFields: at the first field of a BLOB base type, true when its
//    BLOB block size is not 0, else 10421 "BLOB block size should be > 0 for
//    field %s"; false when there is none.
//
// Autoincrement
//  NextAutoincValue(F)      F not below the field count: 30402 "Field #%d not
//      found", not below the counter count: 30403 (same text). The counter
//      grows by the increment (1 when the increment is 0). A value beyond the
//      field's maximum (MAXVALUE when not 0) or beyond what the field's
//      integer type holds: with CYCLED the counter becomes the minimum
//      (MINVALUE), without it 20160 "Autoinc max value exceeded for field
//      '%s'" is raised and the counter keeps its value.
//  ApplyAutoincValues(S, B) for every AUTOINC field of the memory-form row
//      B: a NULL field takes the next value (its low bytes, the field's
//      width) and S remembers it; a given value (read as the field's integer
//      type, signed or unsigned) moves the counter on when it is greater
//      (UpdateAutoincValue). All or nothing: when one field fails, no counter
//      moves, B and S stay as they were.
//  NextAutoincValueForSession(S, F)  NextAutoincValue, remembered by S.
//  UpdateAutoincValue(S, F, V)  V greater than the counter: the counter
//      becomes V and S remembers it; otherwise nothing changes.
//  KeepAutoincValuesOf(B)  every counter below the value of its non-NULL
//      field in the memory-form row B becomes that value (nothing is
//      remembered): a table that read its counters again from the file
//      between drawing a row's value and storing them (a multi-user
//      read while the row is inserted) never stores a counter below a row
//      it holds, which would hand the same value out again.
//  GetLastAutoincValue(S, F)  S's last value of the field; without one, in
//      a multi-user connection 30012 "No SequenceLastValue in session for
//      sequence '%s'. Call GetNextVal first" (the field's name), else the
//      table's counter (0 for a field that is not AUTOINC). F out of range:
//      30402.
//  Load/SaveAutoincValues: the counters as a signed 32-bit count N and N
//      signed 64-bit values, little-endian (the start of a disk table's
//      MostUpdated block). Loading reads from a bounded buffer at pos,
//      which advances, and sets the counter count to N; false (nothing
//      changed) when the bytes do not hold the form.
//
// Defaults: ApplyDefaults writes, into every non-BLOB field of a memory-form
// row whose default is not NULL, the default's value converted to the
// field's type (record_field_value.h), clearing the null bit: a default that
// is an expression (a per-row value such as NOW, made through the
// expression seam, sql_seam.h) is evaluated for the row; without an
// installed expression factory a default is always a constant. Conversion
// errors pass on.
//
// Stream form: the field list's (field_defs.h); loading lays the fields out
// and resets the counters.
// Threads: under the table's database lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/storage/table/field_defs.h"

namespace platform {
class TStream;
}

namespace vsx {

class TVSXBaseSession;
class TVSXTableData;

class TVSXBaseFieldManager {
 public:
  explicit TVSXBaseFieldManager(TVSXTableData& tableData) noexcept : m_tableData(tableData) {}
  virtual ~TVSXBaseFieldManager() = default;
  TVSXBaseFieldManager(const TVSXBaseFieldManager&) = delete;
  TVSXBaseFieldManager& operator=(const TVSXBaseFieldManager&) = delete;

  virtual std::int64_t NextAutoincValue(std::int32_t fieldNo);
  virtual void ApplyDefaults(std::byte* buffer);
  virtual void ApplyAutoincValues(TVSXBaseSession& session, std::byte* buffer);
  virtual std::int64_t NextAutoincValueForSession(TVSXBaseSession& session, std::int32_t fieldNo);
  virtual std::int64_t GetLastAutoincValue(TVSXBaseSession& session, std::int32_t fieldNo);

  void UpdateAutoincValue(TVSXBaseSession& session, std::int32_t fieldNo, std::int64_t value);
  void KeepAutoincValuesOf(const std::byte* buffer);
  void ResetAutoincValues();
  bool LoadAutoincValues(std::span<const std::byte> buffer, std::size_t& pos);
  void SaveAutoincValues(std::vector<std::byte>& buffer) const;
  void LoadFromStream(platform::TStream& stream);
  void SaveToStream(platform::TStream& stream) const { m_fieldDefs.SaveToStream(stream); }

  TVSXFieldDefs& FieldDefs() noexcept { return m_fieldDefs; }
  const TVSXFieldDefs& FieldDefs() const noexcept { return m_fieldDefs; }
  TVSXTableData& TableData() const noexcept { return m_tableData; }

  void CalcOffsets() { m_fieldDefs.CalcOffsets(); }
  std::vector<std::int64_t>& AutoincValues() noexcept { return m_autoincValues; }
  bool HasBLOBFields() const;

 private:
  // The field, after the range checks of NextAutoincValue.
  const TVSXFieldDef& CheckedField(std::int32_t fieldNo, bool needsCounter) const;
  // The next counter value of the field, without storing it.
  std::int64_t DrawAutoincValue(std::int32_t fieldNo) const;
  static void RememberInSession(TVSXBaseSession& session, const TVSXFieldDef& field, std::int64_t value);

  TVSXTableData& m_tableData;
  TVSXFieldDefs m_fieldDefs;
  std::vector<std::int64_t> m_autoincValues;
};

}  // namespace vsx
