#include "engine/sql/components/adv_index_def.h"

#include "platform/collation.h"

namespace vsx {
namespace {

// An index that belongs to one session and is never copied into a table.
bool IsTemporaryIndex(const TVSXAdvIndexDef& def) {
  return def.Temporary || platform::AnsiUpperCase(def.Name).find("TEMPORARY") != std::string::npos;
}

}  // namespace

void TVSXAdvIndexDefs::Assign(const TVSXAdvIndexDefs& source, bool skipTemporary) {
  AssignFrom(source, [skipTemporary](const TVSXAdvIndexDef& def) {
    return !skipTemporary || !IsTemporaryIndex(def);
  });
}

}  // namespace vsx
