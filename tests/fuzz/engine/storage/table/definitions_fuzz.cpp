// Loads arbitrary bytes as the stored definitions of a table:
//   byte 0  which list (mod 4): field, index, constraint definitions, or a
//           record bitmap
//   rest    its stream form
// A load either succeeds or raises an engine error, never reads past the
// input or allocates by a damaged count. What loads is laid out (fields),
// saved, loaded again and saved again: both saves must be equal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/memory_stream.h"
#include "engine/storage/btree/bits_array.h"
#include "engine/storage/table/constraint_defs.h"
#include "engine/storage/table/field_defs.h"
#include "engine/storage/table/index_defs.h"

namespace {

using Bytes = std::vector<std::byte>;

template <class T>
Bytes Save(const T& object) {
  vsx::TVSXMemoryStream stream;
  object.SaveToStream(stream);
  return Bytes(stream.Memory(), stream.Memory() + stream.Size());
}

template <class T>
void Load(T& object, const void* data, std::size_t size) {
  vsx::TVSXMemoryStream stream;
  if (size > 0) stream.Write(data, static_cast<std::int32_t>(size));
  stream.Seek(0, platform::TStream::kFromBeginning);
  object.LoadFromStream(stream);
}

template <class T>
void RoundTrip(const std::uint8_t* data, std::size_t size) {
  T first;
  try {
    Load(first, data, size);
  } catch (const vsx::EVSXException&) {
    return;
  }
  if constexpr (std::is_same_v<T, vsx::TVSXFieldDefs>) {
    try {
      first.CalcOffsets();
      first.GetMemoryRecordSize();
    } catch (const vsx::EVSXException&) {
    }
  }
  Bytes saved;
  try {
    saved = Save(first);
  } catch (const vsx::EVSXException&) {
    return;  // a loaded name the stored form cannot hold
  }
  T second;
  Load(second, saved.data(), saved.size());
  if (Save(second) != saved) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > (1 << 16)) return 0;
  switch (data[0] % 4) {
    case 0:
      RoundTrip<vsx::TVSXFieldDefs>(data + 1, size - 1);
      break;
    case 1:
      RoundTrip<vsx::TVSXIndexDefs>(data + 1, size - 1);
      break;
    case 2:
      RoundTrip<vsx::TVSXConstraintDefs>(data + 1, size - 1);
      break;
    default:
      RoundTrip<vsx::TVSXBitsArray>(data + 1, size - 1);
      break;
  }
  return 0;
}
