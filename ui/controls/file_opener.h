// ui/controls/file_opener.h
// Opening a file or folder in the desktop's program for it (QDesktopServices
// with a local file URL): attachments, linked or embedded copies. The caller
// has already refused programs (data/attachments/attachment_names.h), so a
// file is only ever shown, never run. SetFileOpener replaces the desktop's
// handler (tests stand in for the program that opens the file); an empty
// opener puts the desktop's back.
// Threads: user-interface thread only.
#pragma once

#include "data/attachments/opened_attachments.h"

namespace zelvane {

// The opener in use: the desktop's, unless a stand-in was set.
TFileOpener ProgramFileOpener();
void SetFileOpener(TFileOpener opener);

}  // namespace zelvane
