/*
 * Recognises files of the old format and loads them by running the section readers one after
 * another on a single stream. Each reader starts where the previous one stopped, so the order of
 * calls is the file layout.
 */
#include "data/oldformat/legacy_file.h"

#include "data/items/appointment_list.h"
#include "data/items/note_list.h"
#include "data/oldformat/legacy_file_stream.h"
#include "data/oldformat/legacy_readers.h"

namespace zelvane {

double LegacyFileVersion = 0;
bool LegacyFileBefore2 = false;

bool IsLegacyDataFile(TMyFileStream& stream) {
  const std::int64_t start = stream.Position();
  bool legacy = false;
  try {
    legacy = StreamReadSectionHeader(stream).Name == kLegacyProductName;
  } catch (const ELegacyFormatError&) {
    // Shorter than a header: not such a file.
  }
  // Returns to the position held on entry, also after a failed header read, so a load can follow
  // directly.
  stream.SetPosition(start);
  return legacy;
}

void LoadLegacyDataFile(TMyFileStream& stream, TAppointmentList& items, TNoteList& notes, TLegacyNames* names) {
  items.LoadFromStream(stream, names);
  notes.LoadFromStream(stream);
}

void LoadLegacyBackup(TMyFileStream& stream, TAppointmentList& items, TNoteList& notes, TLegacyNames* names) {
  if (!SectionFits(StreamReadSectionHeader(stream), kLegacyBackupName, kLegacyBackupVersion))
    RaiseLegacyFormatInvalid();
  // The value is dropped, but reading it moves the stream on to the tasks header.
  StreamReadInteger(stream);
  items.LoadFromStream(stream, names);
  StreamReadInteger(stream);
  notes.LoadFromStream(stream);
}

}  // namespace zelvane
