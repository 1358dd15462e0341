#pragma once
#include "platform/clock.h"
#include "engine/sql/values/variant.h"
