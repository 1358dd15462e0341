#include "engine/sql/components/field_def_conversions.h"

#include <string>

#include "engine/storage/base/compression.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/table/meta_object_def.h"

namespace vsx {
namespace {

std::int32_t EngineBlockSize(std::int32_t blockSize) noexcept {
  return blockSize <= 0 ? TVSXFieldDef::kDefaultBlobBlockSize : blockSize;
}

std::uint8_t KnownAlgorithm(std::uint8_t algorithm) noexcept {
  return algorithm == kCompressionZlib || algorithm == kCompressionBzip || algorithm == kCompressionPPM
             ? algorithm
             : kCompressionNone;
}

// A column constraint must name a field of the table: code when it does not.
void CheckColumnOf(const TVSXConstraintDef& constraint, const TVSXFieldDefs& tableFieldDefs, int code) {
  const std::int32_t fieldID = constraint.ObjectRef().ID;
  if (tableFieldDefs.IndexOfObjectID(fieldID) == -1)
    throw EVSXException::CreateFmt(code, "Field #%d not found", {fieldID});
}

// Runs change on every advanced definition made from an engine field of the
// given id (a projection may show one column more than once).
template <class Change>
void ForEachDefOfField(const TVSXFieldDefs& engineFieldDefs, TVSXAdvFieldDefs& advDefs, std::int32_t fieldID,
                       Change change) {
  for (std::int32_t i = 0; i < engineFieldDefs.GetCount(); ++i)
    if (engineFieldDefs.GetFieldDef(i).ObjectID() == fieldID) change(advDefs.Items(i));
}

}  // namespace

void FieldDefsToEngineFieldDefs(const platform::TFieldDefs& fieldDefs, TVSXFieldDefs& engineFieldDefs) {
  engineFieldDefs.Clear();
  for (int i = 0; i < fieldDefs.Count(); ++i) {
    const platform::TFieldDef& def = *fieldDefs.Items(i);
    const std::uint8_t advancedType = FieldTypeToAdvancedType(def.DataType);
    TVSXFieldDef& field = engineFieldDefs.AddCreated();
    field.SetName(def.Name);
    field.SetDataType(advancedType, def.Size);
  }
}

void AdvFieldDefsToFieldDefs(const TVSXAdvFieldDefs& advDefs, platform::TFieldDefs& fieldDefs) {
  fieldDefs.Clear();
  for (std::int32_t i = 0; i < advDefs.Count(); ++i) {
    const TVSXAdvFieldDef& def = advDefs.Items(i);
    fieldDefs.Add(def.Name, AdvancedTypeToFieldType(def.DataType), def.Size, def.Required);
  }
}

void FieldDefsToAdvFieldDefs(const platform::TFieldDefs& fieldDefs, TVSXAdvFieldDefs& advDefs) {
  advDefs.Clear();
  for (int i = 0; i < fieldDefs.Count(); ++i) {
    const platform::TFieldDef& def = *fieldDefs.Items(i);
    const std::uint8_t advancedType = FieldTypeToAdvancedType(def.DataType);
    TVSXAdvFieldDef& adv = advDefs.AddFieldDef();
    adv.Name = def.Name;
    adv.DataType = advancedType;
    adv.Size = def.Size;
    adv.Required = def.Required();
  }
}

void AdvFieldDefsToEngineDefs(const TVSXAdvFieldDefs& advDefs, TVSXFieldDefs& engineFieldDefs,
                              const TVSXIndexDefs& engineIndexDefs, bool skipConstraints,
                              TVSXConstraintDefs& constraintDefs) {
  engineFieldDefs.Clear();
  constraintDefs.Clear();
  for (std::int32_t i = 0; i < advDefs.Count(); ++i) {
    const TVSXAdvFieldDef& def = advDefs.Items(i);
    TVSXFieldDef& field = engineFieldDefs.AddCreated();
    field.SetName(def.Name);
    field.SetDataType(def.DataType, def.Size);
    field.SetBLOBCompressionAlgorithm(def.BLOBCompressionAlgorithm);
    field.SetBLOBCompressionMode(def.BLOBCompressionMode);
    field.SetBLOBBlockSize(EngineBlockSize(def.BLOBBlockSize));
    field.SetAutoincIncrement(def.AutoincIncrement);
    field.SetAutoincInitialValue(def.AutoincInitialValue);
    field.SetAutoincMinValue(def.AutoincMinValue);
    field.SetAutoincMaxValue(def.AutoincMaxValue);
    field.SetAutoincCycled(def.AutoincCycled);
    field.SetDefaultValue(def.DefaultValue);
    if (skipConstraints) continue;
    const TVSXObjectRef column{field.Name(), field.ObjectID()};
    if (def.Required) constraintDefs.AddNotNull().ObjectRef() = column;
    if (!def.MinValue.IsNull() || !def.MaxValue.IsNull()) {
      TVSXConstraintDefCheck& check = constraintDefs.AddCheck();
      check.ObjectRef() = column;
      check.MinValue().Assign(def.MinValue, true);
      check.MaxValue().Assign(def.MaxValue, true);
    }
  }
  for (std::int32_t i = 0; i < engineIndexDefs.GetCount(); ++i)
    CreateConstraintFromIndexDef(engineIndexDefs.GetIndexDef(i), constraintDefs);
}

void EngineDefsToAdvFieldDefs(const TVSXFieldDefs& engineFieldDefs, const TVSXFieldDefs& tableFieldDefs,
                              const TVSXConstraintDefs& constraintDefs, TVSXAdvFieldDefs& advDefs) {
  advDefs.Clear();
  for (std::int32_t i = 0; i < engineFieldDefs.GetCount(); ++i) {
    const TVSXFieldDef& field = engineFieldDefs.GetFieldDef(i);
    TVSXAdvFieldDef& def = advDefs.AddFieldDef();
    def.Name = field.Name();
    def.FieldNo = i;
    def.DataType = field.AdvancedType();
    def.Size = field.AdvancedType() == atGuid ? 0 : field.Size();
    def.AutoincIncrement = field.AutoincIncrement();
    def.AutoincInitialValue = field.AutoincInitialValue();
    def.AutoincMinValue = field.AutoincMinValue();
    def.AutoincMaxValue = field.AutoincMaxValue();
    def.AutoincCycled = field.AutoincCycled();
    def.BLOBCompressionAlgorithm = KnownAlgorithm(field.BLOBCompressionAlgorithm());
    def.BLOBCompressionMode = field.BLOBCompressionMode();
    def.BLOBBlockSize = field.BLOBBlockSize();
    def.DefaultValue.Assign(field.DefaultValue(), true);
  }
  for (std::int32_t i = 0; i < constraintDefs.GetCount(); ++i) {
    const TVSXConstraintDef& constraint = constraintDefs.GetConstraintDef(i);
    switch (constraint.ConstraintType()) {
      case ctPrimaryKey:
      case ctUnique:
        break;
      case ctNotNull:
        CheckColumnOf(constraint, tableFieldDefs, 30032);
        ForEachDefOfField(engineFieldDefs, advDefs, constraint.ObjectRef().ID,
                          [](TVSXAdvFieldDef& def) { def.Required = true; });
        break;
      case ctCheck: {
        CheckColumnOf(constraint, tableFieldDefs, 30031);
        const auto& check = static_cast<const TVSXConstraintDefCheck&>(constraint);
        ForEachDefOfField(engineFieldDefs, advDefs, constraint.ObjectRef().ID,
                          [&check](TVSXAdvFieldDef& def) {
                            def.MinValue.Assign(check.MinValue(), true);
                            def.MaxValue.Assign(check.MaxValue(), true);
                          });
        break;
      }
      default:
        throw EVSXException(30039, "Not implemented yet");
    }
  }
}

void EngineDefsToFieldDefs(const TVSXFieldDefs& engineFieldDefs, const TVSXConstraintDefs& constraintDefs,
                           platform::TFieldDefs& fieldDefs) {
  fieldDefs.Clear();
  for (std::int32_t i = 0; i < engineFieldDefs.GetCount(); ++i) {
    const TVSXFieldDef& field = engineFieldDefs.GetFieldDef(i);
    const std::int32_t size = IsStringOrBytesAdvancedType(field.AdvancedType()) ? field.Size() : 0;
    fieldDefs.Add(field.Name(), AdvancedTypeToFieldType(field.AdvancedType()), size, false);
  }
  for (std::int32_t i = 0; i < constraintDefs.GetCount(); ++i) {
    const TVSXConstraintDef& constraint = constraintDefs.GetConstraintDef(i);
    if (constraint.ConstraintType() != ctNotNull) continue;
    for (std::int32_t k = 0; k < engineFieldDefs.GetCount(); ++k) {
      const TVSXFieldDef& field = engineFieldDefs.GetFieldDef(k);
      if (field.ObjectID() != constraint.ObjectRef().ID) continue;
      const int index = fieldDefs.IndexOf(field.Name());
      if (index == -1) continue;
      platform::TFieldDef& def = *fieldDefs.Items(index);
      if (def.DataType != platform::ftAutoInc) def.SetRequired(true);
    }
  }
}

bool FieldDefExists(const platform::TFieldDefs& fieldDefs, std::string_view name) {
  for (int i = 0; i < fieldDefs.Count(); ++i)
    if (SameDefinitionName(fieldDefs.Items(i)->Name, name)) return true;
  return false;
}

}  // namespace vsx
