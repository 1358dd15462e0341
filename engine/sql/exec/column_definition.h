// engine/sql/exec/column_definition.h
// TVSXColumnDefinition: one column of a table with everything the engine
// stores about it, in the form a definition is edited in, and its
// conversions to and from the engine's field and constraint lists. The
// data definition statements' table definition (table_definition.h) holds
// these; the table component's advanced field definition derives from it,
// so both sides convert through the same code.
//
// Members, values after construction in brackets:
//   Name [""]; FieldNo [-1]: the number of the existing column it describes
//   (its position in the engine's field list), -1 for a new column;
//   DataType [0]: the advanced (SQL) type 1-36 (sql_types.h); Size [0]:
//   length of string and byte-string types; Required [false]: NOT NULL;
//   DefaultValue, MinValue, MaxValue [NULL]: the default and the bounds of a
//   range CHECK; AutoincIncrement [1], AutoincInitialValue [0],
//   AutoincMinValue [0], AutoincMaxValue [INT64_MAX], AutoincCycled [false];
//   BLOBCompressionAlgorithm [0 none; 1 ZLIB, 2 BZIP, 3 PPM],
//   BLOBCompressionMode [0; the level 1-9], BLOBBlockSize [102400].
//   Nothing is checked on assignment: ValidateColumn checks.
//  * Assign: copies every member (values copied, never shared).
//
// The rules of table_definition_rules.h over a column:
//  * PrepareColumn: in place, the default and the bounds converted to the
//    column's type (PrepareDefaultValue, PrepareBoundValue) and Size made
//    PreparedSize.
//  * ValidateColumn(FieldNo, Column, TableName): ValidateColumn with the
//    column's prepared size (the column itself may be unprepared).
//
// The conversions:
//  * AddEngineColumn(Column, Fields, Constraints, AddConstraints): appends
//    to Fields an engine field with Name, DataType and Size (30007
//    "Unsupported data type '%s'" when the type has no base type or the
//    size is out of range), the BLOB settings (a block size of 0 or below
//    becomes 102400), the autoinc settings and a copy of the default. With
//    AddConstraints, Required appends a NOT NULL constraint and a non-NULL
//    MinValue or MaxValue a CHECK constraint with copies of both, each
//    naming the field (ObjectRef: the field's name and object id). Values
//    are taken as they are: prepare the column first where that is wanted.
//  * ReadEngineColumn(Field, FieldNo, Column): the column's name, FieldNo,
//    type, size (0 for GUID, which always stores 38), autoinc and BLOB
//    settings as stored, and a copy of the default. Required and the bounds
//    are left alone: they come from the constraints.
//  * ReadColumnConstraints(ShownFields, TableFields, Constraints, Unplaced,
//    ColumnOf): per constraint, NOT NULL makes Required and CHECK copies its
//    bounds into MinValue and MaxValue, on every column ColumnOf(i) made
//    from ShownFields[i] whose object id is the constraint's field id
//    (ObjectRef ID; a projection may show one field more than once, or not
//    at all); PRIMARY KEY and UNIQUE are passed over. A NOT NULL or CHECK
//    constraint whose field id is not in TableFields, or a constraint of
//    another kind: Skip passes it over; Refuse raises 30032 (NOT NULL) or
//    30031 (CHECK) "Field #%d not found", or 30039 "Not implemented yet".
// Threads: pure functions over the caller's values.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>

#include "engine/sql/values/variant.h"
#include "engine/storage/table/field_def.h"

namespace vsx {

class TVSXConstraintDefs;
class TVSXFieldDefs;

struct TVSXColumnDefinition {
  static constexpr std::int32_t kDefaultBlobBlockSize = TVSXFieldDef::kDefaultBlobBlockSize;

  void Assign(const TVSXColumnDefinition& source);

  std::string Name;
  std::int32_t FieldNo = -1;
  std::uint8_t DataType = 0;
  std::int32_t Size = 0;
  bool Required = false;
  TVSXVariant DefaultValue;
  TVSXVariant MinValue;
  TVSXVariant MaxValue;
  std::int64_t AutoincIncrement = 1;
  std::int64_t AutoincInitialValue = 0;
  std::int64_t AutoincMinValue = 0;
  std::int64_t AutoincMaxValue = std::numeric_limits<std::int64_t>::max();
  bool AutoincCycled = false;
  std::uint8_t BLOBCompressionAlgorithm = 0;
  std::uint8_t BLOBCompressionMode = 0;
  std::int32_t BLOBBlockSize = kDefaultBlobBlockSize;
};

void PrepareColumn(TVSXColumnDefinition& column);
void ValidateColumn(std::int32_t fieldNo, const TVSXColumnDefinition& column, std::string_view tableName);

void AddEngineColumn(const TVSXColumnDefinition& column, TVSXFieldDefs& fields,
                     TVSXConstraintDefs& constraints, bool addConstraints);
void ReadEngineColumn(const TVSXFieldDef& field, std::int32_t fieldNo, TVSXColumnDefinition& column);

// What ReadColumnConstraints does with a constraint it cannot place.
enum class TVSXUnplacedConstraint : std::uint8_t { Skip, Refuse };

void ReadColumnConstraints(const TVSXFieldDefs& shownFields, const TVSXFieldDefs& tableFields,
                           const TVSXConstraintDefs& constraints, TVSXUnplacedConstraint unplaced,
                           const std::function<TVSXColumnDefinition&(std::int32_t)>& columnOf);

}  // namespace vsx
