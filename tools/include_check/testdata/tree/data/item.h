#include <QString>
#include "engine/sql/components/query.h"
#include "exchange/csv.h"
