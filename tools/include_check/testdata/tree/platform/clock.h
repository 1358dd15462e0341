#pragma once
#include <ctime>
#include "engine/storage/base/time_stamp.h"
#include "hook/keys.h"
