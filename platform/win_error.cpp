#include "platform/win_error.h"

#include <cerrno>

namespace platform {

std::uint32_t WinErrorFromErrno(int errnoValue) noexcept {
  switch (errnoValue) {
    case 0:
      return kErrorSuccess;
    case ENOENT:
      return kErrorFileNotFound;
    case ENOTDIR:
      return kErrorPathNotFound;
    case EMFILE:
    case ENFILE:
      return kErrorTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return kErrorAccessDenied;
    case EBADF:
      return kErrorInvalidHandle;
    case ENOMEM:
      return kErrorNotEnoughMemory;
    case EAGAIN:
      return kErrorLockViolation;
    case ESTALE:
      return kErrorNetnameDeleted;
    case EINVAL:
      return kErrorInvalidParameter;
    case EEXIST:
      return kErrorFileExists;
    case ENOSPC:
    case EDQUOT:
      return kErrorDiskFull;
    case ENAMETOOLONG:
      return kErrorFilenameExcedRange;
    case EFBIG:
      return kErrorFileTooLarge;
    default:
      return kErrorGenFailure;
  }
}

std::string SysErrorMessage(std::uint32_t code) {
  switch (code) {
    case kErrorSuccess:
      return "The operation completed successfully.";
    case kErrorFileNotFound:
      return "The system cannot find the file specified.";
    case kErrorPathNotFound:
      return "The system cannot find the path specified.";
    case kErrorTooManyOpenFiles:
      return "The system cannot open the file.";
    case kErrorAccessDenied:
      return "Access is denied.";
    case kErrorInvalidHandle:
      return "The handle is invalid.";
    case kErrorNotEnoughMemory:
      return "Not enough storage is available to process this command.";
    case kErrorWriteFault:
      return "The system cannot write to the specified device.";
    case kErrorReadFault:
      return "The system cannot read from the specified device.";
    case kErrorGenFailure:
      return "A device attached to the system is not functioning.";
    case kErrorSharingViolation:
      return "The process cannot access the file because it is being used by another process.";
    case kErrorLockViolation:
      return "The process cannot access the file because another process has locked a portion of the file.";
    case kErrorBadNetPath:
      return "The network path was not found.";
    case kErrorAdapHdwErr:
      return "A network adapter hardware error occurred.";
    case kErrorUnexpNetErr:
      return "An unexpected network error occurred.";
    case kErrorNetnameDeleted:
      return "The specified network name is no longer available.";
    case kErrorNetworkAccessDenied:
      return "Network access is denied.";
    case kErrorBadNetName:
      return "The network name cannot be found.";
    case kErrorFileExists:
      return "The file exists.";
    case kErrorInvalidParameter:
      return "The parameter is incorrect.";
    case kErrorDiskFull:
      return "There is not enough space on the disk.";
    case kErrorNegativeSeek:
      return "An attempt was made to move the file pointer before the beginning of the file.";
    case kErrorNotLocked:
      return "The segment is already unlocked.";
    case kErrorFilenameExcedRange:
      return "The filename or extension is too long.";
    case kErrorFileTooLarge:
      return "The file size exceeds the limit allowed and cannot be saved.";
    default:
      return "Unknown error " + std::to_string(code);
  }
}

}  // namespace platform
