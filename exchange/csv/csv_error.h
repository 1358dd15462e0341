// exchange/csv/csv_error.h
// ECsvError: a CSV file or value the import refuses (a file too large, a
// number out of range, a "Subtask Of" number that names no record or closes
// a cycle). The import adds " (Line n)", the file line on which the record
// begins, to the message of any error raised while a record is applied.
#pragma once

#include "exchange/exchange_error.h"

namespace zelvane {

class ECsvError : public EExchangeError {
 public:
  using EExchangeError::EExchangeError;
};

}  // namespace zelvane
