#include "engine/sql/parse/lexer.h"
