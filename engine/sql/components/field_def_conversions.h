// engine/sql/components/field_def_conversions.h
// Conversions of a table's columns between its three descriptions: the
// dataset's TFieldDefs (platform/data_access/field_defs.h), the advanced
// definitions (adv_field_def.h) and the engine's field and constraint lists
// (engine/storage/table/field_defs.h, constraint_defs.h). Each conversion
// clears its target list first; a failure leaves the definitions converted
// before it in the target.
//
// What each form keeps, so what a round trip loses:
//  * The dataset form has name, field type, size and Required. A field type
//    maps to the first advanced type of the SQL type table with that field
//    type (sql_types.h): WIDESTRING comes back as WIDECHAR, the AUTOINC
//    kinds as AUTOINC (AUTOINCLARGEINT as LARGEINT), SHORTINT as SMALLINT,
//    BYTE as WORD, CARDINAL as LARGEINT, SINGLE and EXTENDED as FLOAT,
//    WIDEMEMO as BLOB. An advanced type without a field type gives
//    ftUnknown; a field type without an advanced type raises 30289
//    "Unknown DataType: '%s'" (the field type's ordinal).
//  * The advanced and the engine forms keep everything: Required becomes a
//    NOT NULL constraint, MinValue / MaxValue a CHECK constraint on the
//    column, and back.
//
// The conversions:
//  FieldDefsToEngineFieldDefs: name (cut to 255 characters), advanced type,
//   size. The engine field derives its base type: 30007 "Unsupported data
//   type '%s'" when there is none or the size is out of range.
//  AdvFieldDefsToFieldDefs: Name, field type, Size, Required (the dataset's
//   list refuses an empty or repeated name, platform's messages).
//  FieldDefsToAdvFieldDefs: name, advanced type, Size, Required; the rest at
//   the construction values.
//  AdvFieldDefsToEngineDefs: per definition an engine field with Name,
//   DataType and Size (30007 as above), the BLOB settings (a block size of
//   0 or below becomes 102400), the autoinc settings and a copy of the
//   default. Unless skipConstraints: Required adds a NOT NULL constraint and
//   a non-NULL MinValue or MaxValue a CHECK constraint with copies of both,
//   each naming its field (ObjectRef: the field's name and object id; the
//   constraint manager resolves ids and names unnamed constraints). Then a
//   PRIMARY KEY or UNIQUE constraint for each primary or unique engine index
//   (CreateConstraintFromIndexDef, constraint_defs.h). Each definition is
//   converted as the SQL statements convert a column (AddEngineColumn,
//   engine/sql/exec/column_definition.h); values are taken as they are.
//  EngineDefsToAdvFieldDefs: per engine field a definition with its name,
//   its position in engineFieldDefs as FieldNo, type, size (0 for GUID), the
//   autoinc and BLOB settings (a compression algorithm other than 1, 2, 3
//   becomes 0) and a copy of the default (ReadEngineColumn). Then per
//   constraint (ReadColumnConstraints, Refuse): PRIMARY KEY and UNIQUE are
//   passed over; NOT NULL makes its column Required; CHECK copies its bounds
//   into MinValue and MaxValue. A constraint's column is the field of
//   tableFieldDefs with the constraint's field id (ObjectRef ID): none
//   raises 30032 (NOT NULL) or 30031 (CHECK) "Field #%d not found"; the
//   definitions changed are those made from engine fields with that id
//   (none when the column is not shown). Another constraint kind raises
//   30039 "Not implemented yet". The SQL statements read a table the same
//   way, but keep an unknown algorithm and pass over a constraint they
//   cannot place.
//  EngineDefsToFieldDefs: per engine field its name, field type, a size only
//   for the string and byte-string types other than GUID, Required false;
//   then each NOT NULL constraint whose field id is in engineFieldDefs makes
//   the dataset definition of that field's name Required, unless it is
//   ftAutoInc (an autoinc column is filled by the engine, never by the user).
//   A list that already holds exactly those definitions (numbered 1..n, no
//   other attribute) is left as it is, its definitions the same objects.
//  FieldDefExists: a dataset definition whose name equals name after both
//   are upper-cased (Windows-1252).
// Threads: pure functions over the lists given; the caller owns them.
#pragma once

#include <string_view>

#include "engine/sql/components/adv_field_def.h"
#include "engine/storage/table/constraint_defs.h"
#include "engine/storage/table/field_defs.h"
#include "engine/storage/table/index_defs.h"
#include "platform/data_access/field_defs.h"

namespace vsx {

void FieldDefsToEngineFieldDefs(const platform::TFieldDefs& fieldDefs, TVSXFieldDefs& engineFieldDefs);
void AdvFieldDefsToFieldDefs(const TVSXAdvFieldDefs& advDefs, platform::TFieldDefs& fieldDefs);
void FieldDefsToAdvFieldDefs(const platform::TFieldDefs& fieldDefs, TVSXAdvFieldDefs& advDefs);
void AdvFieldDefsToEngineDefs(const TVSXAdvFieldDefs& advDefs, TVSXFieldDefs& engineFieldDefs,
                              const TVSXIndexDefs& engineIndexDefs, bool skipConstraints,
                              TVSXConstraintDefs& constraintDefs);
void EngineDefsToAdvFieldDefs(const TVSXFieldDefs& engineFieldDefs, const TVSXFieldDefs& tableFieldDefs,
                              const TVSXConstraintDefs& constraintDefs, TVSXAdvFieldDefs& advDefs);
void EngineDefsToFieldDefs(const TVSXFieldDefs& engineFieldDefs, const TVSXConstraintDefs& constraintDefs,
                           platform::TFieldDefs& fieldDefs);
bool FieldDefExists(const platform::TFieldDefs& fieldDefs, std::string_view name);

}  // namespace vsx
