// platform/data_access/field_classes.h
// The field class for each field type, as datasets make their default
// fields (TFieldDef::CreateField):
//   ftString ftFixedChar TStringField   ftWideString TWideStringField   ftGuid TGuidField
//   ftSmallint TSmallintField   ftInteger TIntegerField   ftWord TWordField
//   ftAutoInc TAutoIncField     ftLargeint TLargeintField
//   ftFloat TFloatField         ftCurrency TCurrencyField   ftBoolean TBooleanField
//   ftDate TDateField   ftTime TTimeField   ftDateTime TDateTimeField
//   ftTimeStamp TSQLTimeStampField       ftBytes TBytesField   ftVarBytes TVarBytesField
//   ftMemo ftOraClob TMemoField   ftGraphic TGraphicField
//   ftBlob ftFmtMemo ftParadoxOle ftDBaseOle ftTypedBinary ftOraBlob TBlobField
// Other types (ftBCD, ftADT, ftCursor...) have no field class here.
// Threads: pure functions.
#pragma once

#include "platform/field_type.h"

namespace platform {

class TComponent;
class TField;

bool HasFieldClass(TFieldType type) noexcept;
// A new field of the type's class with the given owner (its DataType set for
// the BLOB kinds), or nullptr when the type has no class.
TField* CreateFieldOfType(TFieldType type, TComponent* owner);

}  // namespace platform
