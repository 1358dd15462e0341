/*
 * Ties a table's constraints to its fields and indexes: names are looked up in the table's
 * managers and the ids found are stored in the constraints. Constraints implied by an index are
 * added and removed along with it. Adding goes through ResolveConstraint, so the index and its
 * fields must already be in the managers' lists; removal goes by the stored index id, not by name.
 */
#include "engine/storage/table/constraint_manager.h"

#include <string>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/file/random_source.h"
#include "engine/storage/table/field_manager.h"
#include "engine/storage/table/index_manager.h"
#include "engine/storage/table/table_data.h"

namespace vsx {
namespace {

const TVSXFieldDef* FindField(const TVSXTableData& table, const std::string& name) {
  // A table without a field manager gives null, which callers report just like a missing field.
  const TVSXBaseFieldManager* fields = table.FieldManager();
  return fields ? fields->FieldDefs().FindByName(name) : nullptr;
}

const TVSXIndexDef* FindIndex(const TVSXTableData& table, const std::string& name) {
  const TVSXBaseIndexManager* indexes = table.IndexManager();
  return indexes ? indexes->IndexDefs().FindByName(name) : nullptr;
}

}  // namespace

void TVSXBaseConstraintManager::ResolveConstraint(TVSXConstraintDef& def) const {
  switch (def.ConstraintType()) {
    case ctPrimaryKey:
    case ctUnique: {
      // Both kinds resolve alike; the flag only selects the error code.
      const bool primary = def.ConstraintType() == ctPrimaryKey;
      const TVSXIndexDef* index = FindIndex(m_tableData, def.ObjectRef().Name);
      if (!index)
        throw EVSXException::CreateFmt(primary ? 30325 : 30326, "Index '%s' not found", {def.ObjectRef().Name});
      def.ObjectRef().ID = index->ObjectID();
      // The cast relies on types 0 and 2 belonging to TVSXConstraintDefUnique and its descendant.
      // Ids are stored as they are found, so a missing field raises with the earlier columns
      // already updated.
      for (TVSXObjectRef& column : static_cast<TVSXConstraintDefUnique&>(def).Columns()) {
        const TVSXFieldDef* field = FindField(m_tableData, column.Name);
        if (!field) throw EVSXException::CreateFmt(primary ? 30331 : 30332, "Field '%s' not found", {column.Name});
        column.ID = field->ObjectID();
      }
      return;
    }
    case ctNotNull:
    case ctCheck: {
      const TVSXFieldDef* field = FindField(m_tableData, def.ObjectRef().Name);
      if (!field) throw EVSXException::CreateFmt(30027, "Field '%s' not found", {def.ObjectRef().Name});
      def.ObjectRef().ID = field->ObjectID();
      return;
    }
    default:
      throw EVSXException(30037, "Not implemented yet");
  }
}

void TVSXBaseConstraintManager::ResolveAll() const {
  for (std::int32_t i = 0; i < m_constraintDefs.GetCount(); ++i) ResolveConstraint(m_constraintDefs.Get(i));
}

void TVSXBaseConstraintManager::NameConstraints() {
  for (std::int32_t i = 0; i < m_constraintDefs.GetCount(); ++i) {
    TVSXConstraintDef& def = m_constraintDefs.Get(i);
    // Existing names are kept, so running this again changes nothing.
    if (!def.Name().empty()) continue;
    std::string base;
    if (def.ConstraintType() == ctNotNull) {
      base = "$C_NotNull$";
    } else if (def.ConstraintType() == ctCheck) {
      base = "$C_Check$";
    } else {
      throw EVSXException(30038, "Not implemented yet");
    }
    // A NOT NULL on field F of table T gets "$C_NotNull$T$F". Names are set as the loop goes, so a
    // second unnamed one on the same field finds that name taken and gets a number after it, such
    // as "$C_NotNull$T$F123".
    base += m_tableData.TableName() + "$" + def.ObjectRef().Name;
    std::string name = ShortStringOf(base);
    while (m_constraintDefs.IndexOfName(name) != -1) name = ShortStringOf(base + std::to_string(RandomBelow(65535)));
    def.SetName(name);
  }
}

void TVSXBaseConstraintManager::AddConstraintForIndex(const TVSXIndexDef& indexDef) {
  TVSXConstraintDef* added = CreateConstraintFromIndexDef(indexDef, m_constraintDefs);
  if (!added) return;
  // The object id is drawn only once a constraint exists, so an index that is neither primary nor
  // unique uses none up.
  added->SetObjectID(m_tableData.GetNextObjectID());
  ResolveConstraint(*added);
}

void TVSXBaseConstraintManager::RemoveConstraintForIndex(std::int32_t indexID) {
  for (std::int32_t i = 0; i < m_constraintDefs.GetCount(); ++i) {
    const TVSXConstraintDef& def = m_constraintDefs.Get(i);
    // The type is tested as well as the id because in NOT NULL and CHECK constraints ObjectRef.ID
    // is a field's id, not an index's.
    if ((def.ConstraintType() == ctPrimaryKey || def.ConstraintType() == ctUnique) && def.ObjectRef().ID == indexID) {
      // The deletion ends the loop at once: def no longer refers to a live constraint, and the
      // count has changed.
      m_constraintDefs.Delete(i);
      return;
    }
  }
}

}  // namespace vsx
