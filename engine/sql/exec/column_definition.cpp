/*
 * Converts one column between its editable definition and the engine's separate field and
 * constraint lists. On the way in, AddEngineColumn splits a column: its own settings go into a
 * field, while Required and the bounds become constraints tied to that field by object id. On the
 * way out, ReadEngineColumn restores the field part, and ReadColumnConstraints then walks the
 * constraint list to fill in the rest. PrepareColumn and ValidateColumn apply the shared table
 * rules, and the conversions call neither, so the caller decides when values are converted and
 * checked.
 */
#include "engine/sql/exec/column_definition.h"

#include "engine/sql/exec/table_definition_rules.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/table/constraint_defs.h"
#include "engine/storage/table/field_defs.h"

namespace vsx {

namespace {

void ApplyColumnConstraint(const TVSXConstraintDef& constraint, TVSXColumnDefinition& column) {
  if (constraint.ConstraintType() == ctNotNull) {
    column.Required = true;
    return;
  }
  // The cast is unchecked: ReadColumnConstraints lets through just NOT NULL and CHECK, so whatever
  // is left here is a CHECK. A further constraint kind let through there needs its own branch
  // before this line.
  const auto& check = static_cast<const TVSXConstraintDefCheck&>(constraint);
  // Both bounds are replaced together, so when two CHECK constraints name one field, the later one
  // in the list decides both.
  column.MinValue.Assign(check.MinValue(), true);
  column.MaxValue.Assign(check.MaxValue(), true);
}

}  // namespace

// The copy is written out member by member, so a member added to the struct must be added here too
// or it is silently left behind.
void TVSXColumnDefinition::Assign(const TVSXColumnDefinition& source) {
  if (&source == this) return;
  Name = source.Name;
  FieldNo = source.FieldNo;
  DataType = source.DataType;
  Size = source.Size;
  Required = source.Required;
  DefaultValue.Assign(source.DefaultValue, true);
  MinValue.Assign(source.MinValue, true);
  MaxValue.Assign(source.MaxValue, true);
  AutoincIncrement = source.AutoincIncrement;
  AutoincInitialValue = source.AutoincInitialValue;
  AutoincMinValue = source.AutoincMinValue;
  AutoincMaxValue = source.AutoincMaxValue;
  AutoincCycled = source.AutoincCycled;
  BLOBCompressionAlgorithm = source.BLOBCompressionAlgorithm;
  BLOBCompressionMode = source.BLOBCompressionMode;
  BLOBBlockSize = source.BLOBBlockSize;
}

void PrepareColumn(TVSXColumnDefinition& column) {
  PrepareDefaultValue(column.DefaultValue, column.DataType);
  PrepareBoundValue(column.MinValue, column.DataType);
  PrepareBoundValue(column.MaxValue, column.DataType);
  column.Size = PreparedSize(column.DataType, column.Size);
}

// The prepared size is worked out for the call alone and the column stays as it was. The default
// and the bounds are not passed on, so this check says nothing about them.
void ValidateColumn(std::int32_t fieldNo, const TVSXColumnDefinition& column, std::string_view tableName) {
  ValidateColumn(fieldNo, column.Name, column.DataType, PreparedSize(column.DataType, column.Size),
                 column.BLOBCompressionAlgorithm, column.BLOBCompressionMode, tableName);
}

void AddEngineColumn(const TVSXColumnDefinition& column, TVSXFieldDefs& fields,
                     TVSXConstraintDefs& constraints, bool addConstraints) {
  // FieldNo is not carried over: the new field's place is simply the order in which columns are
  // appended.
  TVSXFieldDef& field = fields.AddCreated();
  field.SetName(column.Name);
  field.SetDataType(column.DataType, column.Size);
  field.SetBLOBCompressionAlgorithm(column.BLOBCompressionAlgorithm);
  field.SetBLOBCompressionMode(column.BLOBCompressionMode);
  field.SetBLOBBlockSize(column.BLOBBlockSize > 0 ? column.BLOBBlockSize
                                                  : TVSXFieldDef::kDefaultBlobBlockSize);
  field.SetAutoincIncrement(column.AutoincIncrement);
  field.SetAutoincInitialValue(column.AutoincInitialValue);
  field.SetAutoincMinValue(column.AutoincMinValue);
  field.SetAutoincMaxValue(column.AutoincMaxValue);
  field.SetAutoincCycled(column.AutoincCycled);
  field.SetDefaultValue(column.DefaultValue);
  if (!addConstraints) return;
  // Taken after SetName so that the reference carries the column's name. Reading back matches on
  // the id alone.
  const TVSXObjectRef reference{field.Name(), field.ObjectID()};
  if (column.Required) constraints.AddNotNull().ObjectRef() = reference;
  // One bound is enough for a CHECK, and the other is stored as NULL. A minimum of 1 without a
  // maximum gives a single constraint holding 1 and NULL.
  if (!column.MinValue.IsNull() || !column.MaxValue.IsNull()) {
    TVSXConstraintDefCheck& check = constraints.AddCheck();
    check.ObjectRef() = reference;
    check.MinValue().Assign(column.MinValue, true);
    check.MaxValue().Assign(column.MaxValue, true);
  }
}

void ReadEngineColumn(const TVSXFieldDef& field, std::int32_t fieldNo, TVSXColumnDefinition& column) {
  column.Name = field.Name();
  column.FieldNo = fieldNo;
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

void ReadColumnConstraints(const TVSXFieldDefs& shownFields, const TVSXFieldDefs& tableFields,
                           const TVSXConstraintDefs& constraints, TVSXUnplacedConstraint unplaced,
                           const std::function<TVSXColumnDefinition&(std::int32_t)>& columnOf) {
  const bool refuse = unplaced == TVSXUnplacedConstraint::Refuse;
  for (std::int32_t i = 0; i < constraints.GetCount(); ++i) {
    const TVSXConstraintDef& constraint = constraints.GetConstraintDef(i);
    const std::uint8_t type = constraint.ConstraintType();
    if (type == ctPrimaryKey || type == ctUnique) continue;  // they come from the indexes
    if (type != ctNotNull && type != ctCheck) {
      if (refuse) throw EVSXException(30039, "Not implemented yet");
      continue;
    }
    const std::int32_t fieldID = constraint.ObjectRef().ID;
    // Looked up in the table's fields, not the shown ones: a field the table has but the
    // projection leaves out is no error, and the loop below then finds nothing to fill.
    if (tableFields.IndexOfObjectID(fieldID) == -1) {
      if (refuse)
        throw EVSXException::CreateFmt(type == ctNotNull ? 30032 : 30031, "Field #%d not found", {fieldID});
      continue;
    }
    // The loop runs on after a match. With shown object ids 7, 4, 7 and a constraint on 7,
    // columnOf is called for 0 and 2, so it must be able to give a column for each shown position.
    for (std::int32_t k = 0; k < shownFields.GetCount(); ++k)
      if (shownFields.GetFieldDef(k).ObjectID() == fieldID) ApplyColumnConstraint(constraint, columnOf(k));
  }
}

}  // namespace vsx
