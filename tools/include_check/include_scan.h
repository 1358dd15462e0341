// tools/include_check/include_scan.h
// The #include directives of one C++ source text, with their line numbers.
//
// Contract
//  * Only directives count: an "#include" inside a comment, a string or a raw
//    string literal is not one. Comments before the '#' count as blanks.
//  * A string or character literal left open ends at the end of its line, so
//    a stray quote (in an #error text, say) cannot hide the rest of the file.
//  * Digit separators (1'000) are not taken for character literals.
// Threads: a pure function.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace include_check {

struct IncludeDirective {
  int line = 0;         // 1-based
  bool angled = false;  // <...> rather than "..."
  std::string path;     // as written between the delimiters
};

std::vector<IncludeDirective> ScanIncludes(std::string_view text);

}  // namespace include_check
