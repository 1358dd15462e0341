// engine/sql/components/adv_field_def.h
// TVSXAdvFieldDef and TVSXAdvFieldDefs: a table's columns with everything the
// engine can store about them, in the form programs fill in directly (the
// organiser adds columns by appending to a table's RestructureFieldDefs).
// The conversions to and from the dataset's and the engine's definitions are
// in field_def_conversions.h.
//
// TVSXAdvFieldDef, values after construction in brackets:
//   Name [""]; FieldNo [-1]: the number of the existing column it describes
//   (its position in the engine's field list), -1 for a new column;
//   DataType [0]: the advanced (SQL) type 1-36 (sql_types.h); Required
//   [false]: NOT NULL; Size [0]: length of string and byte-string types;
//   DefaultValue, MinValue, MaxValue [NULL]: the default and the bounds of a
//   range CHECK; AutoincIncrement [1], AutoincInitialValue [0],
//   AutoincMinValue [0], AutoincMaxValue [INT64_MAX], AutoincCycled [false];
//   BLOBCompressionAlgorithm [0 none; 1 ZLIB, 2 BZIP, 3 PPM],
//   BLOBCompressionMode [0; the level 1-9], BLOBBlockSize [102400].
//   Nothing is checked here: the table component validates before it creates
//   a table.
//
// TVSXAdvFieldDefs: an ordered list of owned definitions.
//  * FindFieldDef: the first definition whose name equals the given one
//    ignoring case (the one collation's case-insensitive comparison of
//    zero-terminated texts: a name is compared up to its first zero byte);
//    nullptr when none.
//  * DeleteFieldDef frees and removes the first such definition; none:
//    EVSXException 30349 "Field '%s' not found".
//  * Assign clears, then appends copies (values copied, never shared).
// Ownership: a definition owns its three values; the list owns its
//  definitions (adv_def_list.h).
// Threads: a list belongs to one owner at a time.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "engine/sql/components/adv_def_list.h"
#include "engine/sql/values/variant.h"

namespace vsx {

class TVSXAdvFieldDef {
 public:
  static constexpr std::int32_t kDefaultBlobBlockSize = 102400;

  TVSXAdvFieldDef() = default;
  TVSXAdvFieldDef(const TVSXAdvFieldDef&) = delete;
  TVSXAdvFieldDef& operator=(const TVSXAdvFieldDef&) = delete;

  void Assign(const TVSXAdvFieldDef& source);

  std::string Name;
  std::int32_t FieldNo = -1;
  std::uint8_t DataType = 0;
  bool Required = false;
  std::int32_t Size = 0;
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

class TVSXAdvFieldDefs : public TVSXAdvDefList<TVSXAdvFieldDef> {
 public:
  TVSXAdvFieldDef& AddFieldDef() { return Add(); }
  TVSXAdvFieldDef* FindFieldDef(std::string_view name) const;
  void DeleteFieldDef(std::string_view name);
  void Assign(const TVSXAdvFieldDefs& source) {
    AssignFrom(source, [](const TVSXAdvFieldDef&) { return true; });
  }
};

}  // namespace vsx
