#include "engine/storage/base/stream.h"

#include <algorithm>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/memory_manager.h"
#include "engine/storage/base/stream_exact.h"
#include "engine/storage/base/stream_position_keeper.h"

namespace vsx {
namespace {

constexpr std::string_view kZeroBlockSize = "Stream block size = 0 is not allowed";

}  // namespace

void TVSXStream::ReportProgress(double percentDone) {
  if (m_onProgress) m_onProgress(*this, percentDone);
}

void TVSXStream::SaveToStream(platform::TStream& dest) {
  if (m_blockSize <= 0) throw EVSXException(10418, kZeroBlockSize);
  TStreamPositionKeeper keepOwn(*this);
  TStreamPositionKeeper keepDest(dest);
  SetPosition(0);
  ReportProgress(0);
  const std::int64_t size = Size();
  EngineBuffer buffer(m_blockSize);
  std::int64_t copied = 0;
  while (copied < size) {
    const auto n = static_cast<std::int32_t>(std::min<std::int64_t>(m_blockSize, size - copied));
    const std::int64_t position = Position();
    const std::int32_t read = Read(buffer.data(), n);
    if (read < n) throw EVSXException::CreateFmt(10146, kStreamReadError, {position, size, n, read});
    const std::int64_t destPosition = dest.Position();
    const std::int32_t written = dest.Write(buffer.data(), n);
    if (written < n) {
      throw EVSXException::CreateFmt(10147, kStreamWriteError, {destPosition, dest.Size(), n, written});
    }
    copied += n;
    ReportProgress(static_cast<double>(copied) / static_cast<double>(size) * 100.0);
  }
  buffer.Reset();
  keepOwn.Restore();
  keepDest.Restore();
  ReportProgress(100);
}

void TVSXStream::LoadFromStream(platform::TStream& source) {
  LoadFromStreamRange(source, source.Size(), 0);
}

void TVSXStream::LoadFromStreamRange(platform::TStream& source, std::int64_t count,
                                     std::int64_t startPosition) {
  if (m_blockSize <= 0) throw EVSXException(10419, kZeroBlockSize);
  TStreamPositionKeeper keepOwn(*this);
  TStreamPositionKeeper keepSource(source);
  source.SetPosition(startPosition);
  SetSize(0);
  SetPosition(0);
  ReportProgress(0);
  EngineBuffer buffer(m_blockSize);
  const std::int64_t end = startPosition + count;
  const std::int64_t sourceSize = source.Size();
  for (std::int64_t at = source.Position(); at < end; at = source.Position()) {
    const auto n = static_cast<std::int32_t>(std::min<std::int64_t>(m_blockSize, end - at));
    const std::int32_t read = source.Read(buffer.data(), n);
    if (read < n) throw EVSXException::CreateFmt(10148, kStreamReadError, {at, sourceSize, n, read});
    const std::int64_t position = Position();
    const std::int32_t written = Write(buffer.data(), n);
    if (written < n) throw EVSXException::CreateFmt(10149, kStreamWriteError, {position, Size(), n, written});
    if (sourceSize > 0) ReportProgress(static_cast<double>(at + n) / static_cast<double>(sourceSize) * 100.0);
  }
  buffer.Reset();
  keepOwn.Restore();
  keepSource.Restore();
  ReportProgress(100);
}

}  // namespace vsx
