// engine/storage/base/stream_position_keeper.h
// TStreamPositionKeeper: puts a stream back at the position it had when the
// keeper was made, when the keeper goes, also after a failure half way. A
// failure to restore is swallowed: the failure already under way is the one
// worth reporting. Restore() puts it back now and reports.
// Ownership: the stream is borrowed and must outlive the keeper.
#pragma once

#include <cstdint>

#include "platform/stream.h"

namespace vsx {

class TStreamPositionKeeper {
 public:
  explicit TStreamPositionKeeper(platform::TStream& stream) : m_stream(stream), m_position(stream.Position()) {}
  ~TStreamPositionKeeper() {
    try {
      m_stream.SetPosition(m_position);
    } catch (...) {
      // See above: the caller's own error is the one to report.
    }
  }
  TStreamPositionKeeper(const TStreamPositionKeeper&) = delete;
  TStreamPositionKeeper& operator=(const TStreamPositionKeeper&) = delete;
  void Restore() { m_stream.SetPosition(m_position); }

 private:
  platform::TStream& m_stream;
  std::int64_t m_position;
};

}  // namespace vsx
