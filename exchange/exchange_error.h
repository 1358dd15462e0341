// exchange/exchange_error.h
// EExchangeError: an import or export the exchange layer refuses (no data
// file open, a file too large); ECsvError (csv/csv_error.h) is one kind.
// File errors are platform::EOSError, as the class library raises them.
#pragma once

#include "platform/exception.h"

namespace zelvane {

class EExchangeError : public platform::Exception {
 public:
  using Exception::Exception;
};

}  // namespace zelvane
