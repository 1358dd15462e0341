// engine/storage/base/engine_error.h
// EVSXException: every failure the engine detects itself, with the native
// error code of the place that raised it. The code is also written into the
// message, so a user who reports the message reports the place.
//
//   EVSXException(code, message)          message + " - Native error: " + "%.5d"
//   EVSXException::CreateFmt(code, pattern, {args...})
//                                         Format(pattern, args) + " - Native error: " + "%5d"
// When the arguments do not fit the pattern, CreateFmt keeps the pattern itself
// followed by " Arguments are invalid!" (never undefined behaviour).
//
// Wrapping convention: an operation that catches a platform error raises it
// again as an EVSXException of its own code, with the cause's message in a "%s"
// placeholder; an EVSXException from a deeper call passes unchanged (or, at
// the few sites that say so, is wrapped too). WrapErrors does exactly that.
//
// Threads: exceptions are values; nothing here is shared.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/exception.h"
#include "platform/format.h"

namespace vsx {

class EVSXException : public platform::Exception {
 public:
  // Create: the message followed by " - Native error: " and the code as "%.5d".
  EVSXException(int nativeError, std::string_view message);

  // CreateFmt: the formatted pattern followed by " - Native error: " and "%5d".
  static EVSXException CreateFmt(int nativeError, std::string_view pattern,
                                 std::initializer_list<platform::FormatArg> args);

  int NativeError() const noexcept { return m_nativeError; }

 private:
  struct Preformatted {};
  EVSXException(Preformatted, int nativeError, std::string fullMessage);

  int m_nativeError;
};

// "Nil pointer occured" and "Pointer is nil" with the raise site's code, the
// engine's two reports of a needed object that is missing (each site keeps
// the one it has always given).
[[noreturn]] void RaiseNilPointer(int nativeError);
[[noreturn]] void RaisePointerIsNil(int nativeError);

enum class WrapMode {
  PassEngineErrors,  // an EVSXException from below keeps its code and message
  WrapEngineErrors,  // it is embedded, code included, like any other cause
};

// Runs body(); a platform or standard-library exception it throws becomes
// EVSXException::CreateFmt(nativeError, pattern, {cause}) where pattern holds
// one "%s" for the cause's message.
template <class Body>
decltype(auto) WrapErrors(int nativeError, std::string_view pattern, Body&& body,
                          WrapMode mode = WrapMode::PassEngineErrors) {
  try {
    return std::forward<Body>(body)();
  } catch (const EVSXException& e) {
    if (mode == WrapMode::PassEngineErrors) throw;
    throw EVSXException::CreateFmt(nativeError, pattern, {std::string(e.what())});
  } catch (const std::exception& e) {
    throw EVSXException::CreateFmt(nativeError, pattern, {std::string(e.what())});
  }
}

}  // namespace vsx
