// Stream form of TVSXVariant.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>

#include "engine/sql/values/variant.h"
#include "engine/storage/base/byte_codec.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/base/stream_exact.h"
#include "platform/stream.h"

namespace vsx {

void TVSXVariant::SaveToStream(platform::TStream& stream) const {
  // A value without data is NULL whatever its flag says, and is stored so.
  const std::uint8_t nullFlag = IsNull() ? kNullFlagNull : 0;
  WriteStreamExact(&m_dataType, 1, stream, 10179);
  WriteStreamExact(&nullFlag, 1, stream, 10180);
  if (nullFlag != 0) return;
  std::byte size[4];
  codec::StoreI32LE(size, m_size);
  WriteStreamExact(size, 4, stream, 10181);
  if (m_size > 0) WriteStreamExact(m_data, m_size, stream, 10182);
}

void TVSXVariant::LoadFromStream(platform::TStream& stream) {
  Clear(0);
  std::uint8_t dataType = 0;
  std::uint8_t nullFlag = 0;
  ReadStreamExact(&dataType, 1, stream, 10183);
  m_dataType = dataType;
  ReadStreamExact(&nullFlag, 1, stream, 10184);
  if (nullFlag != 0) return;
  std::array<std::byte, 4> sizeBytes;
  ReadStreamExact(sizeBytes.data(), 4, stream, 10185);
  const std::int32_t size = codec::LoadAt<std::int32_t, 0>(std::span<const std::byte, 4>(sizeBytes));
  // A damaged size must not make us allocate more than the stream can hold.
  const std::int64_t remaining = stream.Size() - stream.Position();
  if (size < 0 || size > remaining) {
    throw EVSXException::CreateFmt(10186, kStreamReadError,
                                   {stream.Position(), stream.Size(), size, std::int64_t{0}});
  }
  // The memory form's readers (value_bytes.h) take no size: zero bytes beyond
  // the stored ones bound them, so a damaged form is never read past its end
  // (a fixed-size value shorter than its type reads its missing bytes as 0, a
  // text without its terminator ends at the first padding byte). Size stays
  // what was stored.
  const bool fixedSize =
      (dataType >= btShortint && dataType <= btDateTime) || dataType == btLogical || dataType == btCurrency;
  const std::int32_t room = std::max(size, fixedSize ? GetBaseTypeDataSize(dataType, 0) : 0) + 2;
  TVSXValueBytes bytes;
  std::byte* at = bytes.Allocate(room);
  std::memset(at + size, 0, static_cast<std::size_t>(room - size));
  if (size > 0) ReadStreamExact(at, size, stream, 10186);
  TakeOwned(bytes, dataType);
  m_size = size;
}

}  // namespace vsx
