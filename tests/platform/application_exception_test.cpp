#include "platform/application_exception.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/exception.h"

namespace platform {
namespace {

TEST(ApplicationExceptionTest, TheHandlerSeesErrorsButNeverAbort) {
  std::string seen;
  const TExceptionHandler previous = SetApplicationExceptionHandler([&](std::exception_ptr error) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      seen = e.what();
    }
  });
  ApplicationHandleException(std::make_exception_ptr(std::runtime_error("disk full")));
  EXPECT_EQ(seen, "disk full");
  seen.clear();
  ApplicationHandleException(std::make_exception_ptr(EAbort()));
  EXPECT_EQ(seen, "");
  ApplicationHandleException(nullptr);
  SetApplicationExceptionHandler(previous);
  ApplicationHandleException(std::make_exception_ptr(std::runtime_error("dropped")));  // no handler: dropped
}

}  // namespace
}  // namespace platform
