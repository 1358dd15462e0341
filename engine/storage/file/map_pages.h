// engine/storage/file/map_pages.h
// The free-space map pages (free_space_manager.h): part of the database file
// format. Both carry the 40-byte page header (type 3 PFS, type 2 EAM) and are
// stored plain; they are read and written directly, never through the page
// cache. With D = PageDataSize and P = pages per extent:
//   PFS page k  at page k * NPFS (NPFS = 8 * D):
//     bit b of data byte i (least significant first) = page k*NPFS + 8i + b,
//     1 used, 0 free.
//   EAM page k  at page k * NEAM, or one page later when that page is a PFS
//     page (NEAM = 4 * D * P):
//     data byte i holds four 2-bit entries, entry j in bits 2j..2j+1 for extent
//     k*4*D + 4i + j; 3 = every page of the extent used, 1 = known not full,
//     0 = not yet computed.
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

// Pages per extent a file may declare: at least one (the map arithmetic
// divides by it) and no more than one PFS page covers, so an extent's pages
// are always found in at most two PFS pages. A header beyond is damage.
inline constexpr bool ValidPagesPerExtent(std::int64_t pagesPerExtent, std::int64_t pageDataSize) noexcept {
  return pagesPerExtent >= 1 && pageDataSize > 0 && pagesPerExtent <= 8 * pageDataSize;
}

static_assert(IsMapPage(0, 4056, 8) && IsMapPage(1, 4056, 8) && !IsMapPage(2, 4056, 8));
static_assert(IsMapPage(8 * 4056, 4056, 8) && IsMapPage(4 * 4056 * 8 + 1, 4056, 8));

}  // namespace vsx
