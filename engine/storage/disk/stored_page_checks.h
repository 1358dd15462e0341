// engine/storage/disk/stored_page_checks.h
// Checks the record and BLOB managers run on every page they pin, before they
// read a byte of its data: a page taken from the page cache was type-checked
// (if at all) when it was first read, and a damaged or reused page must give
// an engine error, never a read past a page.
//
//  * CheckPinnedPageType: the page's stored type is the expected one, else
//    20153, the page manager's "Invalid page type. Possible data corruption.
//    Expecting type %d, but found %d".
//  * LenientRecordPageChecks: whether a row page is taken whatever its
//    counter and owner say: the file is being repaired (free-space repair
//    mode) or its format version is below 2.99 (which had no owner field).
//    Only a database file can be in either state.
// Threads: as the page manager: under the database's lock.
#pragma once

#include "engine/storage/file/page.h"
#include "engine/storage/file/page_header.h"

namespace vsx {

class TVSXPageManager;

void CheckPinnedPageType(const TVSXPage& page, TVSXPageType expected);
bool LenientRecordPageChecks(TVSXPageManager& pageManager);

}  // namespace vsx
