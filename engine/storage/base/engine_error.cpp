#include "engine/storage/base/engine_error.h"

namespace vsx {
namespace {
constexpr std::string_view kNativeErrorSuffix = " - Native error: ";
}

EVSXException::EVSXException(int nativeError, std::string_view message)
    : EVSXException(
          Preformatted{}, nativeError,
          std::string(message) + std::string(kNativeErrorSuffix) + platform::Format("%.5d", {nativeError})) {}

EVSXException::EVSXException(Preformatted, int nativeError, std::string fullMessage)
    : platform::Exception(fullMessage), m_nativeError(nativeError) {}

EVSXException EVSXException::CreateFmt(int nativeError, std::string_view pattern,
                                       std::initializer_list<platform::FormatArg> args) {
  std::string text;
  try {
    text = platform::Format(pattern, args);
  } catch (...) {
    text = std::string(pattern) + " Arguments are invalid!";
  }
  return EVSXException(Preformatted{}, nativeError,
                       text + std::string(kNativeErrorSuffix) + platform::Format("%5d", {nativeError}));
}

void RaiseNilPointer(int nativeError) {
  throw EVSXException(nativeError, "Nil pointer occured");
}

void RaisePointerIsNil(int nativeError) {
  throw EVSXException(nativeError, "Pointer is nil");
}

}  // namespace vsx
