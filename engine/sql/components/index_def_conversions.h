// engine/sql/components/index_def_conversions.h
// Conversions of a table's indexes between its three descriptions: the
// dataset's TIndexDefs (platform/data_access/index_defs.h), the advanced
// definitions (adv_index_def.h) and the engine's index definitions
// (engine/storage/table/index_defs.h). Each list conversion clears its target
// first. The PRIMARY KEY or UNIQUE constraint an index implies comes from
// CreateConstraintFromIndexDef (engine/storage/table/constraint_defs.h).
//
// Name lists (Fields, DescFields, CaseInsFields, MaxIndexedSizes):
// SplitFieldNames turns every "," into ";" and then takes the entries one by
// one up to each ";", trimmed of blanks and control characters. An empty
// entry between two separators is kept (so "10;;30" gives the third column
// the length 30); an empty text gives no entry, and a final ";" adds none.
//
// AdvIndexDefToEngineIndexDef(adv, engine, fieldDefs):
//  1. An empty Name raises 20048 "Invalid index name '%s'"; empty Fields
//     20049 "Cannot find index field '%s'" (both with the empty text).
//  2. Name (cut to 255 characters); Unique := ixUnique in Options, Primary :=
//     ixPrimary, Temporary := Temporary.
//  3. One column per entry of Fields, in order. Column I:
//     - its field must be in fieldDefs (FieldDefExists): else 20050 "Cannot
//       find index field '%s'" with the entry;
//     - descending when the name is in DescFields, or, with DescFields empty,
//       when Options has ixDescending; case-insensitive likewise with
//       CaseInsFields and ixCaseInsensitive (names compared ignoring case);
//     - indexed length: entry I of MaxIndexedSizes when there is one and it
//       is not empty, read as an integer (platform StrToInt: EConvertError
//       "'%s' is not a valid integer value"); else 20.
// EngineIndexDefToAdvIndexDef: Name; Fields, DescFields (descending columns),
//  CaseInsFields (case-insensitive columns) and MaxIndexedSizes (each
//  column's length) joined by ";"; Options := ixUnique when unique, plus
//  ixPrimary when primary; Temporary. Round trip: the engine definition made
//  back from it has the same columns, flags and lengths.
// AdvIndexDefsToIndexDefs / IndexDefsToAdvIndexDefs: Name, Fields,
//  DescFields, CaseInsFields and Options (the dataset form has no lengths
//  and no Temporary: MaxIndexedSizes empty, Temporary false).
// Threads: pure functions over the lists given; the caller owns them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/sql/components/adv_index_def.h"
#include "engine/storage/table/constraint_defs.h"
#include "engine/storage/table/index_defs.h"
#include "platform/data_access/field_defs.h"
#include "platform/data_access/index_defs.h"

namespace vsx {

void SplitFieldNames(std::vector<std::string>& list, std::string_view text);

void AdvIndexDefToEngineIndexDef(const TVSXAdvIndexDef& advIndexDef, TVSXIndexDef& engineIndexDef,
                                 const platform::TFieldDefs& fieldDefs);
void AdvIndexDefsToEngineIndexDefs(const TVSXAdvIndexDefs& advDefs, TVSXIndexDefs& engineIndexDefs,
                                   const platform::TFieldDefs& fieldDefs);
void EngineIndexDefToAdvIndexDef(const TVSXIndexDef& engineIndexDef, TVSXAdvIndexDef& advIndexDef);
void EngineIndexDefsToAdvIndexDefs(const TVSXIndexDefs& engineIndexDefs, TVSXAdvIndexDefs& advDefs);
void AdvIndexDefsToIndexDefs(const TVSXAdvIndexDefs& advDefs, platform::TIndexDefs& indexDefs);
void IndexDefsToAdvIndexDefs(const platform::TIndexDefs& indexDefs, TVSXAdvIndexDefs& advDefs);

}  // namespace vsx
