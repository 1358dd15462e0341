// engine/sql/exec/table_definition.h
// TVSXTableDefinition: a table's structure as the data definition
// statements build and change it, at the engine level: columns with
// everything the engine stores about them (TVSXColumnDefinition,
// column_definition.h: type and size, NOT NULL, default, range, autoinc and
// BLOB settings) and the engine's index definitions.
//
//  * TVSXColumnDefinition::FieldNo: the field of the existing table this
//    column takes its values from when the table is restructured (-1 for a
//    new column).
//  * FindColumn: by name ignoring case; DeleteColumn raises 30349 "Field
//    '%s' not found" when there is none.
//  * ReadFrom(Cursor): the structure of the table the open cursor shows
//    (the cursor opened, its field lists made): every table field a column
//    with its number as FieldNo (ReadEngineColumn); NOT NULL constraints
//    make their columns Required, CHECK constraints give MinValue and
//    MaxValue, a constraint on no field of the table is passed over
//    (ReadColumnConstraints, Skip); the stored indexes, temporary ones left
//    out.
//  * BuildEngineDefinitions(TableName, Fields, Indexes, Constraints): the
//    lists CreateTable takes: each column validated, then a prepared copy
//    of it made an engine field with its NOT NULL and CHECK constraints
//    (ValidateColumn, PrepareColumn, AddEngineColumn, column_definition.h);
//    each index must have a name (20048 "Invalid index name '%s'") and
//    columns (20049 "Cannot find index field '%s'") that name columns of
//    the table (20050 "Cannot find index field '%s'"); indexed lengths
//    normalised (table_definition_rules.h); a primary or unique index makes
//    its PRIMARY KEY or UNIQUE constraint. The definition itself is not
//    changed.
// OpenWithFieldLists(Cursor): opens the cursor's table (it must exist) and
// makes its field, index and constraint lists, as ReadFrom wants them.
// Ownership: the definition owns its columns and index definitions.
// Threads: one statement's thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/sql/exec/column_definition.h"
#include "engine/storage/table/index_defs.h"

namespace vsx {

class TVSXConstraintDefs;
class TVSXCursor;
class TVSXFieldDefs;

class TVSXTableDefinition {
 public:
  std::int32_t ColumnCount() const noexcept { return static_cast<std::int32_t>(m_columns.size()); }
  TVSXColumnDefinition& Column(std::int32_t index) const {
    return *m_columns.at(static_cast<std::size_t>(index));
  }
  TVSXColumnDefinition& AddColumn();
  TVSXColumnDefinition* FindColumn(std::string_view name) const noexcept;
  void DeleteColumn(std::string_view name);

  TVSXIndexDefs& Indexes() noexcept { return m_indexes; }
  const TVSXIndexDefs& Indexes() const noexcept { return m_indexes; }

  void ReadFrom(const TVSXCursor& cursor);
  void BuildEngineDefinitions(std::string_view tableName, TVSXFieldDefs& fields, TVSXIndexDefs& indexes,
                              TVSXConstraintDefs& constraints) const;

 private:
  std::vector<std::unique_ptr<TVSXColumnDefinition>> m_columns;
  TVSXIndexDefs m_indexes;
};

void OpenWithFieldLists(TVSXCursor& cursor);

}  // namespace vsx
