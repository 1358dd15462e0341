// engine/sql/exec/result_table.h
// TVSXResultTable: the rows an operator reads from, at the cursor level: a
// user's table behind a table leaf, or a temporary table of "TEMP" that an
// operator fills with its result. Operators read and append rows through the
// cursor directly (no dataset, no events), so filling a result costs one
// record copy per row.
//
//  * CreateTemporary(Session, Fields, Indexes, MemoryOnly): a new table of
//    TEMP (Session is connected to "TEMP") named MakeUniqueName
//    ("TEMPORARY_TABLE_"), drawn again while the name is taken; its rows stay
//    in memory up to TEMP's memory bound and then move to temporary files,
//    unless MemoryOnly. Created and opened; dropped when the object goes.
//  * ReuseFor(Session, Fields, Indexes, MemoryOnly): a temporary result of
//    an earlier run of a statement serves as a new result of Fields (no
//    indexes) instead of a table made, opened and dropped again: true when
//    it is of that session, storage and exactly those fields, and has no
//    index and no filter, range or index choice that a dataset left on its
//    cursor; its rows and BLOB values are then emptied at once (row numbers
//    start again at 1). False leaves it to be dropped. The shown list
//    it makes (every field as it is) is kept by the next ReuseFor when no
//    projection replaced it meanwhile.
//  * Adopt(Cursor): a user's table through a cursor whose Session and
//    TableName are set; Open opens it (errors pass through). Closed, never
//    dropped, when the object goes.
//  * Reading: First puts the first row (in the active index's order) into
//    the cursor's CurrentRecord, Next the next one; Eof after the last.
//    HasRow: a row is current. Positions save and restore without memory of
//    their own (TVSXResultPosition), and Reread reads the saved row again.
//    KeepPreviousRow: from then on each Next reads into a second buffer, so
//    the row before stays whole; ShowPreviousRow puts it in front (readers,
//    the cursor's CurrentRecord included, see it; the scan does not move)
//    until ShowCurrentRow, First, Next or RestorePosition. A reader that
//    needs the row before (a grouping's last row of a group) then reads no
//    row twice and never moves back.
//  * Appending: StartRow clears the record, values go in by table field
//    number, PostRow appends it (a refusal raises 10302 "Cannot add record
//    to result table: %s"); KeyIsFree asks the unique indexes first.
//    CopyRecordFrom takes a source's current row whole, in one copy of its
//    bytes and one copy of each BLOB value, when SameRecordLayout says the
//    two tables lay their records out alike (the same fields in the same
//    order: storage types, sizes and offsets).
//  * Order: ApplyOrder makes (or finds) an index over the named fields with
//    their directions ("ASC"/"DESC") and case options ("CASE"/"NO_CASE") and
//    makes it the active index; a permanent index with the same columns,
//    directions and case options serves instead of a new one, and so does
//    a temporary one of the same session. On a user's table the temporary
//    index goes with the object, unless another open cursor of the table
//    reads by it (then the last of them to go drops it).
//  * SetProjection: the cursor shows the named fields under their aliases
//    (the statement's select list), and keeps showing them when a dataset
//    lays out its field lists again (KeepProjection). Right after ReuseFor,
//    which shows every field as it is, a projection that would show the
//    same (every field in order, under its own name) leaves the list be.
// Threads: one statement's thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/storage/table/cursor.h"
#include "engine/storage/table/record_forms.h"

namespace vsx {

class TVSXBaseSession;
class TVSXTableData;
class TVSXVariant;

struct TVSXResultPosition {
  TVSXRecordID Position;
  bool Bof = true;
  bool Eof = false;
  bool Valid = false;
};

class TVSXResultTable {
 public:
  static std::unique_ptr<TVSXResultTable> CreateTemporary(TVSXBaseSession& session, TVSXFieldDefs& fields,
                                                          TVSXIndexDefs& indexes, bool memoryOnly);
  static std::unique_ptr<TVSXResultTable> Adopt(std::unique_ptr<TVSXCursor> cursor);
  bool ReuseFor(const TVSXBaseSession& session, const TVSXFieldDefs& fields, const TVSXIndexDefs& indexes,
                bool memoryOnly) noexcept;
  ~TVSXResultTable();
  TVSXResultTable(const TVSXResultTable&) = delete;
  TVSXResultTable& operator=(const TVSXResultTable&) = delete;

