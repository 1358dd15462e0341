#include <X11/Xlib.h>
#include "hook/keys.h"
#include "platform/clock.h"
