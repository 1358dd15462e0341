// data/settings/autostart_entry.h
// Starting with the desktop session: the XDG autostart entry
// "<config folder>/autostart/Zelvane.desktop" (the config folder is
// $XDG_CONFIG_HOME, else ~/.config). The entry starts the program minimised:
// Exec is the executable's absolute path, quoted and escaped by the Desktop
// Entry rules (DesktopExecArgument), then " /m".
// Our entry is the file carrying the key "X-Zelvane-Autostart=true": only
// that file counts as present, and only that file is removed; a file of the
// same name written by someone else is left alone.
// Writing goes to a temporary name in the folder, is flushed and renamed
// over the entry, so a half-written entry never stands.
// Threads: any; the functions touch only the files named.
#pragma once

#include <QString>

namespace zelvane {

// One argument of an Exec line: in double quotes, with `"`, `` ` ``, `$`
// and `\` escaped by a backslash and `%` doubled, then escaped once more
// as a string value (each `\` doubled), as the file holds it.
QString DesktopExecArgument(const QString& argument);

// The whole entry's text for `executable` (an absolute path).
QByteArray AutostartEntryText(const QString& executable);

// "<config folder>/autostart/Zelvane.desktop".
QString AutostartEntryFileName();

bool AutostartEntryExists(const QString& fileName);
// False (nothing left behind) when the folder or the file cannot be written.
bool WriteAutostartEntry(const QString& fileName, const QString& executable);
// True when no entry of ours remains.
bool RemoveAutostartEntry(const QString& fileName);

}  // namespace zelvane