  void Open();
  bool IsOpen() const noexcept { return m_cursor->IsOpen; }
  bool IsTemporary() const noexcept { return m_temporary; }
  TVSXCursor& Cursor() const noexcept { return *m_cursor; }
  const std::string& TableName() const noexcept { return m_cursor->TableName; }
  std::int32_t FieldCount() const;
  const TVSXFieldDef& Field(std::int32_t tableFieldNo) const;
  std::int32_t FieldNoOf(std::string_view name) const;

  // Reading.
  void First();
  void Next();
  bool Eof() const noexcept { return m_eof; }
  bool HasRow() const noexcept { return m_hasRow; }
  std::int64_t RecordCount();
  void GetFieldValue(TVSXVariant& value, std::int32_t tableFieldNo) const;
  bool IsFieldNull(std::int32_t tableFieldNo) const;
  TVSXResultPosition SavePosition() const noexcept;
  // Back on a saved row, read again.
  void RestorePosition(const TVSXResultPosition& position);
  void KeepPreviousRow();
  // The current row's record buffer (RowBytes() bytes, its position
  // included), and such a copy of a row at position made current without
  // reading the table (the copy's BLOB references must still hold).
  const std::byte* CurrentRowBytes() const noexcept { return m_cursor->CurrentRecord; }
  std::size_t RowBytes() const noexcept { return static_cast<std::size_t>(m_cursor->RecordBufferSize); }
  void ShowRowCopy(const std::byte* bytes, const TVSXRecordID& position) noexcept;
  // False when no row came before the current one since First.
  bool ShowPreviousRow() noexcept;
  void ShowCurrentRow() noexcept;

  // Appending.
  void StartRow();
  void SetFieldValue(const TVSXVariant& value, std::int32_t tableFieldNo);
  // The current row's field of source copied into field destFieldNo.
  void CopyFieldFrom(TVSXResultTable& source, std::int32_t sourceFieldNo, std::int32_t destFieldNo);
  bool KeyIsFree();
  void PostRow();
  bool SameRecordLayout(const TVSXResultTable& source) const;
  // Only after SameRecordLayout(source) said true.
  void CopyRecordFrom(TVSXResultTable& source);

  // Order and indexes.
  void ApplyOrder(std::span<const std::string> fieldNames, std::span<const std::string> directions,
                  std::span<const std::string> caseOptions);
  bool HasIndexOn(std::span<const std::string> fieldNames, std::span<const std::string> directions,
                  std::span<const std::string> caseOptions);
  bool HasActiveIndex() const noexcept { return !m_cursor->IndexName.empty(); }
  void SetProjection(std::span<const std::string> fieldNames, std::span<const std::string> aliases);
  // The temporary indexes ApplyOrder put on a user's table go now, as they
  // go with the object (a kept plan's leaf, before it closes its table).
  void DropOrderIndexes();

 private:
  TVSXResultTable(std::unique_ptr<TVSXCursor> cursor, bool temporary);
  bool ShowsEveryFieldAsIs(std::span<const std::string> fieldNames, std::span<const std::string> aliases) const;
  bool ShowsEveryTableField() const;
  void AllocateBuffers();
  void ReadNext();
  bool SameFields(const TVSXFieldDefs& fields) const;
  // The table PostRow appends to without the cursor's post; null when the
  // row needs the post's work (counters, a BLOB value waiting in the
  // cursor's stream) or the table is a user's.
  TVSXTableData* DirectAppendTable();

  std::unique_ptr<TVSXCursor> m_cursor;
  bool m_temporary = false;
  std::byte* m_record = nullptr;  // the cursor's CurrentRecord
  bool m_eof = true;
  bool m_hasRow = false;
  // KeepPreviousRow: the row before the current one, when m_previousHasRow.
  std::byte* m_previous = nullptr;
  bool m_previousHasRow = false;
  bool m_showingPrevious = false;
  // ReuseFor has just shown every table field, in order, under its name.
  bool m_showsEveryField = false;
  // The shown list ReuseFor made (every field as it is), while no
  // projection replaced it: the next ReuseFor keeps it.
  const TVSXFieldDefs* m_everyFieldList = nullptr;
  // Indexes ApplyOrder put to use on a user's table.
  std::vector<std::string> m_orderIndexes;
  bool m_appendChecked = false;
  TVSXTableData* m_appendTable = nullptr;
};

}  // namespace vsx
