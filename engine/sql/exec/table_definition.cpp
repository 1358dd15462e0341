#include "engine/sql/exec/table_definition.h"

#include <stdexcept>

#include "engine/sql/exec/table_definition_rules.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/table/constraint_defs.h"
#include "engine/storage/table/cursor.h"
#include "engine/storage/table/field_defs.h"

namespace vsx {

namespace {

// The column of the table field with that object id, or null.
TVSXColumnDefinition* ColumnOfField(const TVSXTableDefinition& definition, const TVSXFieldDefs& fields,
                                    std::int32_t fieldID) {
  const std::int32_t fieldNo = fields.IndexOfObjectID(fieldID);
  if (fieldNo < 0) return nullptr;
  for (std::int32_t i = 0; i < definition.ColumnCount(); ++i)
    if (definition.Column(i).FieldNo == fieldNo) return &definition.Column(i);
  return nullptr;
}

}  // namespace

void OpenWithFieldLists(TVSXCursor& cursor) {
  TVSXFieldDefs fields;
  TVSXIndexDefs indexes;
  TVSXConstraintDefs constraints;
  cursor.OpenTable(fields, indexes, constraints);
  cursor.InitFieldDefs();
}

TVSXColumnDefinition& TVSXTableDefinition::AddColumn() {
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
  for (std::int32_t i = 0; i < fields.GetCount(); ++i) {
    const TVSXFieldDef& field = fields.GetFieldDef(i);
    TVSXColumnDefinition& column = AddColumn();
    column.Name = field.Name();
    column.FieldNo = i;
    column.DataType = field.AdvancedType();
    column.Size = field.AdvancedType() == atGuid ? 0 : field.Size();
    column.DefaultValue.Assign(field.DefaultValue(), true);
    column.AutoincIncrement = field.AutoincIncrement();
    column.AutoincInitialValue = field.AutoincInitialValue();
    column.AutoincMinValue = field.AutoincMinValue();
    column.AutoincMaxValue = field.AutoincMaxValue();
    column.AutoincCycled = field.AutoincCycled();
    column.BLOBCompressionAlgorithm = field.BLOBCompressionAlgorithm();
    column.BLOBCompressionMode = field.BLOBCompressionMode();
    column.BLOBBlockSize = field.BLOBBlockSize();
  }
  if (cursor.ConstraintDefs) {
    for (std::int32_t i = 0; i < cursor.ConstraintDefs->GetCount(); ++i) {
      const TVSXConstraintDef& constraint = cursor.ConstraintDefs->GetConstraintDef(i);
      TVSXColumnDefinition* column = ColumnOfField(*this, fields, constraint.ObjectRef().ID);
      if (!column) continue;
      if (constraint.ConstraintType() == ctNotNull) column->Required = true;
      if (constraint.ConstraintType() == ctCheck) {
        const auto& check = static_cast<const TVSXConstraintDefCheck&>(constraint);
        column->MinValue.Assign(check.MinValue(), true);
        column->MaxValue.Assign(check.MaxValue(), true);
      }
    }
  }
  if (cursor.IndexDefs) {
    for (std::int32_t i = 0; i < cursor.IndexDefs->GetCount(); ++i) {
      const TVSXIndexDef& index = cursor.IndexDefs->GetIndexDef(i);
      if (index.Temporary()) continue;
      TVSXIndexDef& copy = m_indexes.AddCreated();
      copy.Assign(index);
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
    const TVSXColumnDefinition& column = Column(i);
    const std::int32_t size = PreparedSize(column.DataType, column.Size);
    ValidateColumn(i, column.Name, column.DataType, size, column.BLOBCompressionAlgorithm,
                   column.BLOBCompressionMode, tableName);
    TVSXVariant defaultValue;
    defaultValue.Assign(column.DefaultValue, true);
    PrepareDefaultValue(defaultValue, column.DataType);
    TVSXVariant minValue;
    minValue.Assign(column.MinValue, true);
    PrepareBoundValue(minValue, column.DataType);
    TVSXVariant maxValue;
    maxValue.Assign(column.MaxValue, true);
    PrepareBoundValue(maxValue, column.DataType);

    TVSXFieldDef& field = fields.AddCreated();
    field.SetName(column.Name);
    field.SetDataType(column.DataType, size);
    field.SetBLOBCompressionAlgorithm(column.BLOBCompressionAlgorithm);
    field.SetBLOBCompressionMode(column.BLOBCompressionMode);
    field.SetBLOBBlockSize(column.BLOBBlockSize > 0 ? column.BLOBBlockSize
                                                    : TVSXFieldDef::kDefaultBlobBlockSize);
    field.SetAutoincIncrement(column.AutoincIncrement);
    field.SetAutoincInitialValue(column.AutoincInitialValue);
    field.SetAutoincMinValue(column.AutoincMinValue);
    field.SetAutoincMaxValue(column.AutoincMaxValue);
    field.SetAutoincCycled(column.AutoincCycled);
    field.SetDefaultValue(defaultValue);

    const TVSXObjectRef reference{field.Name(), field.ObjectID()};
    if (column.Required) constraints.AddNotNull().ObjectRef() = reference;
    if (!minValue.IsNull() || !maxValue.IsNull()) {
      TVSXConstraintDefCheck& check = constraints.AddCheck();
      check.ObjectRef() = reference;
      check.MinValue().Assign(minValue, true);
      check.MaxValue().Assign(maxValue, true);
    }
  }
  for (std::int32_t i = 0; i < m_indexes.GetCount(); ++i) {
    const TVSXIndexDef& source = m_indexes.GetIndexDef(i);
    if (source.Name().empty())
      throw EVSXException::CreateFmt(20048, "Invalid index name '%s'", {source.Name()});
    if (source.GetColumnCount() == 0)
      throw EVSXException::CreateFmt(20049, "Cannot find index field '%s'", {std::string()});
    for (std::int32_t c = 0; c < source.GetColumnCount(); ++c) {
      const std::string& name = source.GetColumn(c).FieldName;
      if (!fields.FindByName(name))
        throw EVSXException::CreateFmt(20050, "Cannot find index field '%s'", {name});
    }
    TVSXIndexDef& index = indexes.AddCreated();
    index.Assign(source);
  }
  NormaliseIndexColumnLengths(indexes, fields);
  for (std::int32_t i = 0; i < indexes.GetCount(); ++i)
    CreateConstraintFromIndexDef(indexes.GetIndexDef(i), constraints);
}

}  // namespace vsx
