#include "platform/mapped_file_region.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

TMappedFileRegion::~TMappedFileRegion() {
  if (m_base) munmap(m_base, m_mappedLength);
}

bool TMappedFileRegion::Map(int descriptor, std::int64_t offset, std::size_t length) {
  if (m_base || descriptor < 0 || offset < 0 || length == 0) return false;
  struct stat status {};
  if (fstat(descriptor, &status) != 0 || status.st_size < offset + static_cast<std::int64_t>(length)) return false;
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pageSize <= 0) return false;
  const std::int64_t start = offset - offset % pageSize;
  const std::size_t skip = static_cast<std::size_t>(offset - start);
  void* base = mmap(nullptr, skip + length, PROT_READ, MAP_SHARED, descriptor, start);
  if (base == MAP_FAILED) return false;
  m_base = base;
  m_mappedLength = skip + length;
  m_skip = skip;
  return true;
}

bool TMappedFileRegion::MapFile(const std::string& name, std::int64_t offset, std::size_t length) {
  const int descriptor = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return false;
  const bool mapped = Map(descriptor, offset, length);
  ::close(descriptor);
  return mapped;
}

}  // namespace platform
