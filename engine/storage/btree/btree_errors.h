// engine/storage/btree/btree_errors.h
// Errors the B-tree code raises from several places.
//  * 20299 "Index error: damaged index page. PageNo=%d": a page that fails the
//    check every loaded page goes through, a child link below 0, a page met
//    twice by one search, a level chain that loops or ends early.
//  * 20301 "Cannot create index. Key is too large to fit in current database
//    page. ...": a key layout of which two entries do not fit one page.
//  * 20028 "Index integrity error. PageNo=%d EntryNo=%d" and its kin, raised
//    by the integrity check.
#pragma once

#include <cstdint>

namespace vsx {

[[noreturn]] void RaiseDamagedIndexPage(std::int32_t pageNo);
[[noreturn]] void RaiseKeyTooLarge();
// 20300 "Index error: index tree is too deep": more levels than a key path
// holds, which only looping child links produce.
[[noreturn]] void RaiseIndexTooDeep();
[[noreturn]] void RaiseIndexIntegrityError(int nativeError, std::int32_t pageNo, std::int32_t entryNo);

}  // namespace vsx
