// The dataset's BLOB streams: the stream it hands out (blob_stream.h) opens
// and closes the cursor's engine stream through these.
#include "engine/sql/components/dataset.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/table/local_blob_stream.h"
#include "platform/data_access/field.h"

namespace vsx {
namespace {

std::uint8_t EngineModeOf(platform::TBlobStreamMode mode) {
  switch (mode) {
    case platform::bmRead:
      return TVSXLocalBLOBStream::kModeRead;
    case platform::bmWrite:
      return TVSXLocalBLOBStream::kModeWrite;
    default:
      return TVSXLocalBLOBStream::kModeReadWrite;
  }
}

// The cursor's current buffer for the duration of one call.
class TCurrentRecordScope {
 public:
  TCurrentRecordScope(TVSXCursor& cursor, std::byte* record) : m_cursor(cursor), m_saved(cursor.CurrentRecord) {
    cursor.CurrentRecord = record;
  }
  ~TCurrentRecordScope() { m_cursor.CurrentRecord = m_saved; }
  TCurrentRecordScope(const TCurrentRecordScope&) = delete;
  TCurrentRecordScope& operator=(const TCurrentRecordScope&) = delete;

 private:
  TVSXCursor& m_cursor;
  std::byte* m_saved;
};

}  // namespace

TVSXStream* TVSXDataSet::OpenCursorBLOB(platform::TField& field, platform::TBlobStreamMode mode) {
  TVSXCursor& cursor = RequireCursor(10108);
  const bool inserting = State() == platform::dsInsert;
  const bool editing = State() == platform::dsEdit;
  if (mode != platform::bmRead && !inserting && !editing)
    throw EVSXException(10111, "Dataset not in edit or insert mode");
  std::byte* record = GetActiveRecBuf();
  TCurrentRecordScope scope(cursor, record);
  const std::uint8_t engineMode = EngineModeOf(mode);
  if (record == nullptr) return cursor.OpenBLOB(true, false, field.FieldNo() - 1, engineMode, false);
  std::byte* saved = cursor.SavePosition();
  try {
    InternalGotoBookmark(PositionArea(record));
    TVSXStream* stream =
        cursor.OpenBLOB(inserting, editing, field.FieldNo() - 1, engineMode, State() == platform::dsBrowse);
    cursor.RestorePosition(saved);
    TVSXCursor::FreePosition(saved);
    return stream;
  } catch (...) {
    cursor.RestorePosition(saved);
    TVSXCursor::FreePosition(saved);
    throw;
  }
}

void TVSXDataSet::CloseBlob(platform::TField* field) {
  TVSXCursor& cursor = RequireCursor(10108);
  std::byte* record = GetActiveRecBuf();
  // The cursor stores a written value into the record it is given.
  TCurrentRecordScope scope(cursor, record != nullptr ? record : cursor.CurrentRecord);
  cursor.CloseBLOB(field->FieldNo() - 1);
}

std::unique_ptr<platform::TStream> TVSXDataSet::CreateBlobStream(platform::TField* field,
                                                                 platform::TBlobStreamMode mode) {
  if (mode != platform::bmRead && ReadOnly) throw EVSXException(10107, "Dataset is in read only mode");
  auto stream = std::make_unique<TVSXBLOBStream>(*field, mode);
  // No engine stream: the browsed row is gone or changed; read it again once.
  // Only while browsing: a refresh would post a record being edited.
  if (!stream->HasEngineStream() && !m_creatingBlobStream && State() == platform::dsBrowse) {
    m_creatingBlobStream = true;
    try {
      Refresh();
    } catch (...) {
      m_creatingBlobStream = false;
      throw;
    }
    m_creatingBlobStream = false;
  }
  return stream;
}

}  // namespace vsx
