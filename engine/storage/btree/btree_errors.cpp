/*
 * Turns B-tree failures into engine exceptions with fixed native error numbers; every function
 * here ends in a throw, so callers need no return path after the call.
 */
#include "engine/storage/btree/btree_errors.h"

#include "engine/storage/base/engine_error.h"

namespace vsx {

void RaiseDamagedIndexPage(std::int32_t pageNo) {
  throw EVSXException::CreateFmt(20299, "Index error: damaged index page. PageNo=%d", {pageNo});
}

void RaiseKeyTooLarge() {
  throw EVSXException(20301,
                      "Cannot create index. Key is too large to fit in current database page. Please increase "
                      "page size of database file or decrease key size");
}

void RaiseIndexTooDeep() {
  throw EVSXException(20300, "Index error: index tree is too deep");
}

void RaiseIndexIntegrityError(int nativeError, std::int32_t pageNo, std::int32_t entryNo) {
  // The default text serves every code not singled out below, such as 20028 or 20194. All patterns
  // take the same two arguments in the same order, page then entry, so the single throw fits each.
  const char* pattern = "Index integrity error. PageNo=%d EntryNo=%d";
  if (nativeError == 20032) pattern = "Index integrity error. Circular links. PageNo=%d EntryNo=%d";
  if (nativeError == 20033 || nativeError == 20034)
    pattern = "Index integrity error. Invlaid leaf link. PageNo=%d EntryNo=%d";
  throw EVSXException::CreateFmt(nativeError, pattern, {pageNo, entryNo});
}

}  // namespace vsx
