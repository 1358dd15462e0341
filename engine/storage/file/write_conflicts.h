// engine/storage/file/write_conflicts.h
// Whether committing a session would write over a newer version of a page.
//
// A session's changed pages are private copies of the version it read; each
// write of a page adds one to the change counter stored in its header. So a
// copy whose counter differs from the one stored in the file was written by
// someone else after the session took it: committing the copy would silently
// undo that write. Pages the session allocated itself are its own and are not
// looked at.
//
// Exact between the sessions of one page manager, which commit one after the
// other under their database's critical section. Between processes the table
// locks are what keep writers of a table apart; the check still catches what
// they let through, save a commit that lands between the check and the one it
// guards.
// Cost: one 4-byte read per changed page that the session did not allocate.
// Errors: the page manager's read errors (10474).
// Threads: as the page manager (the database's critical section).
#pragma once

#include <cstdint>

#include "engine/storage/file/disk_page_manager.h"

namespace vsx {

// The first changed page of sessionID whose copy is older than the stored
// version, or -1 when there is none (or the session has no entry).
std::int32_t FindOverwrittenPage(TVSXDiskPageManager& pageManager, std::int32_t sessionID);

}  // namespace vsx
