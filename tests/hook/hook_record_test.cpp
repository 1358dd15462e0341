#include "hook/hook_record.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarnwick {
namespace {

// A record as the program leaves it after starting the hook for window
// 0x04A00007 (the fifth start: handle 5): little-endian, fields in order.
constexpr unsigned char kGolden[kHookRecSize] = {
    0x05, 0x00, 0x00, 0x00,  // HookHandle
    0x07, 0x00, 0xA0, 0x04,  // TargetWindow
    0x00, 0x00, 0x00, 0x00,  // Reserved
    0x01, 0x00, 0x00, 0x00,  // Instance
    0x01, 0x00, 0x00, 0x00,  // HookProc
};
const THookRec kGoldenRecord{.HookHandle = 5, .TargetWindow = 0x04A00007, .Reserved = 0,
                             .Instance = kInstanceHandle, .HookProc = kKeyboardProcHandle};

std::vector<std::byte> GoldenBytes() {
  std::vector<std::byte> bytes;
  for (const unsigned char b : kGolden) bytes.push_back(static_cast<std::byte>(b));
  return bytes;
}

TEST(HookRecord, EncodesToTheGoldenBytes) {
  const THookRecBytes bytes = EncodeHookRec(kGoldenRecord);
  EXPECT_EQ(std::vector<std::byte>(bytes.begin(), bytes.end()), GoldenBytes());
}

TEST(HookRecord, DecodesTheGoldenBytes) {
  const std::vector<std::byte> bytes = GoldenBytes();
  EXPECT_EQ(DecodeHookRec(bytes), kGoldenRecord);
}

TEST(HookRecord, EveryFieldHasItsOwnFourBytes) {
  // A distinct value per field: a wrong offset or width mixes them up.
  const THookRec record{.HookHandle = 0x11223344, .TargetWindow = 0x55667788, .Reserved = 0x99AABBCC,
                        .Instance = 0xDDEEFF00, .HookProc = 0x0F1E2D3C};
  const THookRecBytes bytes = EncodeHookRec(record);
  EXPECT_EQ(DecodeHookRec(bytes), record);
  EXPECT_EQ(LoadHookRecField(bytes, kTargetWindowOffset), 0x55667788u);
  EXPECT_EQ(bytes[kTargetWindowOffset], std::byte{0x88});
  EXPECT_EQ(bytes[kHookProcOffset + 3], std::byte{0x0F});
}

TEST(HookRecord, StoringOneFieldLeavesTheOthers) {
  THookRecBytes bytes = EncodeHookRec(kGoldenRecord);
  StoreHookRecField(bytes, kTargetWindowOffset, 0xCAFEBABE);
  THookRec expected = kGoldenRecord;
  expected.TargetWindow = 0xCAFEBABE;
  EXPECT_EQ(DecodeHookRec(bytes), expected);
}

TEST(HookRecord, TooFewBytesDecodeToNothing) {
  const std::vector<std::byte> bytes = GoldenBytes();
  EXPECT_FALSE(DecodeHookRec(std::span(bytes).first(kHookRecSize - 1)).has_value());
  EXPECT_FALSE(DecodeHookRec({}).has_value());
}

}  // namespace
}  // namespace tarnwick
