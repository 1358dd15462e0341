// BZIP half of the compression dispatch: the system's libbz2, block size
// 100k × level, verbosity 0, default work factor.
#include <bzlib.h>

#include <algorithm>
#include <stdexcept>

#include "engine/storage/base/compression_p.h"
#include "platform/format.h"

namespace vsx::detail {
namespace {

std::int64_t TotalOut(const bz_stream& stream) {
  return (static_cast<std::int64_t>(stream.total_out_hi32) << 32) | stream.total_out_lo32;
}

void PointOutput(bz_stream& stream, HeapBuffer& buffer, std::int64_t capacity) {
  const std::int64_t produced = TotalOut(stream);
  stream.next_out = reinterpret_cast<char*>(buffer.get()) + produced;
  stream.avail_out = static_cast<unsigned>(capacity - produced);
}

[[noreturn]] void RaiseStatus(int status) {
  if (status == BZ_SEQUENCE_ERROR || status == BZ_CONFIG_ERROR) {
    throw std::runtime_error(platform::Format("Compression Error %d", {status}));
  }
  throw std::runtime_error(platform::Format("error %d", {status}));
}

class CompressGuard {
 public:
  explicit CompressGuard(bz_stream& stream) : m_stream(stream) {}
  ~CompressGuard() { BZ2_bzCompressEnd(&m_stream); }
  CompressGuard(const CompressGuard&) = delete;
  CompressGuard& operator=(const CompressGuard&) = delete;

 private:
  bz_stream& m_stream;
};

class DecompressGuard {
 public:
  explicit DecompressGuard(bz_stream& stream) : m_stream(stream) {}
  ~DecompressGuard() { BZ2_bzDecompressEnd(&m_stream); }
  DecompressGuard(const DecompressGuard&) = delete;
  DecompressGuard& operator=(const DecompressGuard&) = delete;

 private:
  bz_stream& m_stream;
};

}  // namespace

void BzipCompress(std::uint8_t level, const void* inBuf, std::int32_t inSize, HeapBuffer& outBuf,
                  std::int32_t& outSize) {
  bz_stream stream{};
  const int init = BZ2_bzCompressInit(&stream, level, 0, 0);
  if (init != BZ_OK) RaiseStatus(init);
  CompressGuard guard(stream);
  std::int64_t capacity = DeflateCapacity(inSize);
  ReallocHeap(outBuf, capacity);
  stream.next_in = static_cast<char*>(const_cast<void*>(inBuf));
  stream.avail_in = static_cast<unsigned>(inSize);
  PointOutput(stream, outBuf, capacity);
  for (;;) {
    const int status = BZ2_bzCompress(&stream, BZ_FINISH);
    if (status == BZ_STREAM_END) break;
    if (status < 0) RaiseStatus(status);
    if (stream.avail_out == 0) {
      capacity += 256;
      ReallocHeap(outBuf, capacity);
      PointOutput(stream, outBuf, capacity);
    }
  }
  outSize = static_cast<std::int32_t>(TotalOut(stream));
  ReallocHeap(outBuf, outSize);
}

void BzipDecompress(const void* inBuf, std::int32_t inSize, std::int32_t& outSize, HeapBuffer& outBuf) {
  const std::int64_t increment = outSize > 0 ? outSize : InflateIncrement(inSize);
  outSize = 0;
  bz_stream stream{};
  const int init = BZ2_bzDecompressInit(&stream, 0, 0);
  if (init != BZ_OK) RaiseStatus(init);
  DecompressGuard guard(stream);
  std::int64_t capacity = increment;
  ReallocHeap(outBuf, capacity);
  stream.next_in = static_cast<char*>(const_cast<void*>(inBuf));
  stream.avail_in = static_cast<unsigned>(inSize);
  PointOutput(stream, outBuf, capacity);
  for (;;) {
    const int status = BZ2_bzDecompress(&stream);
    if (status == BZ_STREAM_END) break;
    if (status < 0) RaiseStatus(status);
    if (stream.avail_out == 0) {
      capacity += std::max(increment, capacity);
      ReallocHeap(outBuf, capacity);
      PointOutput(stream, outBuf, capacity);
    } else if (stream.avail_in == 0) {
      // The input ended before the stream's end marker.
      RaiseStatus(BZ_UNEXPECTED_EOF);
    }
  }
  outSize = static_cast<std::int32_t>(TotalOut(stream));
  if (outSize > 0) ReallocHeap(outBuf, outSize);
}

}  // namespace vsx::detail
