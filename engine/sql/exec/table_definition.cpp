/*
 * Holds a table's structure in memory between an existing table and a new one. ReadFrom fills it
 * from an open cursor, which OpenWithFieldLists can prepare; statements then change columns and
 * indexes, and BuildEngineDefinitions turns the result into the three lists that describe a table
 * to the engine. Columns are matched by name for lookups, but by position when constraints are
 * read.
 */
#include "engine/sql/exec/table_definition.h"

#include <stdexcept>

#include "engine/sql/exec/table_definition_rules.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/table/constraint_defs.h"
#include "engine/storage/table/cursor.h"
#include "engine/storage/table/field_defs.h"
#include "engine/storage/table/meta_object_def.h"

namespace vsx {

void OpenWithFieldLists(TVSXCursor& cursor) {
  TVSXFieldDefs fields;
  TVSXIndexDefs indexes;
  TVSXConstraintDefs constraints;
  cursor.OpenTable(fields, indexes, constraints);
  cursor.InitFieldDefs();
}

TVSXColumnDefinition& TVSXTableDefinition::AddColumn() {
  // Each column has its own heap object, so the returned reference stays valid while later calls
  // grow the vector; it ends when the column is deleted or ReadFrom clears the list.
  m_columns.push_back(std::make_unique<TVSXColumnDefinition>());
  return *m_columns.back();
}

TVSXColumnDefinition* TVSXTableDefinition::FindColumn(std::string_view name) const noexcept {
  for (const auto& column : m_columns)
    if (SameDefinitionName(column->Name, name)) return column.get();
  return nullptr;
}

void TVSXTableDefinition::DeleteColumn(std::string_view name) {
  for (auto it = m_columns.begin(); it != m_columns.end(); ++it) {
    if (SameDefinitionName((*it)->Name, name)) {
      m_columns.erase(it);
      // The erase has invalidated the iterator, so the loop must end here; only the first match
      // goes.
      return;
    }
  }
  throw EVSXException::CreateFmt(30349, "Field '%s' not found", {std::string(name)});
}

void TVSXTableDefinition::ReadFrom(const TVSXCursor& cursor) {
  m_columns.clear();
  m_indexes.Clear();
  // Caller misuse: the cursor must be open with its field lists made.
  if (!cursor.TableFieldDefs) throw std::logic_error("table definition read from a closed cursor");
  const TVSXFieldDefs& fields = *cursor.TableFieldDefs;
  for (std::int32_t i = 0; i < fields.GetCount(); ++i)
    ReadEngineColumn(fields.GetFieldDef(i), i, AddColumn());
  // Columns were added in field order above, so field i is column i and the callback can find its
  // column by index alone.
  if (cursor.ConstraintDefs)
    ReadColumnConstraints(fields, fields, *cursor.ConstraintDefs, TVSXUnplacedConstraint::Skip,
                          [this](std::int32_t i) -> TVSXColumnDefinition& { return Column(i); });
  if (cursor.IndexDefs) {
    for (std::int32_t i = 0; i < cursor.IndexDefs->GetCount(); ++i) {
      const TVSXIndexDef& index = cursor.IndexDefs->GetIndexDef(i);
      if (index.Temporary()) continue;
      TVSXIndexDef& copy = m_indexes.AddCreated();
      copy.Assign(index);
      // Assign also brought the stored index's root page and object id; -1 in both keeps the copy
      // from referring to that index.
      copy.SetRootPage(-1);
      copy.SetObjectID(-1);
    }
  }
}

void TVSXTableDefinition::BuildEngineDefinitions(std::string_view tableName, TVSXFieldDefs& fields,
                                                 TVSXIndexDefs& indexes,
                                                 TVSXConstraintDefs& constraints) const {
  fields.Clear();
  indexes.Clear();
  constraints.Clear();
  for (std::int32_t i = 0; i < ColumnCount(); ++i) {
    ValidateColumn(i, Column(i), tableName);
    TVSXColumnDefinition prepared;
    // Column() gives a mutable reference even in this const method, so preparing it in place would
    // alter the stored definition.
    prepared.Assign(Column(i));
    PrepareColumn(prepared);
    AddEngineColumn(prepared, fields, constraints, true);
  }
  for (std::int32_t i = 0; i < m_indexes.GetCount(); ++i) {
    const TVSXIndexDef& source = m_indexes.GetIndexDef(i);
    if (source.Name().empty())
      throw EVSXException::CreateFmt(20048, "Invalid index name '%s'", {source.Name()});
    if (source.GetColumnCount() == 0)
      throw EVSXException::CreateFmt(20049, "Cannot find index field '%s'", {std::string()});
    for (std::int32_t c = 0; c < source.GetColumnCount(); ++c) {
      const std::string& name = source.GetColumn(c).FieldName;
      // The lookup runs against the fields built by the loop above, which is why columns have to
      // come before indexes.
      if (!fields.FindByName(name))
        throw EVSXException::CreateFmt(20050, "Cannot find index field '%s'", {name});
    }
    TVSXIndexDef& index = indexes.AddCreated();
    index.Assign(source);
  }
  // Needs the finished field list, since a column's type decides whether its indexed length stays;
  // it changes the copies, not m_indexes.
  NormaliseIndexColumnLengths(indexes, fields);
  for (std::int32_t i = 0; i < indexes.GetCount(); ++i)
    CreateConstraintFromIndexDef(indexes.GetIndexDef(i), constraints);
}

}  // namespace vsx
