// engine/storage/file/design_time_mode.h
// DesignTimeMode: process-wide flag, set only when engine components are
// created inside a form designer; the organiser never sets it. While it is
// set, the page manager keeps the database file closed between operations and
// an unlock of a database-file byte always reports success.
// Threads: an atomic flag; may be read and set from any thread.
#pragma once

namespace vsx {

bool DesignTimeMode() noexcept;
void SetDesignTimeMode(bool value) noexcept;

}  // namespace vsx
