#include "engine/sql/parse/text_width.h"

#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"

namespace vsx {

std::int32_t TextWidthOfType(std::uint8_t advancedType, std::int32_t ownSize) {
  switch (advancedType) {
    case atChar:
    case atString:
    case atWideChar:
    case atWideString:
    case atBytes:
    case atVarBytes:
    case atBlob:
    case atGraphic:
      return ownSize;
    case atShortint:
    case atAutoincShortint:
      return 4;
    case atSmallint:
    case atAutoincSmallint:
      return 6;
    case atInteger:
    case atAutoinc:
    case atAutoincInteger:
      return 11;
    case atLargeint:
    case atAutoincLargeint:
      return 20;
    case atByte:
    case atAutoincByte:
      return 3;
    case atWord:
    case atAutoincWord:
      return 5;
    case atCardinal:
    case atAutoincCardinal:
      return 10;
    case atSingle:
    case atFloat:
    case atExtended:
    case atDate:
    case atTime:
    case atDateTime:
    case atTimeStamp:
      return 26;
    case atLogical:
      return 5;
    case atCurrency:
      return 21;
    case atMemo:
    case atFormattedMemo:
    case atWideMemo:
      return 4096;
    case atGuid:
      return 38;
    default:
      throw EVSXException::CreateFmt(30466, "Unsupported data type '%s'", {AdvancedTypeName(advancedType)});
  }
}

}  // namespace vsx
