// ui/main/command_line.h
// The program's command line, read once before any window exists.
//
// Each argument, first to last:
//  * "/m", trimmed and in any case: start minimised;
//  * "/quit", likewise: ask the running organiser to save and exit;
//  * anything else, untrimmed, through UnquoteCsvField: when it names an
//    existing file (not a folder) that file becomes CommandLineFile; a later
//    existing file replaces an earlier one; a name of no existing file is
//    dropped without a word.
// CommandLineFile is absolute and clean ("." and ".." resolved, symbolic
// links kept), made so against this process's current
// folder: a running organiser it is handed to has a folder of its own.
// Threads: any.
#pragma once

#include <QString>
#include <QStringList>

namespace zelvane {

struct TCommandLine {
  bool StartMinimized = false;
  bool QuitRequested = false;
  QString CommandLineFile;
  bool operator==(const TCommandLine&) const = default;
};

// arguments: without the program's own name.
TCommandLine ParseCommandLine(const QStringList& arguments);

}  // namespace zelvane
