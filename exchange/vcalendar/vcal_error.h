// exchange/vcalendar/vcal_error.h
// EVCalendarError: a calendar file the reader will not take (too large, too
// many events or entries) or a list index outside an event collection. File
// errors are platform::EOSError and unreadable dates platform::EConvertError,
// as the class library raises them.
#pragma once

#include "platform/exception.h"

namespace zelvane {

class EVCalendarError : public platform::Exception {
 public:
  using Exception::Exception;
};

}  // namespace zelvane
