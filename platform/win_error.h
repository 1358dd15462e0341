// platform/win_error.h
// Operating-system errors in the Windows numbering, which the engine tests and
// prints ("Error code: %d. ErrorMessage: %s"). File calls of platform/ answer
// with these codes; errno values are mapped once, here.
//
//   code  name                     from
//   0     success
//   2     ERROR_FILE_NOT_FOUND     ENOENT
//   3     ERROR_PATH_NOT_FOUND     ENOTDIR
//   4     ERROR_TOO_MANY_OPEN_FILES EMFILE, ENFILE
//   5     ERROR_ACCESS_DENIED      EACCES, EPERM, EROFS, EISDIR
//   6     ERROR_INVALID_HANDLE     EBADF, a closed or broken handle
//   8     ERROR_NOT_ENOUGH_MEMORY  ENOMEM
//   31    ERROR_GEN_FAILURE        EIO and anything unmapped
//   32    ERROR_SHARING_VIOLATION  an open refused by another handle's share mode
//   33    ERROR_LOCK_VIOLATION     a byte-range lock held by any handle
//   64    ERROR_NETNAME_DELETED    ESTALE (the file's server lost it)
//   80    ERROR_FILE_EXISTS        EEXIST
//   87    ERROR_INVALID_PARAMETER  EINVAL, a negative position or length
//   112   ERROR_DISK_FULL          ENOSPC, EDQUOT
//   131   ERROR_NEGATIVE_SEEK      a seek before the start of the file
//   158   ERROR_NOT_LOCKED         an unlock of a range not held exactly
//   206   ERROR_FILENAME_EXCED_RANGE ENAMETOOLONG
//   223   ERROR_FILE_TOO_LARGE     EFBIG
//
// Threads: pure functions.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

inline constexpr std::uint32_t kErrorSuccess = 0;
inline constexpr std::uint32_t kErrorFileNotFound = 2;
inline constexpr std::uint32_t kErrorPathNotFound = 3;
inline constexpr std::uint32_t kErrorTooManyOpenFiles = 4;
inline constexpr std::uint32_t kErrorAccessDenied = 5;
inline constexpr std::uint32_t kErrorInvalidHandle = 6;
inline constexpr std::uint32_t kErrorNotEnoughMemory = 8;
inline constexpr std::uint32_t kErrorWriteFault = 29;
inline constexpr std::uint32_t kErrorReadFault = 30;
inline constexpr std::uint32_t kErrorGenFailure = 31;
inline constexpr std::uint32_t kErrorSharingViolation = 32;
inline constexpr std::uint32_t kErrorLockViolation = 33;
inline constexpr std::uint32_t kErrorBadNetPath = 53;
inline constexpr std::uint32_t kErrorAdapHdwErr = 57;
inline constexpr std::uint32_t kErrorUnexpNetErr = 59;
inline constexpr std::uint32_t kErrorNetnameDeleted = 64;
inline constexpr std::uint32_t kErrorNetworkAccessDenied = 65;
inline constexpr std::uint32_t kErrorBadNetName = 67;
inline constexpr std::uint32_t kErrorFileExists = 80;
inline constexpr std::uint32_t kErrorInvalidParameter = 87;
inline constexpr std::uint32_t kErrorDiskFull = 112;
inline constexpr std::uint32_t kErrorNegativeSeek = 131;
inline constexpr std::uint32_t kErrorNotLocked = 158;
inline constexpr std::uint32_t kErrorFilenameExcedRange = 206;
inline constexpr std::uint32_t kErrorFileTooLarge = 223;

// The Windows code for an errno value.
std::uint32_t WinErrorFromErrno(int errnoValue) noexcept;

// The system's text for a code, as shown in engine messages; unknown codes get
// "Unknown error <code>".
std::string SysErrorMessage(std::uint32_t code);

}  // namespace platform
