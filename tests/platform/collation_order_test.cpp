// Index order is stored in database files: the order of every BMP code unit is
// compared with the order the first released tables gave
// (collation_order_fixture.h). Characters may move only as listed in kMoved;
// everything else keeps its place, and what the shipped order left equal is
// told apart only as level 4 of platform/collation.h says.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/collation.h"
#include "tests/platform/collation_order_fixture.h"
#include "tests/platform/collation_test_util.h"

namespace platform {
namespace {

using collation_test::Hex;
using collation_test::Listed;
using collation_test::Sign;
using collation_test::Unit;

// Characters moved on purpose: the character each now follows when case
// matters, and one it now equals when case is ignored.
struct Moved {
  char16_t unit;
  char16_t after;
  char16_t sameIgnoringCase;
};
const Moved kMoved[] = {
    // Lower-case forms of a letter, whose upper case is the letter's: they sort
    // as forms of it, so ignoring case they equal it, as UPPER does.
    {0x0131, 0x0049, 0x0069},  // dotless i: after I (was after i with accents)
    {0x00B5, 0x039C, 0x03BC},  // micro sign: ignoring case mu (was another spelling)
    {0x03D0, 0x0392, 0x03B2},  // beta symbol
    {0x03D1, 0x0398, 0x03B8},  // theta symbol
    {0x03D5, 0x03A6, 0x03C6},  // phi symbol
    {0x03D6, 0x03A0, 0x03C0},  // pi symbol
    {0x03F0, 0x039A, 0x03BA},  // kappa symbol
    {0x03F1, 0x03A1, 0x03C1},  // rho symbol
    {0x03F5, 0x0395, 0x03B5},  // lunate epsilon symbol
    {0x1C80, 0x0412, 0x0432},  // Cyrillic rounded ve (each was a letter of its own)
    {0x1C81, 0x0414, 0x0434},  // long-legged de
    {0x1C82, 0x041E, 0x043E},  // narrow o
    {0x1C83, 0x0421, 0x0441},  // wide es
    {0x1C84, 0x0422, 0x0442},  // tall te
    {0x1C85, 0x1C84, 0x0442},  // three-legged te
    {0x1C86, 0x042A, 0x044A},  // tall hard sign
    {0x1C87, 0x0462, 0x0463},  // tall yat
    {0x1C88, 0xA64A, 0xA64B},  // unblended uk
    {0x1E9B, 0x1E60, 0x1E61},  // long s with dot above (was a letter of its own)
    // Case pairs that sorted apart.
    {0x0243, 0x0180, 0x0180},  // B with stroke, beside b with stroke
    {0x03F2, 0x03C2, 0x03F9},  // lunate sigma, as the capital lunate sigma
};

bool IsMoved(char16_t c) {
  for (const Moved& m : kMoved)
    if (m.unit == c) return true;
  return false;
}

struct ShippedOrder {
  std::vector<int> caseRank = std::vector<int>(65536, -1);    // case-sensitive rank of each unit
  std::vector<int> noCaseRank = std::vector<int>(65536, -1);  // rank ignoring case
  std::size_t listed = 0;                                     // units in the fixture
};

ShippedOrder ParseShippedOrder() {
  ShippedOrder order;
  int caseRank = -1, noCaseRank = -1;
  std::string_view rest = fixtures::kShippedCollationOrder;
  while (!rest.empty()) {
    const std::size_t start = rest.find_first_not_of(" \n");
    if (start == std::string_view::npos) break;
    rest.remove_prefix(start);
    std::string_view token = rest.substr(0, rest.find_first_of(" \n"));
    rest.remove_prefix(token.size());
    const char prefix = token.front() == ':' || token.front() == '=' ? token.front() : ' ';
    if (prefix != ' ') token.remove_prefix(1);
    const unsigned first = std::stoul(std::string(token.substr(0, 4)), nullptr, 16);
    const unsigned last = token.size() > 4 ? std::stoul(std::string(token.substr(5)), nullptr, 16) : first;
    for (unsigned u = first; u <= last; ++u) {
      const char step = u == first ? prefix : ' ';
      if (step == ' ') ++noCaseRank;
      if (step != '=') ++caseRank;
      order.caseRank[u] = caseRank;
      order.noCaseRank[u] = noCaseRank;
      ++order.listed;
    }
  }
  return order;
}

const ShippedOrder& Shipped() {
  static const ShippedOrder order = ParseShippedOrder();
  return order;
}

// Lower, title, upper case.
int LetterCase(char16_t c) {
  return LowerCaseChar(c) == c ? 0 : (UpperCaseChar(c) != c ? 1 : 2);
}

// The order a character that did not move must keep: the shipped order; what
// it left equal, told apart by the upper-case forms (in their shipped order,
// then by code) and, when case matters, by case and code.
int ExpectedOrder(char16_t a, char16_t b, bool ignoreCase) {
  const ShippedOrder& shipped = Shipped();
  const std::vector<int>& rank = ignoreCase ? shipped.noCaseRank : shipped.caseRank;
  if (rank[a] != rank[b]) return rank[a] < rank[b] ? -1 : 1;
  const char16_t upperA = UpperCaseChar(a), upperB = UpperCaseChar(b);
  if (upperA != upperB)
    return std::pair(shipped.caseRank[upperA], upperA) < std::pair(shipped.caseRank[upperB], upperB) ? -1 : 1;
  if (ignoreCase || a == b) return 0;
  return std::pair(LetterCase(a), a) < std::pair(LetterCase(b), b) ? -1 : 1;
}

TEST(CollationOrderTest, TheShippedOrderCoversTheBmpOnce) {
  const ShippedOrder& shipped = Shipped();
  EXPECT_EQ(shipped.listed, 65536u);
  for (std::size_t c = 0; c < 65536; ++c) ASSERT_GE(shipped.caseRank[c], 0) << Hex(static_cast<char16_t>(c));
}

// Sorting every unmoved unit by the collation gives the shipped order, with
// ties split only by the rule: checked between neighbours, which is enough for
// two total orders to agree.
TEST(CollationOrderTest, EveryCharacterNotListedKeepsItsPlace) {
  std::vector<char16_t> units;
  for (std::size_t c = 0; c < 65536; ++c)
    if (!IsMoved(static_cast<char16_t>(c))) units.push_back(static_cast<char16_t>(c));
  for (bool ignoreCase : {false, true}) {
    collation_test::SortUnits(units, ignoreCase);
    std::vector<std::string> moved;
    for (std::size_t i = 1; i < units.size(); ++i) {
      const char16_t a = units[i - 1], b = units[i];
      if (Sign(CollateW(Unit(a), Unit(b), ignoreCase)) != ExpectedOrder(a, b, ignoreCase))
        moved.push_back(Hex(a) + " then " + Hex(b));
    }
    EXPECT_TRUE(moved.empty()) << (ignoreCase ? "ignoring case " : "case-sensitive ") << Listed(moved);
  }
}

TEST(CollationOrderTest, MovedCharactersSitWhereListed) {
  std::vector<char16_t> all;
  for (std::size_t c = 0; c < 65536; ++c) all.push_back(static_cast<char16_t>(c));
  collation_test::SortUnits(all, false);
  std::vector<char16_t> before(65536);
  for (std::size_t i = 1; i < all.size(); ++i) before[all[i]] = all[i - 1];
  for (const Moved& m : kMoved) {
    EXPECT_EQ(Hex(before[m.unit]), Hex(m.after)) << Hex(m.unit);
    EXPECT_EQ(CollateW(Unit(m.unit), Unit(m.sameIgnoringCase), true), 0) << Hex(m.unit);
    EXPECT_EQ(CollateW(Unit(m.unit), Unit(UpperCaseChar(m.unit)), true), 0) << Hex(m.unit);
  }
}

}  // namespace
}  // namespace platform
