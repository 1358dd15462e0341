// platform/data_access/database_error.cpp
#include "platform/data_access/database_error.h"

#include "platform/component.h"

namespace platform {

// Throws EDatabaseError, with the component's name in front if it has one; the formatting variant
// builds its text first and then takes the same path.
void DatabaseError(const std::string& message, const TComponent* component) {
  if (component != nullptr && !component->Name().empty())
    throw EDatabaseError(component->Name() + ": " + message);
  throw EDatabaseError(message);
}

void DatabaseErrorFmt(std::string_view pattern, std::initializer_list<FormatArg> args, const TComponent* component) {
  DatabaseError(Format(pattern, args), component);
}

}  // namespace platform
