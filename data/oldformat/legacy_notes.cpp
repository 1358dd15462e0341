// The notes section of an old-format file: note records of a Date-time and
// a String of rich text each.
#include "data/items/note.h"
#include "data/items/note_list.h"
#include "data/oldformat/legacy_file.h"
#include "data/oldformat/legacy_file_stream.h"
#include "data/oldformat/legacy_readers.h"

namespace zelvane {

namespace {

// A Date-time and an empty String.
constexpr std::int64_t kMinNoteRecordBytes = 12;

}  // namespace

void TNote::LoadFromStream(TMyFileStream& stream) {
  DateTime = StreamReadDateTime(stream);
  Content = StreamReadString(stream);
}

void TNoteList::LoadFromStream(TMyFileStream& stream) {
  if (!SectionFits(StreamReadSectionHeader(stream), kLegacyProductName, kLegacyNotesVersion))
    RaiseLegacyFormatInvalid();
  Clear();
  const std::int32_t count = StreamReadCount(stream, kMinNoteRecordBytes);
  for (std::int32_t i = 0; i < count; ++i) {
    auto* note = new TNote(this, QString());
    try {
      note->LoadFromStream(stream);
    } catch (...) {
      delete note;
      throw;
    }
    Add(note);
  }
}

}  // namespace zelvane
