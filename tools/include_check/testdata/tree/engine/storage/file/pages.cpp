#include "engine/storage/file/pages.h"
#include "engine/storage/btree/tree.h"
#include "engine/sql/values/variant.h"
#include "engine/sql/parse/lexer.h"
