// A cursor's shown fields: projection onto named table fields with aliases,
// and field renames in its own lists.
#include <string>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/table/cursor.h"

namespace vsx {
namespace {

// The first of Alias, Alias_1, Alias_2 ... that no shown field carries; the
// last candidate when all are taken.
std::string FreeAlias(const TVSXFieldDefs& shown, const std::string& alias, std::size_t candidates) {
  std::string name = alias;
  for (std::size_t k = 1; shown.IndexOfName(name) != -1 && k <= candidates; ++k)
    name = alias + "_" + std::to_string(k);
  return name;
}

}  // namespace

void TVSXCursor::SetProjection(std::span<const std::string> fieldNames, std::span<const std::string> aliases) {
  if (fieldNames.size() != aliases.size())
    throw EVSXException::CreateFmt(10321, "Error - different list lengths. L1 = %d, L2 = %d",
                                   {fieldNames.size(), aliases.size()});
  if (fieldNames.empty()) throw EVSXException(10322, "No fields were specified while setting projection");
  if (!FieldDefs) FieldDefs = std::make_unique<TVSXFieldDefs>();
  FieldDefs->Clear();
  for (std::size_t i = 0; i < fieldNames.size(); ++i) {
    const std::int32_t tablePos = TableFieldDefs ? TableFieldDefs->IndexOfName(fieldNames[i]) : -1;
    if (tablePos == -1) throw EVSXException::CreateFmt(10323, "Cannot find field %s", {fieldNames[i]});
    auto copy = std::make_unique<TVSXFieldDef>();
    copy->Assign(TableFieldDefs->GetFieldDef(tablePos));
    copy->SetFieldNo(tablePos);
    TVSXFieldDef& added = FieldDefs->Add(std::move(copy));
    if (!aliases[i].empty()) {
      added.SetName("");
      added.SetName(FreeAlias(*FieldDefs, aliases[i], fieldNames.size()));
    }
  }
}

void TVSXCursor::RenameField(std::string_view oldName, std::string_view newName) {
  TVSXFieldDef* field = TableFieldDefs ? TableFieldDefs->FindByName(oldName) : nullptr;
  if (!field) throw EVSXException::CreateFmt(30345, "Field '%s' not found", {std::string(oldName)});
  // A change of letter case alone renames the field into its own name.
  const TVSXFieldDef* taken = TableFieldDefs->FindByName(newName);
  if (taken && taken != field)
    throw EVSXException::CreateFmt(30346, "Cannot rename field '%s'. Field '%s' already exists",
                                   {std::string(oldName), std::string(newName)});
  field->SetName(newName);
}

}  // namespace vsx
