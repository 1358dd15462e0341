#include "ui/dialogs/dialog.h"
