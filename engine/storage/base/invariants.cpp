#include "engine/storage/base/invariants.h"

#include <stdexcept>
#include <string>

namespace vsx {

void BrokenInvariant(std::string_view part, int number, std::string_view what) {
  throw std::logic_error(std::string(part) + " invariant " + std::to_string(number) + " broken: " +
                         std::string(what));
}

}  // namespace vsx
