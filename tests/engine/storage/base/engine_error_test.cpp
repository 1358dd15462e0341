#include "engine/storage/base/engine_error.h"

#include <gtest/gtest.h>

namespace vsx {
namespace {

TEST(EngineErrorTest, CreateAppendsZeroPaddedCode) {
  EVSXException e(30005, "Invalid pointer");
  EXPECT_STREQ(e.what(), "Invalid pointer - Native error: 30005");
  EXPECT_EQ(e.NativeError(), 30005);
}

TEST(EngineErrorTest, SmallCodesPadWithZerosOrBlanks) {
  EXPECT_STREQ(EVSXException(7, "x").what(), "x - Native error: 00007");
  EXPECT_STREQ(EVSXException::CreateFmt(7, "x", {}).what(), "x - Native error:     7");
  EXPECT_STREQ(EVSXException::CreateFmt(2011, "y", {}).what(), "y - Native error:  2011");
}

TEST(EngineErrorTest, CreateFmtFormatsArguments) {
  auto e = EVSXException::CreateFmt(10105, "Cannot open file. FileName = %s, Mode = %d", {"a.vsx", 2});
  EXPECT_STREQ(e.what(), "Cannot open file. FileName = a.vsx, Mode = 2 - Native error: 10105");
  EXPECT_EQ(e.NativeError(), 10105);
}

TEST(EngineErrorTest, CreateFmtWithMismatchedArgumentsKeepsPattern) {
  auto e = EVSXException::CreateFmt(30004, "Memory limit exceeded (Limit = %d bytes)", {"lots"});
  EXPECT_STREQ(e.what(),
               "Memory limit exceeded (Limit = %d bytes) Arguments are invalid! - Native error: 30004");
}

TEST(EngineErrorTest, WrapErrorsEmbedsPlatformCause) {
  try {
    WrapErrors(30015, "GetMem error: %s", []() -> int { throw platform::EOSError(8, "Not enough memory"); });
    FAIL();
  } catch (const EVSXException& e) {
    EXPECT_EQ(e.NativeError(), 30015);
    EXPECT_STREQ(e.what(), "GetMem error: Not enough memory - Native error: 30015");
  }
}

TEST(EngineErrorTest, WrapErrorsLetsEngineErrorsPass) {
  try {
    WrapErrors(30015, "GetMem error: %s", [] { throw EVSXException(20001, "deeper"); });
    FAIL();
  } catch (const EVSXException& e) {
    EXPECT_EQ(e.NativeError(), 20001);
    EXPECT_STREQ(e.what(), "deeper - Native error: 20001");
  }
}

TEST(EngineErrorTest, WrapErrorsCanEmbedEngineErrors) {
  try {
    WrapErrors(
        30014, "ReallocMem error: %s", [] { throw EVSXException(30137, "Memory overrun detected"); },
        WrapMode::WrapEngineErrors);
    FAIL();
  } catch (const EVSXException& e) {
    EXPECT_EQ(e.NativeError(), 30014);
    EXPECT_STREQ(e.what(),
                 "ReallocMem error: Memory overrun detected - Native error: 30137 - Native error: 30014");
  }
}

TEST(EngineErrorTest, WrapErrorsReturnsTheBodysValue) {
  EXPECT_EQ(WrapErrors(1, "%s", [] { return 42; }), 42);
}

}  // namespace
}  // namespace vsx
