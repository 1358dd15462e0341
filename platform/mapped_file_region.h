// platform/mapped_file_region.h
// TMappedFileRegion: a read-only view of some bytes of an open file, mapped
// shared, so that it shows what any handle or process writes to the file as
// soon as the write has returned (one page cache holds the file's bytes for
// reads, writes and mappings alike) without a system call per look.
//
// Contract
//  * Map(Descriptor, Offset, Length): maps the pages that hold
//    [Offset, Offset + Length); false (nothing mapped) when the system
//    refuses or the range does not lie inside the file as it is now. The view
//    does not keep the descriptor: it stays valid after the descriptor is
//    closed, and keeps showing the file it was mapped from.
//  * MapFile(Name, Offset, Length): the same through a descriptor of its
//    own, opened for reading only (it takes no lock and asks for no sharing,
//    so it disturbs nobody's) and closed again at once.
//  * Byte(i): byte Offset + i as the file holds it at that moment, read once
//    (volatile); i below Length. A caller reading several bytes must allow
//    for a write landing between them.
//  * The bytes must not be cut from the file while mapped (reading a page
//    wholly past the end of the file fails with a signal).
// Threads: reading from any thread; Map and the destructor by the owner.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

class TMappedFileRegion {
 public:
  TMappedFileRegion() = default;
  ~TMappedFileRegion();
  TMappedFileRegion(const TMappedFileRegion&) = delete;
  TMappedFileRegion& operator=(const TMappedFileRegion&) = delete;

  bool Map(int descriptor, std::int64_t offset, std::size_t length);
  bool MapFile(const std::string& name, std::int64_t offset, std::size_t length);
  bool Mapped() const noexcept { return m_base != nullptr; }
  std::uint8_t Byte(std::size_t index) const noexcept {
    return static_cast<const volatile std::uint8_t*>(m_base)[m_skip + index];
  }

 private:
  void* m_base = nullptr;
  std::size_t m_mappedLength = 0;
  std::size_t m_skip = 0;  // Offset's distance from the page start mapped
};

}  // namespace platform
