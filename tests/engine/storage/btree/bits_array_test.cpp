#include "engine/storage/btree/bits_array.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/storage/base/memory_stream.h"
#include "tests/engine/storage/table/definition_fixtures.h"
#include "tests/support/engine_error_util.h"

namespace vsx {
namespace {

using fixtures::Bytes;
using fixtures::Hex;
using testutil::RaisedBy;

TVSXBitsArray WithBits(std::int32_t size, std::initializer_list<std::int32_t> set) {
  TVSXBitsArray bits;
  bits.SetSize(size);
  for (std::int32_t n : set) bits.SetBit(n, true);
  return bits;
}

TEST(BitsArrayTest, ShrinkingRecountsAndGrowingAddsZeroBits) {
  TVSXBitsArray bits = WithBits(20, {17, 18});
  EXPECT_EQ(bits.SetBitCount(), 2);
  bits.SetSize(16);
  EXPECT_EQ(bits.SetBitCount(), 0);
  bits.SetBit(3, true);
  bits.SetSize(40);
  EXPECT_EQ(bits.SetBitCount(), 1);
  for (std::int32_t n = 16; n < 40; ++n) EXPECT_FALSE(bits.GetBit(n)) << n;
  EXPECT_NO_THROW(bits.CheckInvariants());
  bits.SetSize(0);
  EXPECT_EQ(bits.Buffer(), nullptr);
  EXPECT_EQ(bits.SetBitCount(), 0);
}

// Shrinking inside a byte, and SetAllBits, must leave no set bit past the
// end that a later growth or a whole-byte count would see.
TEST(BitsArrayTest, NoBitPastTheEndSurvivesShrinkOrSetAll) {
  TVSXBitsArray bits = WithBits(16, {11, 14});
  bits.SetSize(10);
  bits.SetSize(16);
  EXPECT_EQ(bits.SetBitCount(), 0);
  EXPECT_EQ(bits.CountSetBits(), 0);

  bits.SetSize(10);
  bits.SetAllBits();
  EXPECT_EQ(bits.SetBitCount(), 10);
  EXPECT_EQ(bits.CountSetBits(), 10);
  std::int32_t clear = -1;
  EXPECT_FALSE(bits.FindFirstBit(false, clear));
  bits.SetSize(16);
  EXPECT_EQ(bits.SetBitCount(), 10);
  EXPECT_FALSE(bits.GetBit(10));
  EXPECT_TRUE(bits.FindFirstBit(false, clear));
  EXPECT_EQ(clear, 10);
  EXPECT_NO_THROW(bits.CheckInvariants());
}

TEST(BitsArrayTest, RankAndSelectOfTheDocumentedByte) {
  const TVSXBitsArray bits = WithBits(8, {2, 5});
  EXPECT_EQ(bits.NthSetBitIndex(0), 2);
  EXPECT_EQ(bits.NthSetBitIndex(1), 5);
  EXPECT_EQ(bits.OrdinalAmongSetBits(5), 1);
  EXPECT_EQ(bits.OrdinalAmongSetBits(3), 0);
  EXPECT_EQ(bits.OrdinalAmongSetBits(0), -1);
  TVSXBitsArray all;
  all.SetSize(13);
  all.SetAllBits();
  EXPECT_EQ(all.NthSetBitIndex(12), 12);
  EXPECT_EQ(all.OrdinalAmongSetBits(7), 7);
}

TEST(BitsArrayTest, BitNumbersOutOfRangeAreRefused) {
  TVSXBitsArray bits = WithBits(10, {4});
  const auto get = RaisedBy([&] { bits.GetBit(10); });
  EXPECT_EQ(get.code, 10394);
  EXPECT_EQ(get.message, "Invalid bit no = 10, number of bits = 10 - Native error: 10394");
  EXPECT_EQ(RaisedBy([&] { bits.GetBit(-1); }).code, 10394);
  EXPECT_EQ(RaisedBy([&] { bits.SetBit(10, true); }).code, 10395);
  const auto nth = RaisedBy([&] { bits.NthSetBitIndex(1); });
  EXPECT_EQ(nth.code, 10428);
  EXPECT_EQ(nth.message, "Invalid bit no = 1, number of bits = 1 - Native error: 10428");
  EXPECT_EQ(RaisedBy([&] { bits.OrdinalAmongSetBits(10); }).code, 10429);
  EXPECT_THROW(bits.SetSize(-1), std::invalid_argument);
}

// Random operations against std::vector<bool>; the seed is printed on failure.
TEST(BitsArrayTest, BehavesLikeAVectorOfBool) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    TVSXBitsArray bits;
    std::vector<bool> model;
    for (int step = 0; step < 400; ++step) {
      const int op = static_cast<int>(random() % 10);
      if (op == 0) {
        const auto size = static_cast<std::int32_t>(random() % 70);
        bits.SetSize(size);
        model.resize(static_cast<std::size_t>(size), false);
      } else if (op == 1 && random() % 8 == 0) {
        bits.SetAllBits();
        model.assign(model.size(), true);
      } else if (!model.empty()) {
        const auto n = static_cast<std::int32_t>(random() % model.size());
        const bool value = random() % 3 != 0;
        bits.SetBit(n, value);
        model[static_cast<std::size_t>(n)] = value;
      }
      ASSERT_NO_THROW(bits.CheckInvariants());
      const auto size = static_cast<std::int32_t>(model.size());
      ASSERT_EQ(bits.BitCount(), size);
      std::vector<std::int32_t> setPositions;
      for (std::int32_t n = 0; n < size; ++n) {
        ASSERT_EQ(bits.GetBit(n), model[static_cast<std::size_t>(n)]);
        if (model[static_cast<std::size_t>(n)]) setPositions.push_back(n);
      }
      ASSERT_EQ(bits.SetBitCount(), static_cast<std::int32_t>(setPositions.size()));
      for (std::size_t k = 0; k < setPositions.size(); ++k)
        ASSERT_EQ(bits.NthSetBitIndex(static_cast<std::int32_t>(k)), setPositions[k]);
      std::int32_t ordinal = -1;
      for (std::int32_t n = 0; n < size; ++n) {
        if (model[static_cast<std::size_t>(n)]) ++ordinal;
        ASSERT_EQ(bits.OrdinalAmongSetBits(n), ordinal);
      }
      for (bool value : {false, true}) {
        std::int32_t found = -1;
        std::int32_t expected = -1;
        for (std::int32_t n = 0; n < size && expected < 0; ++n)
          if (model[static_cast<std::size_t>(n)] == value) expected = n;
        ASSERT_EQ(bits.FindFirstBit(value, found), expected >= 0);
        if (expected >= 0) ASSERT_EQ(found, expected);
      }
      // Forward and backward walks visit exactly the set bits.
      std::vector<std::int32_t> forward;
      std::int32_t at = -1;
      for (bool ok = bits.FindNextSetBit(true, true, at, 0); ok; ok = bits.FindNextSetBit(false, true, at, at))
        forward.push_back(at);
      ASSERT_EQ(forward, setPositions);
      std::vector<std::int32_t> backward;
      for (bool ok = bits.FindNextSetBit(true, false, at, 0); ok; ok = bits.FindNextSetBit(false, false, at, at))
        backward.insert(backward.begin(), at);
      ASSERT_EQ(backward, setPositions);
    }
  }
}

