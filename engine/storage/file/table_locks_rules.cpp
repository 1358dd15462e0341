#include "engine/storage/file/table_locks_rules.h"

namespace vsx {
namespace {

constexpr bool kCompatible[kTableLockTypeCount][kTableLockTypeCount] = {
    {1, 1, 1, 1, 1, 1, 0},  //
    {1, 1, 1, 1, 0, 1, 0},  //
    {1, 1, 1, 0, 1, 1, 0},  //
    {1, 1, 0, 0, 0, 1, 0},  //
    {1, 0, 1, 0, 0, 1, 0},  //
    {1, 1, 1, 1, 1, 1, 0},  //
    {0, 0, 0, 0, 0, 0, 0},  //
};

constexpr bool Valid(TVSXTableLockType type) {
  return type < kTableLockTypeCount;
}

}  // namespace

bool TableLocksCompatible(TVSXTableLockType held, TVSXTableLockType requested) noexcept {
  return Valid(held) && Valid(requested) && kCompatible[held][requested];
}

bool TableLockCovers(TVSXTableLockType covering, TVSXTableLockType covered) noexcept {
  if (!Valid(covering) || !Valid(covered)) return false;
  // Type 6 has no byte, so only the byte-backed types 0..5 take part.
  for (TVSXTableLockType d = 0; d < kTableLockExclusive; ++d) {
    if (kCompatible[covering][d] && !kCompatible[covered][d]) return false;
  }
  return true;
}

}  // namespace vsx
