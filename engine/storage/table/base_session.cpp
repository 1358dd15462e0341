/*
 * Keeps a session's named objects in the order they were added and owns them. Lookups scan the
 * list and hand out plain pointers, which are valid only until that object is replaced or deleted.
 */
#include "engine/storage/table/base_session.h"

#include <algorithm>

#include "platform/collation.h"

namespace vsx {
namespace {

bool SameName(std::string_view a, std::string_view b) {
  return platform::AnsiUpperCase(a) == platform::AnsiUpperCase(b);
}

}  // namespace

void TVSXBaseSession::AddNamedObject(std::unique_ptr<TVSXSessionNamedObject> object) {
  if (!object) return;
  // Objects with an ID of their own are not matched by name, so two can share one; a lookup by
  // name then finds the earlier.
  const bool byName = object->ID() == -1;
  auto same = std::find_if(m_namedObjects.begin(), m_namedObjects.end(), [&](const auto& existing) {
    return byName ? SameName(existing->Name(), object->Name()) : existing->ID() == object->ID();
  });
  if (same != m_namedObjects.end()) m_namedObjects.erase(same);
  m_namedObjects.push_back(std::move(object));
}

TVSXSessionNamedObject* TVSXBaseSession::FindNamedObjectByName(std::string_view name) const {
  const std::string upper = platform::AnsiUpperCase(name);
  for (const auto& object : m_namedObjects)
    if (platform::AnsiUpperCase(object->Name()) == upper) return object.get();
  return nullptr;
}

TVSXSessionNamedObject* TVSXBaseSession::FindNamedObjectByID(std::int32_t id) const {
  for (const auto& object : m_namedObjects)
    if (object->ID() == id) return object.get();
  return nullptr;
}

// Passing -1 removes the first object that has no ID of its own.
void TVSXBaseSession::DeleteNamedObject(std::int32_t id) {
  auto it = std::find_if(m_namedObjects.begin(), m_namedObjects.end(),
                         [&](const auto& object) { return object->ID() == id; });
  if (it != m_namedObjects.end()) m_namedObjects.erase(it);
}

}  // namespace vsx
