// platform/data_access/field_classes.cpp
#include "platform/data_access/field_classes.h"

#include "platform/data_access/blob_fields.h"
#include "platform/data_access/boolean_field.h"
#include "platform/data_access/bytes_fields.h"
#include "platform/data_access/date_time_fields.h"
#include "platform/data_access/numeric_fields.h"
#include "platform/data_access/string_fields.h"

namespace platform {

// Decides which field class stands for a field type: one function answers whether there is one,
// the other constructs it. Types a switch does not name fall to IsBlobFieldType, so a type added
// to only one switch makes the two answers disagree. No state is kept between calls, and
// TFieldDef::CreateField turns a null result into a database error.
bool HasFieldClass(TFieldType type) noexcept {
  switch (type) {
    case ftString: case ftFixedChar: case ftWideString: case ftGuid:
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint:
    case ftFloat: case ftCurrency: case ftBoolean:
    case ftDate: case ftTime: case ftDateTime: case ftTimeStamp:
    case ftBytes: case ftVarBytes:
      return true;
    default:
      return IsBlobFieldType(type);
  }
}

TField* CreateFieldOfType(TFieldType type, TComponent* owner) {
  switch (type) {
    case ftString: return new TStringField(owner);
    case ftFixedChar: {
      auto* field = new TStringField(owner);
      // ftFixedChar shares its class with ftString; without this flag the new field would be set
      // up just like a plain string field.
      field->SetFixedChar(true);
      return field;
    }
    case ftWideString: return new TWideStringField(owner);
    case ftGuid: return new TGuidField(owner);
    case ftSmallint: return new TSmallintField(owner);
    case ftInteger: return new TIntegerField(owner);
    case ftWord: return new TWordField(owner);
    case ftAutoInc: return new TAutoIncField(owner);
    case ftLargeint: return new TLargeintField(owner);
    case ftFloat: return new TFloatField(owner);
    case ftCurrency: return new TCurrencyField(owner);
    case ftBoolean: return new TBooleanField(owner);
    case ftDate: return new TDateField(owner);
    case ftTime: return new TTimeField(owner);
    case ftDateTime: return new TDateTimeField(owner);
    case ftTimeStamp: return new TSQLTimeStampField(owner);
    case ftBytes: return new TBytesField(owner);
    case ftVarBytes: return new TVarBytesField(owner);
    case ftMemo:
    case ftOraClob: {
      auto* field = new TMemoField(owner);
      // One class serves both memo kinds, so the requested type is handed on to keep them
      // distinguishable.
      field->SetBlobType(type);
      return field;
    }
    case ftGraphic: return new TGraphicField(owner);
    default:
      // Tested before anything is allocated, so an unsupported type returns nullptr with nothing
      // to free. The remaining BLOB kinds share TBlobField and differ by the type set below.
      if (!IsBlobFieldType(type)) return nullptr;
      auto* field = new TBlobField(owner);
      field->SetBlobType(type);
      return field;
  }
}

}  // namespace platform
