// engine/storage/file/map_pages.h
// Where the free-space map pages sit, which are always stored plain. With
// D = PageDataSize and P = pages per extent: a PFS page covers NPFS = 8 * D
// pages and sits at k * NPFS; an EAM page covers NEAM = 4 * D * P pages and
// sits at k * NEAM, or one page later when that is itself a PFS position.
// Threads: pure function.
#pragma once

#include <cstdint>

namespace vsx {

inline constexpr bool IsMapPage(std::int64_t pageNo, std::int64_t pageDataSize,
                                std::int64_t pagesPerExtent) noexcept {
  const std::int64_t pfs = 8 * pageDataSize;
  const std::int64_t eam = 4 * pageDataSize * pagesPerExtent;
  if (pageNo < 0 || pfs <= 0 || eam <= 0) return false;
  if (pageNo % pfs == 0 || pageNo % eam == 0) return true;
  return (pageNo - 1) % pfs == 0 && (pageNo - 1) % eam == 0;
}

static_assert(IsMapPage(0, 4056, 8) && IsMapPage(1, 4056, 8) && !IsMapPage(2, 4056, 8));
static_assert(IsMapPage(8 * 4056, 4056, 8) && IsMapPage(4 * 4056 * 8 + 1, 4056, 8));

}  // namespace vsx
