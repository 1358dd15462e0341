// engine/sql/components/adv_field_def.h
// TVSXAdvFieldDef and TVSXAdvFieldDefs: a table's columns with everything the
// engine can store about them, in the form programs fill in directly (the
// organiser adds columns by appending to a table's RestructureFieldDefs).
// The conversions to and from the dataset's and the engine's definitions are
// in field_def_conversions.h.
//
// TVSXAdvFieldDef: a column definition (TVSXColumnDefinition,
//   engine/sql/exec/column_definition.h: its members, their values after
//   construction, the rules and the conversions to and from the engine's
//   lists), owned by one list: it cannot be copied, only Assigned.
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

#include <string_view>

#include "engine/sql/components/adv_def_list.h"
#include "engine/sql/exec/column_definition.h"

namespace vsx {

class TVSXAdvFieldDef : public TVSXColumnDefinition {
 public:
  TVSXAdvFieldDef() = default;
  TVSXAdvFieldDef(const TVSXAdvFieldDef&) = delete;
  TVSXAdvFieldDef& operator=(const TVSXAdvFieldDef&) = delete;

  void Assign(const TVSXAdvFieldDef& source) { TVSXColumnDefinition::Assign(source); }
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
