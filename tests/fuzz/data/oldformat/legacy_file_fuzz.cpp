// Old data files and backups come from disks and mail: any bytes, with any
// key, are read as a data file and as a backup without a crash, a read
// outside the bytes or an allocation the bytes cannot justify; what does not
// fit is refused with the format error only.
#include <QByteArray>
#include <cstddef>
#include <cstdint>

#include "data/items/appointment_list.h"
#include "data/items/note_list.h"
#include "data/oldformat/legacy_file.h"
#include "data/oldformat/legacy_file_stream.h"

namespace {

void ReadAs(const QByteArray& bytes, const QByteArray& key, bool backup) {
  try {
    auto stream = zelvane::TMyFileStream::FromBytes(bytes);
    stream->Key = key;
    zelvane::TAppointmentList items;
    zelvane::TNoteList notes;
    zelvane::TLegacyNames names;
    if (backup) zelvane::LoadLegacyBackup(*stream, items, notes, &names);
    else zelvane::LoadLegacyDataFile(*stream, items, notes, &names);
    // What loaded is a sound item list: parents and links answer.
    for (zelvane::TAppointment* item : items) {
      item->GetParentPath();
      item->GetLinked();
    }
  } catch (const zelvane::ELegacyFormatError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  // Files with a trailer are read with the seeds' key, so their payload is
  // reached too.
  const QByteArray key = size > 0 && data[size - 1] == 0x66 ? QByteArray("key") : QByteArray();
  ReadAs(bytes, key, false);
  ReadAs(bytes, key, true);
  return 0;
}
