// engine/sql/components/adv_index_def.h
// TVSXAdvIndexDef and TVSXAdvIndexDefs: a table's indexes with everything the
// engine can store about them (descending and case-insensitive columns,
// indexed lengths), in the form programs fill in directly. The conversions
// to and from the dataset's and the engine's definitions are in
// index_def_conversions.h.
//
// TVSXAdvIndexDef (all texts empty after construction):
//   Name; Fields: the columns in key order, names separated by ";" (a ","
//   is accepted too); DescFields, CaseInsFields: the columns sorted
//   descending, compared without case; Options: the dataset's index options
//   (ixPrimary, ixUnique, ixDescending and ixCaseInsensitive are used) [none];
//   MaxIndexedSizes: numbers separated by ";", the indexed length of each
//   column in order; Temporary [false]: the index lives for one session.
//
// TVSXAdvIndexDefs: an ordered list of owned definitions.
//  * Assign(source, skipTemporary) clears and appends copies; with
//    skipTemporary it leaves out every Temporary definition and every one
//    whose name, upper-cased, contains "TEMPORARY" (the engine names its
//    temporary indexes so).
// Ownership: the list owns its definitions (adv_def_list.h).
// Threads: a list belongs to one owner at a time.
#pragma once

#include <string>

#include "engine/sql/components/adv_def_list.h"
#include "platform/data_access/data_set_types.h"

namespace vsx {

// A plain value: copied whole.
struct TVSXAdvIndexDef {
  std::string Name;
  std::string Fields;
  std::string DescFields;
  std::string CaseInsFields;
  platform::TIndexOptions Options = 0;
  std::string MaxIndexedSizes;
  bool Temporary = false;
};

class TVSXAdvIndexDefs : public TVSXAdvDefList<TVSXAdvIndexDef> {
 public:
  TVSXAdvIndexDef& AddIndexDef() { return Add(); }
  void Assign(const TVSXAdvIndexDefs& source, bool skipTemporary);
};

}  // namespace vsx
