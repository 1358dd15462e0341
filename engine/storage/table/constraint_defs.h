// engine/storage/table/constraint_defs.h
// TVSXConstraintDefs: the constraints of a table, and the PRIMARY KEY or
// UNIQUE constraint that an index implies.
//
//  * AddNotNull, AddCheck, AddPrimaryKey, AddUnique make a constraint of that
//    kind, append it and return it.
//  * Assign clears, then copies each source constraint into a new one of the
//    same kind; names are not checked. A kind other than 0, 2, 3, 4 raises
//    30035 "Not implemented yet".
//  * CreateConstraintFromIndexDef: a primary index adds a PRIMARY KEY named
//    "C_PK", a unique one a UNIQUE named "C_Unique", followed by "$" and each
//    column's field name ("C_PK$A$B"; cut to 255 characters). Its columns are
//    the index's columns (names, ids 0 until resolved), its ObjectRef the
//    index's name and id. Any other index adds nothing and gives null. (The
//    component layer offers it beside the other definition conversions.)
//
// Stream form:
//   size 4  count                      write 10158 / read 10159
//   per constraint: size 1 its ConstraintType (write 10219 / read 10220), then
//   its definition (constraint_def.h)
// A stored type other than 0, 2, 3, 4 raises 30316 "Unknown Constraint Type:
// '%d'".
// Threads: see meta_object_defs.h.
#pragma once

#include <cstdint>

#include "engine/storage/table/constraint_def.h"
#include "engine/storage/table/meta_object_defs.h"

namespace vsx {

class TVSXIndexDef;

class TVSXConstraintDefs : public TVSXDefList<TVSXConstraintDef> {
 public:
  TVSXConstraintDef& GetConstraintDef(std::int32_t index) const { return Get(index); }

  TVSXConstraintDefNotNull& AddNotNull();
  TVSXConstraintDefCheck& AddCheck();
  TVSXConstraintDefPrimary& AddPrimaryKey();
  TVSXConstraintDefUnique& AddUnique();

  void Assign(const TVSXMetaObjectDefs& source) override;
  void LoadFromStream(platform::TStream& stream) override;
  void SaveToStream(platform::TStream& stream) const override;

 protected:
  std::string ClassName() const override { return "TVSXConstraintDefs"; }
  // Type byte, header, three ids, three empty names of the one-byte form.
  std::int64_t MinStoredDef() const override { return 1 + 5 + 12 + 3; }
};

TVSXConstraintDef* CreateConstraintFromIndexDef(const TVSXIndexDef& indexDef, TVSXConstraintDefs& constraintDefs);

}  // namespace vsx
