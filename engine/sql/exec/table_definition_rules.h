// engine/sql/exec/table_definition_rules.h
// The rules a table's definitions must pass before the engine creates the
// table, at the level of engine values: the SQL statements apply them to
// their column definitions, the table component to its advanced
// definitions.
//
//  * RefuseInTransaction(Session, Code, Operation): a structure change
//    inside an explicit transaction of the session raises Code "Cannot
//    perform '%s' operation on a database in transaction" with Operation
//    (20182 CreateTable, 20183 DeleteTable, 20181 RenameTable, 20179
//    RenameField, 20175 AddIndex, 20177 DeleteIndex, 20180
//    RestructureTable).
//  * PrepareDefaultValue(Value, AdvancedType): a non-NULL value whose text
//    is empty becomes NULL; a text that is a per-row default expression
//    (NOW, CURRENT_DATE ...; IsDefaultValueExpression) stays text; any
//    other value is converted to the column's base type (conversion errors
//    pass on).
//  * PrepareBoundValue(Value, AdvancedType): MINVALUE / MAXVALUE bounds:
//    empty text becomes NULL, any other value is converted.
//  * PreparedSize(AdvancedType, Size): 38 for GUID, Size for the string and
//    byte-string types, 0 for every other type.
//  * ValidateColumn(FieldNo, Name, AdvancedType, Size, Algorithm, Mode,
//    TableName): 30499 "Missing field name. FieldNo=%d, table '%s'" for an
//    empty name; 30453 "Cannot create table '%s' with field: %s %s(%d)" for
//    a string type (GUID included) or BYTES / VARBYTES with Size 0 or below
//    (the base type's name); 20257 "Invalid BlobCompressionMode (must be in
//    1..9 range) for blob field '%s'. Cannot create table '%s'" for a BLOB
//    column compressed with a mode of 0 or above 9.
//  * NormaliseIndexColumnLengths(Indexes, Fields): a column keeps an
//    indexed length above 0 when its field is a string or byte-string
//    column or is not among Fields; every other column gets 20.
// Threads: pure functions over the caller's values.
#pragma once

#include <cstdint>
#include <string_view>

namespace vsx {

class TVSXBaseSession;
class TVSXFieldDefs;
class TVSXIndexDefs;
class TVSXVariant;

void RefuseInTransaction(const TVSXBaseSession& session, int code, std::string_view operation);

void PrepareDefaultValue(TVSXVariant& value, std::uint8_t advancedType);
void PrepareBoundValue(TVSXVariant& value, std::uint8_t advancedType);
std::int32_t PreparedSize(std::uint8_t advancedType, std::int32_t size) noexcept;

void ValidateColumn(std::int32_t fieldNo, std::string_view name, std::uint8_t advancedType, std::int32_t size,
                    std::uint8_t compressionAlgorithm, std::uint8_t compressionMode,
                    std::string_view tableName);

void NormaliseIndexColumnLengths(TVSXIndexDefs& indexes, const TVSXFieldDefs& fields);

}  // namespace vsx
