#include "engine/sql/parse/keywords.h"

#include <algorithm>
#include <unordered_map>

namespace vsx {
namespace {

constexpr std::size_t kLongestKeyword = [] {
  std::size_t longest = 0;
  for (std::string_view w : SQLKeywords) longest = std::max(longest, w.size());
  return longest;
}();

// Keywords are unique (a test checks it), so a map gives the same id as the
// linear search from id 0.
const std::unordered_map<std::string_view, int>& KeywordIndex() {
  static const std::unordered_map<std::string_view, int> index = [] {
    std::unordered_map<std::string_view, int> map;
    map.reserve(SQLKeywords.size() * 2);
    for (std::size_t i = 0; i < SQLKeywords.size(); ++i) map.emplace(SQLKeywords[i], static_cast<int>(i));
    return map;
  }();
  return index;
}

}  // namespace

int KeywordIdOf(std::string_view word) noexcept {
  if (word.empty() || word.size() > kLongestKeyword) return -1;
  char upper[kLongestKeyword];
  for (std::size_t i = 0; i < word.size(); ++i) {
    const char c = word[i];
    upper[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  const auto& index = KeywordIndex();
  const auto found = index.find(std::string_view(upper, word.size()));
  return found == index.end() ? -1 : found->second;
}

}  // namespace vsx
