/*
 * Translates column lists between the dataset's, the advanced and the engine's form, rebuilding
 * the target in source order. The advanced and engine forms meet through shared per-column
 * functions, while constraints that come from indexes or belong to a whole table are handled after
 * the column loop. Going from engine to dataset form, the wanted definitions are first worked out
 * in a separate vector and compared with the target, which is rebuilt only when something differs.
 */
#include "engine/sql/components/field_def_conversions.h"

#include <string>
#include <vector>

#include "engine/storage/base/compression.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/table/meta_object_def.h"

namespace vsx {
namespace {

// An unknown algorithm number reads as none.
std::uint8_t KnownAlgorithm(std::uint8_t algorithm) noexcept {
  return algorithm == kCompressionZlib || algorithm == kCompressionBzip || algorithm == kCompressionPPM
             ? algorithm
             : kCompressionNone;
}

}  // namespace

void FieldDefsToEngineFieldDefs(const platform::TFieldDefs& fieldDefs, TVSXFieldDefs& engineFieldDefs) {
  engineFieldDefs.Clear();
  for (int i = 0; i < fieldDefs.Count(); ++i) {
    const platform::TFieldDef& def = *fieldDefs.Items(i);
    // Looked up before AddCreated, so a field type without a counterpart raises before an unfilled
    // field enters the target. FieldDefsToAdvFieldDefs keeps the same order.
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
  for (std::int32_t i = 0; i < advDefs.Count(); ++i)
    AddEngineColumn(advDefs.Items(i), engineFieldDefs, constraintDefs, !skipConstraints);
  // Runs whatever skipConstraints says: that flag holds back only the constraints made from the
  // columns themselves. The caller therefore has to fill engineIndexDefs before this conversion.
  for (std::int32_t i = 0; i < engineIndexDefs.GetCount(); ++i)
    CreateConstraintFromIndexDef(engineIndexDefs.GetIndexDef(i), constraintDefs);
}

void EngineDefsToAdvFieldDefs(const TVSXFieldDefs& engineFieldDefs, const TVSXFieldDefs& tableFieldDefs,
                              const TVSXConstraintDefs& constraintDefs, TVSXAdvFieldDefs& advDefs) {
  advDefs.Clear();
  for (std::int32_t i = 0; i < engineFieldDefs.GetCount(); ++i) {
    TVSXAdvFieldDef& def = advDefs.AddFieldDef();
    ReadEngineColumn(engineFieldDefs.GetFieldDef(i), i, def);
    // Done here because ReadEngineColumn hands over the algorithm number as stored, known or not.
    def.BLOBCompressionAlgorithm = KnownAlgorithm(def.BLOBCompressionAlgorithm);
  }
  // Has to follow the loop, since the callback returns a definition by its position in
  // engineFieldDefs, and those positions exist in advDefs only once every column has been added.
  ReadColumnConstraints(engineFieldDefs, tableFieldDefs, constraintDefs, TVSXUnplacedConstraint::Refuse,
                        [&advDefs](std::int32_t i) -> TVSXColumnDefinition& { return advDefs.Items(i); });
}

namespace {

// A field definition as the conversion makes it.
struct TShownFieldDef {
  platform::TFieldType type;
  std::int32_t size;
  bool required;
};

// Works in two passes: first every column as not required, then the NOT NULL constraints. A
// constraint whose ObjectRef ID is 7 marks the columns with ObjectID 7; when no column has that
// ID, it changes nothing.
std::vector<TShownFieldDef> ShownFieldDefs(const TVSXFieldDefs& engineFieldDefs,
                                           const TVSXConstraintDefs& constraintDefs) {
  std::vector<TShownFieldDef> shown;
  shown.reserve(static_cast<std::size_t>(engineFieldDefs.GetCount()));
  for (std::int32_t i = 0; i < engineFieldDefs.GetCount(); ++i) {
    const TVSXFieldDef& field = engineFieldDefs.GetFieldDef(i);
    // Types other than strings and bytes get size 0, whatever size the engine field holds.
    const std::int32_t size = IsStringOrBytesAdvancedType(field.AdvancedType()) ? field.Size() : 0;
    shown.push_back({AdvancedTypeToFieldType(field.AdvancedType()), size, false});
  }
  for (std::int32_t i = 0; i < constraintDefs.GetCount(); ++i) {
    const TVSXConstraintDef& constraint = constraintDefs.GetConstraintDef(i);
    if (constraint.ConstraintType() != ctNotNull) continue;
    // There is no stop at the first match, so if two columns carry the same ObjectID, both become
    // required.
    for (std::int32_t k = 0; k < engineFieldDefs.GetCount(); ++k) {
      TShownFieldDef& def = shown[static_cast<std::size_t>(k)];
      if (engineFieldDefs.GetFieldDef(k).ObjectID() == constraint.ObjectRef().ID && def.type != platform::ftAutoInc)
        def.required = true;
    }
  }
  return shown;
}

// Whether the list holds exactly what Add would make of each shown definition.
bool SaysAlready(const platform::TFieldDefs& fieldDefs, const TVSXFieldDefs& engineFieldDefs,
                 const std::vector<TShownFieldDef>& shown) {
  // The counts have to agree first, because the loop uses positions in fieldDefs to index shown
  // and the engine list.
  if (fieldDefs.Count() != static_cast<int>(shown.size())) return false;
  for (int i = 0; i < fieldDefs.Count(); ++i) {
    const platform::TFieldDef& def = *fieldDefs.Items(i);
    const TShownFieldDef& expected = shown[static_cast<std::size_t>(i)];
    const platform::TFieldAttributes attributes = expected.required ? platform::TFieldAttributes{platform::faRequired} : 0;
    // Attributes are compared as a whole, so one extra attribute makes the lists differ. FieldNo
    // counts from 1: the third definition, at i = 2, must have 3. Precision and InternalCalcField
    // are checked because the Add call below sets neither.
    if (def.DataType != expected.type || def.Size != expected.size || def.Attributes != attributes ||
        def.FieldNo != i + 1 || def.Precision != 0 || def.InternalCalcField ||
        def.Name != engineFieldDefs.GetFieldDef(i).Name())
      return false;
  }
  return true;
}

}  // namespace

void EngineDefsToFieldDefs(const TVSXFieldDefs& engineFieldDefs, const TVSXConstraintDefs& constraintDefs,
                           platform::TFieldDefs& fieldDefs) {
  // Worked out before the target is cleared, so a failure here leaves fieldDefs as it was.
  const std::vector<TShownFieldDef> shown = ShownFieldDefs(engineFieldDefs, constraintDefs);
  // A result opened again with the same columns keeps its definitions (and
  // the dataset its default fields made from them).
  if (SaysAlready(fieldDefs, engineFieldDefs, shown)) return;
  fieldDefs.Clear();
  for (std::int32_t i = 0; i < engineFieldDefs.GetCount(); ++i) {
    const TShownFieldDef& def = shown[static_cast<std::size_t>(i)];
    fieldDefs.Add(engineFieldDefs.GetFieldDef(i).Name(), def.type, def.size, def.required);
  }
}

bool FieldDefExists(const platform::TFieldDefs& fieldDefs, std::string_view name) {
  for (int i = 0; i < fieldDefs.Count(); ++i)
    if (SameDefinitionName(fieldDefs.Items(i)->Name, name)) return true;
  return false;
}

}  // namespace vsx
