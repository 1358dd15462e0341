// The local cursor's BLOB streams, whole BLOB values for expressions, and
// copying a field into another cursor's row.
#include <algorithm>
#include <cstring>
#include <exception>

#include "engine/sql/values/variant.h"
#include "engine/storage/base/compressed_blob_stream.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/memory_stream.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/base/stream_exact.h"
#include "engine/storage/disk/disk_table_access.h"
#include "engine/storage/table/local_blob_stream.h"
#include "engine/storage/table/local_cursor.h"
#include "engine/storage/table/local_cursor_p.h"
#include "engine/storage/table/navigation_info.h"
#include "engine/storage/disk/row_read_ahead.h"
#include "engine/storage/table/table_data.h"

namespace vsx {
namespace {

// Opens, closes and reads the BLOB fields of a local cursor, and copies single fields between
// cursors. OpenBLOB settles the locking and leaves the rest to OpenBLOBDirectly, which puts the
// new stream into BLOBStreams; that list owns it and callers get a bare pointer. Closing takes the
// stream out of the list and stores what was written through the table data. Callers mostly pass
// the cursor's own field numbers, while the list and the table data work with table field numbers,
// so TableFieldNoOf comes first. ReadBLOBValue and the BLOB copy go past the list and pair
// ReadBLOB with FreeBLOB themselves.
constexpr int kErrNoTable = 10260;
constexpr int kErrOpenFieldNo = 10110;
constexpr int kErrOpenNoList = 10113;
constexpr int kErrOpenNoEntry = 10114;
constexpr int kErrAlreadyOpen = 10115;
constexpr int kErrCloseFieldNo = 10118;
constexpr int kErrCloseNoList = 10119;
constexpr int kErrCloseNoEntry = 10120;
constexpr int kErrCopySource = 10501;
constexpr int kErrCopyDest = 10502;
constexpr int kErrReadNoTable = 30514;
constexpr int kErrReadFieldNo = 20356;
constexpr int kErrReadValue = 20357;

// The message gives the count, not the highest number: with FieldCount = 5 the last valid FieldNo
// is 4.
[[noreturn]] void RaiseFieldNo(int code, std::int32_t fieldNo, std::int32_t count) {
  throw EVSXException::CreateFmt(code, "Invalid field number - FieldNo = %d, FieldCount = %d", {fieldNo, count});
}

// The cast is unchecked, so BLOBStreams may hold nothing but TVSXLocalBLOBStream objects and no
// null entries.
TVSXLocalBLOBStream& AsLocal(const std::unique_ptr<TVSXStream>& stream) {
  return static_cast<TVSXLocalBLOBStream&>(*stream);
}

}  // namespace

// Turns a cursor field number into the table's: if entry 1 of two FieldDefs has FieldNo() 5, then
// 1 gives 5 and 2 raises. The caller passes both error codes so that opening, closing and copying
// each report their own.
std::int32_t TVSXLocalCursor::TableFieldNoOf(std::int32_t fieldNo, int rangeCode, int listCode) const {
  if (!FieldDefs) RaiseNilPointer(listCode);
  if (fieldNo < 0 || fieldNo >= FieldDefs->GetCount()) RaiseFieldNo(rangeCode, fieldNo, FieldDefs->GetCount());
  return FieldDefs->GetFieldDef(fieldNo).FieldNo();
}

// Returns null, without raising, when the table's read lock is not granted, when a browsed row can
// no longer be read, or when the table data gives no stream. The pointer belongs to BLOBStreams
// and must not be deleted by the caller.
TVSXStream* TVSXLocalCursor::OpenBLOB(bool isInsert, bool isEdit, std::int32_t fieldNo, std::uint8_t mode,
                                      bool isBrowse) {
  if (!m_tableData) RaiseNilPointer(kErrNoTable);
  TDatabaseHold hold(m_tableData->DatabaseData());
  if (!MultiUserDisk()) return OpenBLOBDirectly(isInsert, fieldNo, mode);
  // A browsed row may be gone or changed since it was read: the stream
  // must show the stored value.
  const bool browsing = !isInsert && !isEdit && isBrowse && BLOBStreams && BLOBStreams->empty();
  if (browsing && mode == TVSXLocalBLOBStream::kModeRead) {
    // The row and the value read ahead and still current stand for reading
    // both again under the lock.
    if (TVSXRowReadAhead* readAhead = ReadAhead()) {
      // Translated before any table lock is asked for, so a bad field number raises with nothing
      // to give back.
      const std::int32_t tableFieldNo = TableFieldNoOf(fieldNo, kErrOpenFieldNo, kErrOpenNoList);
      if (readAhead->ServeBlob(*this, *m_disk, tableFieldNo)) return OpenBLOBDirectly(isInsert, fieldNo, mode);
      readAhead->NoteBlobWanted(tableFieldNo);
    }
  }
  if (!m_disk->LockTable(SessionID(), kTableLockRead, LockWaits.BlobTableAttempts, LockWaits.BlobTableDelay, true))
    return nullptr;
  // Stays null if the browsed row is not read again; the lock is still returned below.
  TVSXStream* stream = nullptr;
  try {
    // The row is read again only when browsing with no stream open; an insert, an edit or a second
    // stream uses the buffer as it is.
    if (!browsing || ReadRowAgain() == grrRecordRead) stream = OpenBLOBDirectly(isInsert, fieldNo, mode);
  } catch (...) {
    try {
      m_disk->UnlockTable(SessionID(), kTableLockRead, false);
    } catch (...) {
      // The opening's failure is the one to report.
    }
    throw;
  }
  // The lock covers the opening only, not the life of the stream.
  m_disk->UnlockTable(SessionID(), kTableLockRead, false);
  return stream;
}

// Expects the caller to have checked m_tableData and to hold the database lock.
TVSXStream* TVSXLocalCursor::OpenBLOBDirectly(bool isInsert, std::int32_t fieldNo, std::uint8_t mode) {
  const std::int32_t tableFieldNo = TableFieldNoOf(fieldNo, kErrOpenFieldNo, kErrOpenNoList);
  if (!BLOBStreams) RaiseNilPointer(kErrOpenNoList);
  // A table field has at most one writable stream. Read streams are not checked, so they may be
  // open beside a writer or beside each other.
  if (mode != TVSXLocalBLOBStream::kModeRead) {
    for (const std::unique_ptr<TVSXStream>& open : *BLOBStreams) {
      const TVSXLocalBLOBStream& stream = AsLocal(open);
      if (stream.FieldNo() != tableFieldNo || !stream.Writable()) continue;
      // The field definition is needed only for the name in the message, so its range is checked
      // here and not earlier.
      if (!TableFieldDefs || tableFieldNo < 0 || tableFieldNo >= TableFieldDefs->GetCount())
        RaiseNilPointer(kErrOpenNoEntry);
      throw EVSXException::CreateFmt(kErrAlreadyOpen, "BLOB field already opened. FieldNo = %d, FieldName = %s",
                                     {tableFieldNo, TableFieldDefs->GetFieldDef(tableFieldNo).Name()});
    }
  }
  std::unique_ptr<TVSXStream> stream = m_tableData->OpenBLOB(*this, isInsert, tableFieldNo, mode);
  if (!stream) return nullptr;
  // The list moves the owning pointers, not the streams, so pointers handed out earlier stay good
  // as it grows.
  BLOBStreams->push_back(std::move(stream));
  return BLOBStreams->back().get();
}

// Closes every stream on the field, readers and writer alike; with none open it does nothing.
void TVSXLocalCursor::CloseBLOB(std::int32_t fieldNo) {
  if (!m_tableData) RaiseNilPointer(kErrNoTable);
  TDatabaseHold hold(m_tableData->DatabaseData());
  const std::int32_t tableFieldNo = TableFieldNoOf(fieldNo, kErrCloseFieldNo, kErrCloseNoList);
  if (!BLOBStreams) RaiseNilPointer(kErrCloseNoList);
  if (!TableFieldDefs || tableFieldNo < 0 || tableFieldNo >= TableFieldDefs->GetCount())
    RaiseNilPointer(kErrCloseNoEntry);
  CloseBLOBStreamsOf(tableFieldNo);
}

// Searches from the start each round, because releasing an owner can change the list and leave an
// iterator dangling. A failure while storing is kept until all streams of the field are gone, then
// the first one is raised.
void TVSXLocalCursor::CloseBLOBStreamsOf(std::int32_t tableFieldNo) {
  std::exception_ptr failure;
  for (;;) {
    auto it = std::find_if(BLOBStreams->begin(), BLOBStreams->end(), [&](const std::unique_ptr<TVSXStream>& open) {
      return AsLocal(open).FieldNo() == tableFieldNo;
    });
    if (it == BLOBStreams->end()) break;
    // Out of the list first: the owner may come back here while it goes.
    std::unique_ptr<TVSXStream> taken = std::move(*it);
    // The moved-from entry is null and AsLocal would dereference it, so it must leave the list
    // before anything searches it again.
    BLOBStreams->erase(it);
    TVSXLocalBLOBStream& stream = AsLocal(taken);
    try {
      // Buffered data has to be flushed before the stream's content is stored in the row.
      if (stream.Writable()) {
        stream.FlushData();
        m_tableData->StoreBLOBStream(*this, tableFieldNo, stream);
      }
      if (!stream.Modified() && m_disk && CurrentRecord) m_tableData->ReleaseBLOB(CurrentRecord, tableFieldNo);
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
    if (TVSXBlobStreamOwner* owner = stream.Owner()) {
      // Cleared before the call, so the owner is not released a second time through this stream.
      stream.SetOwner(nullptr);
      owner->ReleaseOwner();
    }
  }
  if (failure) std::rethrow_exception(failure);
}

// With onlyWritable the writable streams pick the fields, but CloseBLOBStreamsOf then closes all
// streams of such a field: a reader open beside a writer goes too.
void TVSXLocalCursor::FreeBLOBStreams(bool onlyWritable) {
  if (!BLOBStreams) return;
  std::exception_ptr failure;
  for (;;) {
    auto it = std::find_if(BLOBStreams->begin(), BLOBStreams->end(), [&](const std::unique_ptr<TVSXStream>& open) {
      return !onlyWritable || AsLocal(open).Writable();
    });
    if (it == BLOBStreams->end()) break;
    TVSXLocalBLOBStream& stream = AsLocal(*it);
    // Copied now, since releasing the owner may destroy the stream.
    const std::int32_t tableFieldNo = stream.FieldNo();
    try {
      // The dataset's stream closes this one through CloseBLOB as it goes;
      // one without an owner is closed here.
      if (TVSXBlobStreamOwner* owner = stream.Owner()) {
        stream.SetOwner(nullptr);
        owner->ReleaseOwner();
      }
      // Finds nothing and returns if the owner has already closed the field.
      CloseBLOBStreamsOf(tableFieldNo);
    } catch (...) {
      if (!failure) failure = std::current_exception();
      // Never the same stream twice.
      std::erase_if(*BLOBStreams, [&](const std::unique_ptr<TVSXStream>& open) {
        return AsLocal(open).FieldNo() == tableFieldNo;
      });
    }
  }
  if (failure) std::rethrow_exception(failure);
}

// Takes a table field number and the row buffer to read from, and fills value with the
// uncompressed content. A null field gives an empty string.
void TVSXLocalCursor::ReadBLOBValue(std::int32_t tableFieldNo, std::byte* recordBuffer, std::string& value) {
  if (!m_tableData || !TableFieldDefs) RaiseNilPointer(kErrReadNoTable);
  TDatabaseHold hold(m_tableData->DatabaseData());
  if (tableFieldNo < 0 || tableFieldNo >= TableFieldDefs->GetCount())
    RaiseFieldNo(kErrReadFieldNo, tableFieldNo, TableFieldDefs->GetCount());
  value.clear();
  if (IsFieldNull(tableFieldNo, recordBuffer)) return;
  const TVSXFieldDef& field = TableFieldDefs->GetFieldDef(tableFieldNo);
  EngineBuffer stored;
  TVSXBlobHeader header;
  m_tableData->ReadBLOB(*this, tableFieldNo, stored, header, recordBuffer);
  // Frees the BLOB on every way out, a failed decompression included. It is declared after
  // ReadBLOB, so a read that throws frees nothing, and it swallows errors because a throwing
  // destructor would end the process.
  struct TFree {
    TVSXLocalCursor& Cursor;
    std::int32_t FieldNo;
    EngineBuffer& Data;
    std::byte* Buffer;
    ~TFree() {
      try {
        Cursor.m_tableData->FreeBLOB(Cursor, FieldNo, Data, Buffer);
      } catch (...) {
        // The value is read; a cache entry that stays is harmless.
      }
    }
  } release{*this, tableFieldNo, stored, recordBuffer};
  // An empty BLOB still asks for size 1; a stored length of 300 asks for 300.
  TVSXMemoryStream storage(nullptr, static_cast<std::int32_t>(std::max<std::int64_t>(header.StoredLength, 1)));
  if (header.StoredLength > 0)
    WriteStreamExact(stored.data(), static_cast<std::int32_t>(header.StoredLength), storage, kErrReadValue);
  // Writing left the position at the end, and the decompressing stream reads from here.
  storage.SetPosition(0);
  TVSXBLOBDescriptor descriptor;
  descriptor.blockSize = field.BLOBBlockSize();
  descriptor.blockCount = header.BlockCount;
  descriptor.uncompressedSize = header.LogicalSize;
  descriptor.algorithm = field.BLOBCompressionAlgorithm();
  descriptor.mode = field.BLOBCompressionMode();
  TVSXCompressedBLOBStream data(storage, /*isNew=*/false, descriptor);
  // Sized by the logical length, not the stored one: 300 stored bytes of a 1000-byte value give a
  // string of 1000, which must then be filled exactly.
  value.resize(static_cast<std::size_t>(header.LogicalSize));
  if (!value.empty()) ReadStreamExact(value.data(), static_cast<std::int32_t>(value.size()), data, kErrReadValue);
}

// Tries the cheapest way first: null flag, raw bytes, stored BLOB, then a variant. byTableFieldNo
// applies to the source only; destFieldNo is always a number in the destination's FieldDefs.
void TVSXLocalCursor::CopyFieldValueTo(std::int32_t fieldNo, bool byTableFieldNo, std::int32_t destFieldNo,
                                       TVSXCursor& destCursor) {
  if (!m_tableData || !TableFieldDefs) RaiseNilPointer(kErrNoTable);
  std::int32_t sourceNo = fieldNo;
  if (!byTableFieldNo) {
    sourceNo = TableFieldNoOf(fieldNo, kErrCopySource, kErrCopySource);
  } else if (fieldNo < 0 || fieldNo >= TableFieldDefs->GetCount()) {
    RaiseFieldNo(kErrCopySource, fieldNo, TableFieldDefs->GetCount());
  }
  if (!destCursor.FieldDefs || !destCursor.TableFieldDefs) RaiseNilPointer(kErrCopyDest);
  if (destFieldNo < 0 || destFieldNo >= destCursor.FieldDefs->GetCount())
    RaiseFieldNo(kErrCopyDest, destFieldNo, destCursor.FieldDefs->GetCount());
  const std::int32_t destNo = destCursor.FieldDefs->GetFieldDef(destFieldNo).FieldNo();
  const TVSXFieldDef& source = TableFieldDefs->GetFieldDef(sourceNo);
  const TVSXFieldDef& dest = destCursor.TableFieldDefs->GetFieldDef(destNo);
  std::byte* to = destCursor.CurrentRecord;
  if (!CurrentRecord || !to) RaiseNilPointer(kErrNoTable);

  if (IsFieldNull(sourceNo, CurrentRecord)) {
    SetFieldNull(destNo, to, true);
    return;
  }
  const bool sourceBLOB = IsBLOBBaseType(source.BaseType());
  // Sizes must agree as well as types: text fields of 20 and 50 bytes go by variant, since a raw
  // copy would overrun one of them. BLOBs are kept out because the row does not hold their
  // content.
  if (!sourceBLOB && source.BaseType() == dest.BaseType() && source.MemoryDataSize() == dest.MemoryDataSize()) {
    SetFieldNull(destNo, to, false);
    std::memcpy(to + dest.MemoryOffset(), CurrentRecord + source.MemoryOffset(),
                static_cast<std::size_t>(source.MemoryDataSize()));
    return;
  }
  auto* destLocal = dynamic_cast<TVSXLocalCursor*>(&destCursor);
  if (sourceBLOB && IsBLOBBaseType(dest.BaseType()) && destLocal && destLocal->m_tableData) {
    TDatabaseHold hold(m_tableData->DatabaseData());
    EngineBuffer data;
    TVSXBlobHeader header;
    // The bytes travel as stored, together with their header, and are not decompressed on the way.
    m_tableData->ReadBLOB(*this, sourceNo, data, header, CurrentRecord);
    try {
      TDatabaseHold destHold(destLocal->m_tableData->DatabaseData());
      destLocal->m_tableData->WriteBLOB(destCursor, destNo, data.data(), header, to);
    } catch (...) {
      // FreeBLOB is needed on both ways out; here it runs before the write's failure goes on.
      m_tableData->FreeBLOB(*this, sourceNo, data, CurrentRecord);
      throw;
    }
    m_tableData->FreeBLOB(*this, sourceNo, data, CurrentRecord);
    return;
  }
  // Everything else is converted through a variant; both numbers are table field numbers by now.
  TVSXVariant value;
  GetFieldValue(value, sourceNo, true);
  destCursor.SetFieldValue(value, destNo, true);
}

}  // namespace vsx
