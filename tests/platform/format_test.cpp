#include "platform/format.h"

#include <gtest/gtest.h>

#include "platform/exception.h"

namespace platform {
namespace {

TEST(FormatTest, FormatsLikeTheClassLibrary) {
  EXPECT_EQ(Format("%.5d", {7}), "00007");
  EXPECT_EQ(Format("%5d", {7}), "    7");
  EXPECT_EQ(Format("%5d", {2011}), " 2011");
  EXPECT_EQ(Format("%.5d", {-7}), "-00007");
  EXPECT_EQ(Format("%-4d|", {7}), "7   |");
  EXPECT_EQ(Format("%s and %s", {"a", std::string("b")}), "a and b");
  EXPECT_EQ(Format("%.2s", {"abc"}), "ab");
  EXPECT_EQ(Format("%x", {255}), "FF");
  EXPECT_EQ(Format("%x", {-1}), "FFFFFFFF");
  EXPECT_EQ(Format("%u", {-1}), "4294967295");
  EXPECT_EQ(Format("%d", {std::int64_t{-9223372036854775807LL - 1}}), "-9223372036854775808");
  EXPECT_EQ(Format("%.3f", {2.5}), "2.500");
  EXPECT_EQ(Format("%n", {1234567.891}), "1,234,567.89");
  EXPECT_EQ(Format("100%%", {}), "100%");
  EXPECT_EQ(Format("%1:s %0:s", {"a", "b"}), "b a");
  EXPECT_EQ(Format("%*d", {4, 7}), "   7");
}

TEST(FormatTest, MismatchedArgumentsAreConversionErrors) {
  const std::vector<std::pair<const char*, std::vector<FormatArg>>> cases = {
      {"%d", {FormatArg("text")}}, {"%s", {FormatArg(3)}}, {"%f", {FormatArg(3)}}, {"%d", {}}, {"%", {}},
      {"%q", {FormatArg(1)}},
  };
  for (const auto& [pattern, args] : cases) {
    // initializer_list cannot be built from a vector, so pass through a lambda per arity.
    auto call = [&] {
      if (args.empty()) return Format(pattern, {});
      return Format(pattern, {args[0]});
    };
    EXPECT_THROW(call(), EConvertError) << pattern;
  }
}

}  // namespace
}  // namespace platform
