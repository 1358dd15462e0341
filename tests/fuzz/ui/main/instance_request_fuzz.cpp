// Anyone of the user's own programs may write anything to the organiser's
// socket: any bytes must decode without a crash; a request read whole
// encodes back to the very bytes; no prefix of those bytes is taken for a
// whole request, and nothing past them is ever accepted.
#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "ui/main/instance_protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const zelvane::TRequestReading reading = zelvane::DecodeInstanceRequest(bytes);
  if (reading.State != zelvane::TRequestState::Complete) return 0;
  const auto encoded = zelvane::EncodeInstanceRequest(reading.Request);
  if (!encoded || *encoded != bytes) std::abort();
  if (bytes.size() > zelvane::kMaxInstanceRequestSize) std::abort();
  if (zelvane::DecodeInstanceRequest(bytes.first(bytes.size() - 1)).State == zelvane::TRequestState::Complete) {
    std::abort();
  }
  if (zelvane::DecodeInstanceRequest(bytes + 'x').State != zelvane::TRequestState::Malformed) std::abort();
  return 0;
}
