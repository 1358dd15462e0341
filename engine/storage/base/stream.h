// engine/storage/base/stream.h
// TVSXStream: the base of the engine's streams (memory, file, temporary,
// compressed BLOB and BLOB streams). To platform::TStream it adds a copy block
// size, a progress event, the Modified flag and a critical section of its own.
//
// Contract
//  * BlockSize (102400 by default) is the chunk size of SaveToStream and
//    LoadFromStreamRange; a block size <= 0 is refused (10418 copying out,
//    10419 copying in).
//  * SaveToStream writes the whole content to Dest at Dest's position;
//    LoadFromStreamRange replaces the content by Count bytes of Source from
//    StartPosition. Both restore both streams' positions afterwards and report
//    progress 0 first and 100 last. Short transfers raise 10146/10147 (out) and
//    10148/10149 (in) with the read or write message.
//  * Modified is false at creation; BLOB streams set it when the value changes.
// Ownership: Dest and Source are borrowed for the call only.
// Threads: Read, Write, Seek and SetSize take no lock. Lock/Unlock enter and
//  leave the stream's own recursive critical section for owners that share it.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/critical_section.h"
#include "platform/stream.h"

namespace vsx {

class TVSXStream : public platform::TStream {
 public:
  using TProgressEvent = std::function<void(TVSXStream& sender, double percentDone)>;
  static constexpr std::int32_t kDefaultBlockSize = 102400;

  virtual void Lock() { m_lock.Enter(); }
  virtual void Unlock() { m_lock.Leave(); }

  void ReportProgress(double percentDone);
  void SaveToStream(platform::TStream& dest);
  void LoadFromStream(platform::TStream& source);
  void LoadFromStreamRange(platform::TStream& source, std::int64_t count, std::int64_t startPosition);

  std::int32_t BlockSize() const noexcept { return m_blockSize; }
  void SetBlockSize(std::int32_t blockSize) noexcept { m_blockSize = blockSize; }
  const TProgressEvent& OnProgress() const noexcept { return m_onProgress; }
  void SetOnProgress(TProgressEvent handler) { m_onProgress = std::move(handler); }
  bool Modified() const noexcept { return m_modified; }
  void SetModified(bool modified) noexcept { m_modified = modified; }

 private:
  platform::TCriticalSection m_lock;
  std::int32_t m_blockSize = kDefaultBlockSize;
  TProgressEvent m_onProgress;
  bool m_modified = false;
};

}  // namespace vsx