TEST(BitsArrayStreamTest, StreamFormIsCountsThenBytes) {
  const Bytes golden = Hex("0A 00 00 00  02 00 00 00  01 02");
  EXPECT_EQ(fixtures::SavedBytes(WithBits(10, {0, 9})), golden);
  TVSXBitsArray loaded;
  fixtures::LoadBytes(loaded, golden);
  EXPECT_EQ(loaded.BitCount(), 10);
  EXPECT_EQ(loaded.SetBitCount(), 2);
  EXPECT_TRUE(loaded.GetBit(9));
  EXPECT_EQ(fixtures::SavedBytes(TVSXBitsArray()), Hex("00 00 00 00 00 00 00 00"));
}

TEST(BitsArrayStreamTest, DamagedAndCutFormsRaiseReadCodes) {
  const Bytes golden = Hex("0A 00 00 00  02 00 00 00  01 02");
  for (std::size_t cut = 0; cut < golden.size(); ++cut) {
    TVSXBitsArray bits = WithBits(3, {1});
    const auto raised = RaisedBy([&] { fixtures::LoadBytes(bits, Bytes(golden.begin(), golden.begin() + cut)); });
    EXPECT_TRUE(raised.code == 10401 || raised.code == 10426 || raised.code == 10402) << cut << raised.message;
    EXPECT_NO_THROW(bits.CheckInvariants());
  }
  struct Case {
    Bytes bytes;
    int code;
  };
  for (const Case& c : {Case{Hex("FF FF FF 7F 00 00 00 00"), 10401}, Case{Hex("F0 FF FF FF 00 00 00 00"), 10401},
                        Case{Hex("0A 00 00 00 03 00 00 00 01 02"), 10426}}) {
    TVSXBitsArray bits;
    EXPECT_EQ(RaisedBy([&] { fixtures::LoadBytes(bits, c.bytes); }).code, c.code);
    EXPECT_NO_THROW(bits.CheckInvariants());
  }
  // A last byte whose unused bits are all set, as a whole-byte fill leaves it.
  TVSXBitsArray filled;
  fixtures::LoadBytes(filled, Hex("0A 00 00 00 0A 00 00 00 FF FF"));
  EXPECT_EQ(filled.SetBitCount(), 10);
  EXPECT_NO_THROW(filled.CheckInvariants());
}

TEST(NullBitRoutinesTest, BitNIsBitNMod8OfByteNDiv8) {
  std::byte buffer[3]{};
  SetBitValue(true, 0, buffer);
  SetBitValue(true, 9, buffer);
  SetBitValue(true, 23, buffer);
  EXPECT_EQ(Bytes(buffer, buffer + 3), Hex("01 02 80"));
  EXPECT_TRUE(IsBitSet(9, buffer));
  EXPECT_FALSE(IsBitSet(8, buffer));
  SetBitValue(false, 9, buffer);
  EXPECT_EQ(Bytes(buffer, buffer + 3), Hex("01 00 80"));
}

}  // namespace
}  // namespace vsx
