// engine/sql/components/blob_stream.h
// TVSXBLOBStream: the stream a dataset hands out for one BLOB field of the
// record of its current state (TDataSet::CreateBlobStream). It wraps the
// engine BLOB stream the dataset's cursor opens (local_blob_stream.h) and
// tells the dataset when the value changed.
//
// TVSXBLOBStreamDataSet is all the stream needs of its dataset; the engine's
// dataset implements it beside platform::TDataSet:
//  * IsReadOnly: the dataset refuses changes.
//  * OpenCursorBLOB(field, mode): the cursor's stream for the field in the
//    record of the current state, or nullptr when there is none. The cursor
//    owns the stream; it stays valid until CloseBlob(field).
//  * CloseBlob(field): the dataset closes the cursor's stream (the cursor
//    stores a written value into the record buffer). The one override of
//    TDataSet's protected CloseBlob serves both bases.
//
// Life of a stream
//  * Construction (field, mode): a mode other than bmRead on a read-only
//    dataset raises EVSXException 10106 "Dataset is in read only mode".
//    The dataset's field of the same FieldName is opened. With an engine
//    stream: its copy block size is taken, the engine stream gets this
//    stream as its Owner (the back reference), and in mode bmWrite the
//    value is cut to nothing at position 0, so it starts empty whatever the
//    field held (and counts as changed: bmWrite replaces the value).
//  * Read, Write, Seek, SetSize and GetSize pass to the engine stream and
//    answer 0 without one. A Write that moved at least one byte marks the
//    engine stream modified; SetSize does when the engine stream then has
//    the size asked for (so SetSize(0) on an empty BLOB does, writing 0
//    bytes does not). Truncate is SetSize(Position()).
//  * ReleaseOwner() (the cursor closes or frees the engine stream itself,
//    e.g. when the record is cancelled or the cursor closes): this stream
//    takes the engine stream's modified flag and lets go of it without
//    calling back into the cursor; afterwards it reads and writes nothing.
//    The cursor never deletes this stream: its owner does.
//  * Close(): takes the engine stream's modified flag into this stream's
//    Modified, removes the back reference and lets the dataset close the
//    BLOB (CloseBlob); then, when modified, marks a TBlobField Modified and
//    sends the dataset a deFieldChange data event for the field (an
//    exception there goes to the application's exception handler). Close
//    reports the dataset's failures; afterwards the stream reads and writes
//    nothing. The destructor closes a stream still open and hands what it
//    raises to the application's exception handler.
// Ownership: the caller of CreateBlobStream owns the stream; the field, its
//  dataset and the engine stream (the cursor's) are borrowed and must outlive
//  it, or the cursor must Close() it before it frees the engine stream: the
//  Owner back reference names this stream for that. A cursor never deletes
//  the stream.
// Threads: as its dataset.
#pragma once

#include <cstdint>

#include "engine/storage/base/stream.h"
#include "engine/storage/table/sql_seam.h"
#include "platform/data_access/data_set_types.h"

namespace platform {
class TField;
}

namespace vsx {

class TVSXBLOBStreamDataSet {
 public:
  virtual bool IsReadOnly() const = 0;
  virtual TVSXStream* OpenCursorBLOB(platform::TField& field, platform::TBlobStreamMode mode) = 0;
  virtual void CloseBlob(platform::TField* field) = 0;

 protected:
  ~TVSXBLOBStreamDataSet() = default;
};

class TVSXBLOBStream : public TVSXStream, public TVSXBlobStreamOwner {
 public:
  TVSXBLOBStream(platform::TField& field, platform::TBlobStreamMode mode);
  ~TVSXBLOBStream() override;

  std::int32_t Read(void* buffer, std::int32_t count) override;
  std::int32_t Write(const void* buffer, std::int32_t count) override;
  std::int64_t Seek(std::int64_t offset, int origin) override;
  void SetSize(std::int64_t newSize) override;
  std::int64_t GetSize() override;
  void Truncate() { SetSize(Position()); }

  void Close();
  void ReleaseOwner() override;
  bool HasEngineStream() const noexcept { return m_engineStream != nullptr; }
  platform::TField& Field() const noexcept { return *m_field; }

 private:
  void SetBackReference(TVSXBlobStreamOwner* owner) const noexcept;

  platform::TField* m_field;
  TVSXBLOBStreamDataSet* m_dataSet;
  TVSXStream* m_engineStream = nullptr;  // the cursor's
};

}  // namespace vsx
