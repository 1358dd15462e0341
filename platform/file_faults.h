// platform/file_faults.h
// Fault injection for the file layer (platform/file_handle.h), for tests: a
// read, write, lock or any other call can be made to fail with a chosen
// Windows error, and every handle open on a file can be turned broken, as a
// network share that lost the file would leave it.
//
// Contract
//  * Faults are keyed by the file name exactly as it was given to Open.
//  * FailNext(name, op, error, n, after): after the next `after` calls of op
//    on that file (0 by default), n calls of op fail with error and do
//    nothing else.
//  * BreakHandles(name): every handle open on name now answers every call but
//    Close with ERROR_INVALID_HANDLE (6), GetSize included, which is how the
//    engine detects a broken handle; handles opened later work.
//  * FailCallAt(name, index, error, persistent): the call with that index
//    among all calls on that file from now on (0 = the next one; every
//    operation counts, Open and Close included) fails with error. With
//    persistent set, every later call of the same operation fails too, until
//    Reset: a disk or share that stopped answering for that operation. This is
//    how a test fails each step of a longer operation in turn.
//  * Calls(name, op) counts the calls made since the last Reset, injected
//    failures included; Calls(name) counts the calls of every operation.
//  * Record(name): from now on every write, resize and flush that succeeds
//    on that file is kept, in the order of all recorded calls of all files
//    (a truncating open counts as a resize to 0). Recorded(name) gives them:
//    with a file's bytes as they were when recording began, a test builds
//    what a machine lost at any moment could leave on the disk (everything
//    up to the file's last flush, any part of what came after it).
//  * Nothing is checked or counted until the first call of any routine here, so
//    production code pays one atomic load per file call.
// Threads: all routines may be called from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

// Rename is RenameFile by name (platform/file_system.h), keyed by the name
// the file had; it counts among that file's calls like the others.
enum class TFileOp : std::uint8_t { Open, Read, Write, GetSize, SetSize, Flush, Lock, Unlock, Close, Rename };

// One recorded call: a Write (bytes at position), a SetSize (to position)
// or a Flush; sequence orders the calls of all recorded files.
struct TRecordedCall {
  std::uint64_t sequence = 0;
  TFileOp op = TFileOp::Write;
  std::int64_t position = 0;
  std::vector<std::byte> bytes;
};

class FileFaults {
 public:
  static void FailNext(const std::string& name, TFileOp op, std::uint32_t error, int count = 1, int after = 0);
  static void BreakHandles(const std::string& name);
  static void FailCallAt(const std::string& name, int index, std::uint32_t error, bool persistent = false);
  static int Calls(const std::string& name, TFileOp op);
  static int Calls(const std::string& name);
  static void Record(const std::string& name);
  static std::vector<TRecordedCall> Recorded(const std::string& name);
  // Forgets every armed fault, broken mark, count and recording.
  static void Reset();

  // Used by the file layer. OnCall counts the call and returns the injected
  // error, if any; handleSerial identifies the handle's open (NewHandleSerial).
  static std::optional<std::uint32_t> OnCall(const std::string& name, TFileOp op, std::uint64_t handleSerial);
  static std::uint64_t NewHandleSerial() noexcept;
  // Used by the file layer after a write, resize or flush succeeded.
  static void OnDone(const std::string& name, TFileOp op, std::int64_t position,
                     std::span<const std::byte> bytes = {});
};

}  // namespace platform
