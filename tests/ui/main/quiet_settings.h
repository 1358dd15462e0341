// tests/ui/main/quiet_settings.h
// The settings a test's window or program starts with unless it tests one of
// them: no first-start question, no tip of the day and no automatic backup
// at start-up (its countdown would stand in front of the window whenever a
// file's backup falls due), none of which the test is about.
#pragma once

#include <QByteArray>

namespace zelvane::test {

inline const QByteArray kQuietSettings =
    "[\\Unsorted]\nFirstStart=0\nBackupOnStartup=0\n[\\Tips]\nShowTipOfTheDay=0\n";

}  // namespace zelvane::test
