// A cursor's shown fields: projection onto named table fields with aliases,
// and field renames in its own lists.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/table/cursor.h"
#include "engine/storage/table/meta_object_def.h"
#include "engine/storage/table/definition_name_key.h"

namespace vsx {
namespace {

// The names of a definition list by their keys (DefinitionNameKey): finds
// what IndexOfName finds, comparing names only where keys agree. A
// projection looks up every shown field, on every run of a statement.
class TNameKeys {
 public:
  explicit TNameKeys(const TVSXFieldDefs& defs) : m_defs(defs) {
    m_keys.reserve(static_cast<std::size_t>(defs.GetCount()));
    for (std::int32_t i = 0; i < defs.GetCount(); ++i) m_keys.push_back(DefinitionNameKey(defs.GetFieldDef(i).Name()));
  }
  std::int32_t IndexOfName(std::string_view name) const {
    const std::uint64_t key = DefinitionNameKey(name);
    for (std::size_t i = 0; i < m_keys.size(); ++i)
      if (m_keys[i] == key && SameDefinitionName(m_defs.GetFieldDef(static_cast<std::int32_t>(i)).Name(), name))
        return static_cast<std::int32_t>(i);
    return -1;
  }
  // The last definition of the list was added or renamed.
  void TakeLast() {
    const std::int32_t last = m_defs.GetCount() - 1;
    m_keys.resize(static_cast<std::size_t>(last));
    m_keys.push_back(DefinitionNameKey(m_defs.GetFieldDef(last).Name()));
  }

 private:
  const TVSXFieldDefs& m_defs;
  std::vector<std::uint64_t> m_keys;
};

// The first of Alias, Alias_1, Alias_2 ... that no shown field carries; the
// last candidate when all are taken.
std::string FreeAlias(const TNameKeys& shown, const std::string& alias, std::size_t candidates) {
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
  const TVSXFieldDefs noFields;
  const TNameKeys table(TableFieldDefs ? *TableFieldDefs : noFields);
  TNameKeys shown(*FieldDefs);
  for (std::size_t i = 0; i < fieldNames.size(); ++i) {
    const std::int32_t tablePos = table.IndexOfName(fieldNames[i]);
    if (tablePos == -1) throw EVSXException::CreateFmt(10323, "Cannot find field %s", {fieldNames[i]});
    auto copy = std::make_unique<TVSXFieldDef>();
    copy->Assign(TableFieldDefs->GetFieldDef(tablePos));
    copy->SetFieldNo(tablePos);
    TVSXFieldDef& added = FieldDefs->Add(std::move(copy));
    if (!aliases[i].empty()) {
      added.SetName("");
      shown.TakeLast();
      added.SetName(FreeAlias(shown, aliases[i], fieldNames.size()));
    }
    shown.TakeLast();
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
