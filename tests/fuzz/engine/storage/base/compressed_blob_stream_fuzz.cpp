// A compressed BLOB stream opened over arbitrary stored bytes: the first
// 8 bytes give the descriptor (algorithm, level, block size, block count),
// the rest are the stored bytes. Opening and reading everything may raise
// engine errors but must never read or write out of bounds; nor may appending,
// cutting, flushing and reopening the result.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/storage/base/compressed_blob_stream.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/memory_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return 0;
  vsx::TVSXBLOBDescriptor descriptor;
  descriptor.algorithm = static_cast<std::uint8_t>(data[0] % 4);
  descriptor.mode = static_cast<std::uint8_t>(data[1] % 10);
  descriptor.blockSize = static_cast<std::int32_t>(data[2] | (data[3] << 8)) - 16;
  descriptor.blockCount = static_cast<std::int8_t>(data[4]);
  descriptor.uncompressedSize = static_cast<std::int16_t>(data[5] | (data[6] << 8));
  const bool appendAfterwards = (data[7] & 1) != 0;
  vsx::TVSXMemoryStream stored;
  if (size > 8) stored.Write(data + 8, static_cast<std::int32_t>(size - 8));
  stored.Seek(0, 0);
  try {
    vsx::TVSXCompressedBLOBStream stream(stored, false, descriptor);
    std::vector<char> buffer(4096);
    while (stream.Read(buffer.data(), static_cast<std::int32_t>(buffer.size())) > 0) {
    }
    if (appendAfterwards) {
      stream.Seek(0, 2);
      stream.Write("appended", 8);
      stream.SetSize(stream.GetSize() / 2);
      stream.Flush();
      // The flushed bytes reopen with the descriptor the stream left.
      stored.Seek(0, 0);
      vsx::TVSXCompressedBLOBStream reopened(stored, false, stream.Descriptor());
      while (reopened.Read(buffer.data(), static_cast<std::int32_t>(buffer.size())) > 0) {
      }
    }
  } catch (const vsx::EVSXException&) {
  }
  return 0;
}
