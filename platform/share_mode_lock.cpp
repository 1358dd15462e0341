#include "platform/share_mode_lock.h"

#include <fcntl.h>

#include "platform/ofd_lock.h"
#include "platform/win_error.h"

namespace platform {
namespace {

constexpr std::int64_t kPresentByte = kShareLockBase + 0;
constexpr std::int64_t kExclusiveByte = kShareLockBase + 1;
constexpr std::int64_t kWriterByte = kShareLockBase + 2;
constexpr std::int64_t kDenyWriteByte = kShareLockBase + 3;

}  // namespace

std::uint32_t AcquireShareLocks(int fd, TFileAccess access, TFileShare share) noexcept {
  const bool writes = access == TFileAccess::ReadWrite;
  const bool exclusive = share == TFileShare::Exclusive;
  const bool deniesWrite = share != TFileShare::ReadWrite;

  // Own bytes first, tests afterwards: see the race argument in the header.
  std::uint32_t error = OfdSetLock(fd, F_RDLCK, kPresentByte, 1);
  if (error == kErrorSuccess && exclusive) error = OfdSetLock(fd, F_RDLCK, kExclusiveByte, 1);
  if (error == kErrorSuccess && writes) error = OfdSetLock(fd, F_RDLCK, kWriterByte, 1);
  if (error == kErrorSuccess && deniesWrite) error = OfdSetLock(fd, F_RDLCK, kDenyWriteByte, 1);
  if (error != kErrorSuccess) return error == kErrorLockViolation ? kErrorSharingViolation : error;

  if (OfdOthersHold(fd, kExclusiveByte)) return kErrorSharingViolation;
  if (exclusive && OfdOthersHold(fd, kPresentByte)) return kErrorSharingViolation;
  if (writes && OfdOthersHold(fd, kDenyWriteByte)) return kErrorSharingViolation;
  if (deniesWrite && OfdOthersHold(fd, kWriterByte)) return kErrorSharingViolation;
  return kErrorSuccess;
}

}  // namespace platform
