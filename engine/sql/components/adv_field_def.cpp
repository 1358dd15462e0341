/*
 * Finds column definitions by name in list order and deletes through the same lookup, so both pick
 * the same one among equal names.
 */
#include "engine/sql/components/adv_field_def.h"

#include "engine/storage/base/engine_error.h"
#include "platform/collation.h"

namespace vsx {

TVSXAdvFieldDef* TVSXAdvFieldDefs::FindFieldDef(std::string_view name) const {
  // Names are compared as zero-terminated texts: up to a first zero byte.
  const std::string wanted(name);
  for (const auto& def : m_items) {
    if (platform::CompareStringA(platform::kNormIgnoreCase, def->Name.c_str(), -1, wanted.c_str(), -1) ==
        platform::kCstrEqual)
      return def.get();
  }
  return nullptr;
}

void TVSXAdvFieldDefs::DeleteFieldDef(std::string_view name) {
  const TVSXAdvFieldDef* found = FindFieldDef(name);
  if (found == nullptr) throw EVSXException::CreateFmt(30349, "Field '%s' not found", {std::string(name)});
  // Removal goes by the object's address, so a later definition of the same name stays.
  Remove(*found);
}

}  // namespace vsx
