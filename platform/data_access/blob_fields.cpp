// platform/data_access/blob_fields.cpp
#include "platform/data_access/blob_fields.h"

#include <algorithm>

#include "platform/code_page.h"
#include "platform/collation.h"
#include "platform/data_access/data_set.h"
#include "platform/data_access/database_error.h"
#include "platform/memory_stream.h"

namespace platform {
namespace {

std::string BlobKindName(TFieldType type) {
  switch (type) {
    case ftMemo: return "Memo";
    case ftGraphic: return "Graphic";
    case ftFmtMemo: return "FmtMemo";
    case ftParadoxOle: return "ParadoxOle";
    case ftDBaseOle: return "DBaseOle";
    case ftTypedBinary: return "TypedBinary";
    case ftOraBlob: return "OraBlob";
    case ftOraClob: return "OraClob";
    default: return "Blob";
  }
}

}  // namespace

TBlobField::TBlobField(TComponent* owner) : TBlobField(owner, ftBlob) {}

TBlobField::TBlobField(TComponent* owner, TFieldType type) : TField(owner) { SetDataType(type); }

void TBlobField::SetBlobType(TFieldType type) {
  if (!IsBlobFieldType(type)) DatabaseErrorFmt(db_text::kFieldTypeMismatch, {DisplayName(), "BLOB", std::to_string(type)});
  SetDataType(type);
}

void TBlobField::CheckTypeSize(int size) const {
  if (size < 0) DatabaseError(db_text::kInvalidFieldSize);
}

template <class Bytes>
Bytes TBlobField::ReadAll() const {
  if (TField::IsNull() && !Modified) return {};
  const auto stream = OpenStream(bmRead);
  if (!stream) return {};
  // Read straight into the result, sized by the stream: no block buffer and
  // no copy through a memory stream. A stream that turns out longer than it
  // said is read on to its end.
  Bytes bytes(static_cast<std::size_t>(std::max<std::int64_t>(stream->Size(), 0)), {});
  std::size_t done = 0;
  while (done < bytes.size()) {
    const std::size_t room = std::min<std::size_t>(bytes.size() - done, 1 << 30);
    const std::int32_t got = stream->Read(bytes.data() + done, static_cast<std::int32_t>(room));
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  if (done < bytes.size()) {
    bytes.resize(done);
    return bytes;
  }
  typename Bytes::value_type block[4096];
  for (;;) {
    const std::int32_t got = stream->Read(block, static_cast<std::int32_t>(sizeof block));
    if (got <= 0) return bytes;
    bytes.insert(bytes.end(), block, block + got);
  }
}

std::unique_ptr<TStream> TBlobField::OpenStream(TBlobStreamMode mode) const {
  CheckDataSet();
  return DataSet()->CreateBlobStream(const_cast<TBlobField*>(this), mode);
}

std::int64_t TBlobField::BlobSize() const {
  const auto stream = OpenStream(bmRead);
  return stream ? stream->Size() : 0;
}

bool TBlobField::IsNull() const {
  if (Modified) return BlobSize() == 0;
  return TField::IsNull();
}

void TBlobField::Clear() { SetAsBytes({}); }

std::vector<std::byte> TBlobField::GetAsBytes() const { return ReadAll<std::vector<std::byte>>(); }

void TBlobField::SetAsBytes(std::span<const std::byte> value) {
  auto stream = OpenStream(bmWrite);
  if (!stream) AccessError("BLOB");
  std::size_t done = 0;
  while (done < value.size()) {
    const auto chunk = static_cast<std::int32_t>(std::min<std::size_t>(value.size() - done, 1 << 20));
    const std::int32_t written = stream->Write(value.data() + done, chunk);
    if (written <= 0) AccessError("BLOB");
    done += static_cast<std::size_t>(written);
  }
  // Closing the stream puts the value into the record.
  stream.reset();
}

std::string TBlobField::GetAsString() const { return ReadAll<std::string>(); }

void TBlobField::SetAsString(const std::string& value) {
  SetAsBytes(std::span<const std::byte>(reinterpret_cast<const std::byte*>(value.data()), value.size()));
}

std::u16string TBlobField::GetAsWideString() const {
  if (DataType() != ftBlob) return Cp1252ToUtf16(GetAsString());
  const std::vector<std::byte> bytes = GetAsBytes();
  std::u16string text(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < text.size(); ++i)
    text[i] = static_cast<char16_t>(std::to_integer<unsigned>(bytes[2 * i]) |
                                    (std::to_integer<unsigned>(bytes[2 * i + 1]) << 8));
  return text;
}

void TBlobField::SetAsWideString(const std::u16string& value) {
  if (DataType() != ftBlob) {
    SetAsString(Utf16ToCp1252(value));
    return;
  }
  std::vector<std::byte> bytes(value.size() * 2);
  for (std::size_t i = 0; i < value.size(); ++i) {
    bytes[2 * i] = static_cast<std::byte>(value[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<std::byte>(value[i] >> 8);
  }
  SetAsBytes(bytes);
}

TPlatformVariant TBlobField::GetAsVariant() const {
  if (IsNull()) return VarNull();
  return VarFromString(GetAsString());
}

void TBlobField::SetVarValue(const TPlatformVariant& value) {
  if (VarIsArray(value)) {
    SetAsBytes(VarToBytes(value));
  } else if (value.VType == varOleStr) {
    SetAsWideString(value.Wide);
  } else {
    SetAsString(VarToStr(value));
  }
}

void TBlobField::LoadFromStream(TStream& source) {
  TMemoryStream contents;
  contents.LoadFromStream(source);
  SetAsBytes(contents.Bytes());
}

void TBlobField::SaveToStream(TStream& dest) const {
  const std::vector<std::byte> bytes = GetAsBytes();
  TMemoryStream(bytes).SaveToStream(dest);
}

void TBlobField::Assign(const TPersistent& source) {
  if (const auto* blob = dynamic_cast<const TBlobField*>(&source)) {
    SetAsBytes(blob->GetAsBytes());
    return;
  }
  TField::Assign(source);
}

void TBlobField::GetText(std::string& text, bool displayText) const {
  if (!displayText && (DataType() == ftMemo || DataType() == ftFmtMemo || DataType() == ftOraClob)) {
    text = GetAsString();
    return;
  }
  text.assign(1, '(');
  text += BlobKindName(DataType());
  text += ')';
  if (!IsNull()) text = AnsiUpperCase(text);
}

}  // namespace platform
