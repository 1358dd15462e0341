// platform/file_faults.h
// Fault injection for the file layer (platform/file_handle.h), for tests: a
// read, write, lock or any other call can be made to fail with a chosen
// Windows error, and every handle open on a file can be turned broken, as a
// network share that lost the file would leave it.
//
// Contract
//  * Faults are keyed by the file name exactly as it was given to Open.
//  * FailNext(name, op, error, n): the next n calls of op on that file fail
//    with error and do nothing else.
//  * BreakHandles(name): every handle open on name now answers every call but
//    Close with ERROR_INVALID_HANDLE (6), GetSize included, which is how the
//    engine detects a broken handle; handles opened later work.
//  * Calls(name, op) counts the calls made since the last Reset, injected
//    failures included.
//  * Nothing is checked or counted until the first call of any routine here, so
//    production code pays one atomic load per file call.
// Threads: all routines may be called from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

enum class TFileOp : std::uint8_t { Open, Read, Write, GetSize, SetSize, Flush, Lock, Unlock, Close };

class FileFaults {
 public:
  static void FailNext(const std::string& name, TFileOp op, std::uint32_t error, int count = 1);
  static void BreakHandles(const std::string& name);
  static int Calls(const std::string& name, TFileOp op);
  // Forgets every armed fault, broken mark and count.
  static void Reset();

  // Used by the file layer. OnCall counts the call and returns the injected
  // error, if any; handleSerial identifies the handle's open (NewHandleSerial).
  static std::optional<std::uint32_t> OnCall(const std::string& name, TFileOp op, std::uint64_t handleSerial);
  static std::uint64_t NewHandleSerial() noexcept;
};

}  // namespace platform
