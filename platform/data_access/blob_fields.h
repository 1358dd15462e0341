// platform/data_access/blob_fields.h
// BLOB fields: TBlobField (ftBlob and the other binary BLOB kinds, ftFmtMemo
// included, as the class library maps them), TMemoField (ftMemo, ftOraClob)
// and TGraphicField (ftGraphic). Their values live outside the record buffer
// and are read and written through the dataset's BLOB streams
// (TDataSet::CreateBlobStream).
//
// Contract (beyond TField's)
//  * GetAsString / GetAsBytes read the whole value; SetAsString / SetAsBytes
//    replace it (through a write stream, which reaches the record when it is
//    closed). Clear writes an empty value; an empty value reads as NULL once
//    the field was written (Modified), else the dataset says.
//  * AsWideString: an ftBlob field (how the engine shows WIDEMEMO columns)
//    holds UTF-16LE code units; the memo kinds hold Windows-1252 text.
//  * AsVariant is the bytes as an 8-bit string (Null when NULL).
//  * DisplayText is the kind in brackets, "(MEMO)" or "(Memo)" when NULL;
//    the edit Text of a memo is its text.
//  * A dataset that gives no stream makes reads empty and writes raise
//    "Cannot access field '%s' as type BLOB".
// Threads: as their dataset.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/data_access/field.h"
#include "platform/stream.h"

namespace platform {

class TBlobField : public TField {
 public:
  explicit TBlobField(TComponent* owner);
  std::string ClassName() const override { return "TBlobField"; }

  bool IsBlobField() const override { return true; }
  TFieldType BlobType() const { return DataType(); }
  // Any BLOB kind (IsBlobFieldType).
  void SetBlobType(TFieldType type);
  // Set when the value was written through a stream since the record was read.
  bool Modified = false;
  std::int64_t BlobSize() const;
  void FreeBuffers() override { Modified = false; }

  bool IsNull() const override;
  void Clear() override;
  std::string GetAsString() const override;
  void SetAsString(const std::string& value) override;
  std::u16string GetAsWideString() const override;
  void SetAsWideString(const std::u16string& value) override;
  std::vector<std::byte> GetAsBytes() const override;
  void SetAsBytes(std::span<const std::byte> value) override;
  TPlatformVariant GetAsVariant() const override;

  void LoadFromStream(TStream& source);
  void SaveToStream(TStream& dest) const;
  void Assign(const TPersistent& source) override;
  using TField::Assign;

 protected:
  TBlobField(TComponent* owner, TFieldType type);
  void GetText(std::string& text, bool displayText) const override;
  void SetVarValue(const TPlatformVariant& value) override;
  void CheckTypeSize(int size) const override;

 private:
  std::unique_ptr<TStream> OpenStream(TBlobStreamMode mode) const;
  // The whole value, as bytes or as text.
  template <class Bytes>
  Bytes ReadAll() const;
};

class TMemoField : public TBlobField {
 public:
  explicit TMemoField(TComponent* owner) : TBlobField(owner, ftMemo) {}
  std::string ClassName() const override { return "TMemoField"; }
};

class TGraphicField : public TBlobField {
 public:
  explicit TGraphicField(TComponent* owner) : TBlobField(owner, ftGraphic) {}
  std::string ClassName() const override { return "TGraphicField"; }
};

}  // namespace platform
