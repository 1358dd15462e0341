// platform/file_modes.h
// How a file is opened: access, sharing with other handles, and what happens
// when the file does or does not exist (the Windows CreateFile triple).
#pragma once

#include <cstdint>

namespace platform {

enum class TFileAccess : std::uint8_t {
  Read,       // reads only; byte-range locks are shared (read) locks
  ReadWrite,  // reads and writes; byte-range locks are exclusive
};

enum class TFileShare : std::uint8_t {
  Exclusive,  // no other handle may have the file open
  ReadWrite,  // others may open it for reading and for writing
  Read,       // others may open it for reading only
};

enum class TFileCreation : std::uint8_t {
  OpenExisting,  // fails with ERROR_FILE_NOT_FOUND when it does not exist
  CreateAlways,  // replaces an existing file by a new, empty one
  // Creates the file, or empties an existing one in place: handles already
  // open on it see it empty. Nothing is emptied when the open is refused.
  TruncateAlways,
  // As TruncateAlways, and the name is unlinked as soon as the file is open,
  // so the file goes when the handle closes (delete-on-close); a file the
  // call creates gets mode 0600, as nobody else is meant to reach it.
  TruncateDeleteOnClose,
};

}  // namespace platform
