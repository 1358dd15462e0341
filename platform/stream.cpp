#include "platform/stream.h"

namespace platform {

std::int64_t TStream::GetSize() {
  const std::int64_t position = Seek(0, kFromCurrent);
  const std::int64_t size = Seek(0, kFromEnd);
  Seek(position, kFromBeginning);
  return size;
}

}  // namespace platform
