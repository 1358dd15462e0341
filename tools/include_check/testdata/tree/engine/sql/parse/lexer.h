// Not directives, so not faults:
// #include "data/item.h"
/* #include "data/item.h"
#include "exchange/csv.h" */
constexpr const char* kText = R"x(
#include "ui/main/window.h"
)x";
constexpr int kThousand = 1'000;
constexpr char kQuote = '"';
  #  include "engine/sql/exec/run.h"
#include "engine/storage/file/pages.h"
