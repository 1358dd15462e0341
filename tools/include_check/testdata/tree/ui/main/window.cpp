#include "ui/controls/button.h"
#include "ui/dialogs/dialog.h"
#include "exchange/csv.h"
