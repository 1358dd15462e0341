// platform/application_exception.h
// The application's exception handler (the class library's
// Application.HandleException): where code that must not let an exception
// escape (a dataset's filter callback, a BLOB stream closing) hands it. The
// user interface installs a handler that shows the message; without one the
// exception is dropped (EAbort always is, as it is silent by definition).
// Threads: install the handler at start-up; calls may come from any thread
// that runs datasets.
#pragma once

#include <exception>
#include <functional>

namespace platform {

using TExceptionHandler = std::function<void(std::exception_ptr)>;

// Returns the handler that was installed before.
TExceptionHandler SetApplicationExceptionHandler(TExceptionHandler handler);
void ApplicationHandleException(std::exception_ptr error);

}  // namespace platform
