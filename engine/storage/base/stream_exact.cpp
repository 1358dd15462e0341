#include "engine/storage/base/stream_exact.h"

#include "engine/storage/base/engine_error.h"

namespace vsx {

void WriteStreamExact(const void* buffer, std::int32_t count, platform::TStream& stream,
                      int nativeErrorCode) {
  const std::int64_t position = stream.Position();
  const std::int32_t written = stream.Write(buffer, count);
  if (written < count) {
    throw EVSXException::CreateFmt(nativeErrorCode, kStreamWriteError,
                                   {position, stream.Size(), count, written});
  }
}

void ReadStreamExact(void* buffer, std::int32_t count, platform::TStream& stream, int nativeErrorCode) {
  const std::int64_t position = stream.Position();
  const std::int32_t read = stream.Read(buffer, count);
  if (read < count) {
    throw EVSXException::CreateFmt(nativeErrorCode, kStreamReadError, {position, stream.Size(), count, read});
  }
}

void SeekStreamExact(platform::TStream& stream, int nativeErrorCode, std::int64_t position) {
  const std::int64_t before = stream.Position();
  stream.SetPosition(position);
  if (stream.Position() != position) {
    throw EVSXException::CreateFmt(nativeErrorCode, kStreamSeekError, {position, before, stream.Size()});
  }
}

}  // namespace vsx
