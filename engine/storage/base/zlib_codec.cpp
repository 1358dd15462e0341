// ZLIB half of the compression dispatch: the system's zlib, default strategy
// and window, so the output is an ordinary RFC 1950 stream.
#include <zlib.h>

#include <algorithm>
#include <stdexcept>

#include "engine/storage/base/compression_p.h"

namespace vsx::detail {
namespace {

class DeflateGuard {
 public:
  explicit DeflateGuard(z_stream& stream) : m_stream(stream) {}
  ~DeflateGuard() { deflateEnd(&m_stream); }
  DeflateGuard(const DeflateGuard&) = delete;
  DeflateGuard& operator=(const DeflateGuard&) = delete;

 private:
  z_stream& m_stream;
};

class InflateGuard {
 public:
  explicit InflateGuard(z_stream& stream) : m_stream(stream) {}
  ~InflateGuard() { inflateEnd(&m_stream); }
  InflateGuard(const InflateGuard&) = delete;
  InflateGuard& operator=(const InflateGuard&) = delete;

 private:
  z_stream& m_stream;
};

void PointOutput(z_stream& stream, HeapBuffer& buffer, std::int64_t capacity) {
  stream.next_out = reinterpret_cast<Bytef*>(buffer.get()) + stream.total_out;
  stream.avail_out = static_cast<uInt>(capacity - static_cast<std::int64_t>(stream.total_out));
}

}  // namespace

void ZlibCompress(std::uint8_t level, const void* inBuf, std::int32_t inSize, HeapBuffer& outBuf,
                  std::int32_t& outSize) {
  z_stream stream{};
  if (deflateInit(&stream, level) != Z_OK) throw std::runtime_error("error");
  DeflateGuard guard(stream);
  std::int64_t capacity = DeflateCapacity(inSize);
  ReallocHeap(outBuf, capacity);
  stream.next_in = static_cast<Bytef*>(const_cast<void*>(inBuf));
  stream.avail_in = static_cast<uInt>(inSize);
  PointOutput(stream, outBuf, capacity);
  for (;;) {
    const int status = deflate(&stream, Z_FINISH);
    if (status == Z_STREAM_END) break;
    // Z_BUF_ERROR only says no progress was possible without more room.
    if (status < 0 && status != Z_BUF_ERROR) throw std::runtime_error("error");
    if (stream.avail_out == 0) {
      capacity += 256;
      ReallocHeap(outBuf, capacity);
      PointOutput(stream, outBuf, capacity);
    }
  }
  outSize = static_cast<std::int32_t>(stream.total_out);
  ReallocHeap(outBuf, outSize);
}

bool ZlibDecompress(const void* inBuf, std::int32_t inSize, std::int32_t& outSize, HeapBuffer& outBuf) {
  const std::int64_t increment = (outSize >= 1 && outSize <= 10000) ? outSize : InflateIncrement(inSize);
  outSize = 0;
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) throw std::runtime_error("error");
  InflateGuard guard(stream);
  std::int64_t capacity = increment;
  ReallocHeap(outBuf, capacity);
  stream.next_in = static_cast<Bytef*>(const_cast<void*>(inBuf));
  stream.avail_in = static_cast<uInt>(inSize);
  PointOutput(stream, outBuf, capacity);
  for (;;) {
    const int status = inflate(&stream, Z_NO_FLUSH);
    if (status == Z_STREAM_END) break;
    const bool needsRoom = stream.avail_out == 0;
    // A stream that ends before its end marker can make no more progress:
    // that is corrupt input, not a reason to grow.
    if ((status < 0 && !(status == Z_BUF_ERROR && needsRoom)) || status == Z_NEED_DICT ||
        (!needsRoom && stream.avail_in == 0)) {
      outBuf.reset();
      return false;
    }
    if (needsRoom) {
      capacity += std::max(increment, capacity);
      ReallocHeap(outBuf, capacity);
      PointOutput(stream, outBuf, capacity);
    }
  }
  outSize = static_cast<std::int32_t>(stream.total_out);
  if (outSize > 0) ReallocHeap(outBuf, outSize);
  return true;
}

}  // namespace vsx::detail
