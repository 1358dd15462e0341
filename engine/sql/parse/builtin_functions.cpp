// The functions whose syntax this folder parses itself: every SQL function
// of the dialect, aggregates included, gathered from the families' files for
// the registry (function_syntax.h).
#include <vector>

#include "engine/sql/parse/function_syntax_p.h"

namespace vsx {

std::span<const TVSXFunctionSyntax> BuiltinFunctionSyntax() noexcept {
  static const std::vector<TVSXFunctionSyntax> all = [] {
    std::vector<TVSXFunctionSyntax> list;
    for (std::span<const TVSXFunctionSyntax> family :
         {StringFunctionSyntax(), DateFunctionSyntax(), MathFunctionSyntax(), CastAndCaseSyntax(),
          SystemFunctionSyntax(), AggregateFunctionSyntax()})
      list.insert(list.end(), family.begin(), family.end());
    return list;
  }();
  return all;
}

}  // namespace vsx
