// platform/exception.h
// The class library's exception roots, as the engine expects them.
//
// Exception is the base of every error the engine catches and wraps (see
// engine/storage/base/engine_error.h). EOSError carries an operating-system
// error in the Windows numbering the engine tests (33 lock violation, 32 sharing
// violation, 6 invalid handle...); EConvertError is a failed text or value
// conversion, including a Format pattern whose arguments do not fit. EAbort
// is the silent abort: it ends a command (a cancelled question, an empty
// report) and whoever catches it at the top shows nothing; Abort raises it.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace platform {

class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

class EAbort : public Exception {
 public:
  EAbort() : Exception("Operation aborted") {}
};

[[noreturn]] inline void Abort() { throw EAbort(); }

class EOSError : public Exception {
 public:
  EOSError(std::uint32_t errorCode, const std::string& message)
      : Exception(message), m_errorCode(errorCode) {}
  std::uint32_t ErrorCode() const noexcept { return m_errorCode; }

 private:
  std::uint32_t m_errorCode;
};

}  // namespace platform
