/*
 * Turns the argument list into a TCommandLine in one pass: a trimmed, lower-case copy is compared
 * with the two switches, and whatever is neither is tried as a file name.
 */
#include "ui/main/command_line.h"

#include <QDir>
#include <QFileInfo>

#include "data/shared/text_routines.h"

namespace zelvane {

TCommandLine ParseCommandLine(const QStringList& arguments) {
  TCommandLine commandLine;
  for (const QString& argument : arguments) {
    const QString word = argument.trimmed().toLower();
    if (word == QLatin1String("/m")) {
      commandLine.StartMinimized = true;
    } else if (word == QLatin1String("/quit")) {
      commandLine.QuitRequested = true;
    } else {
      // Uses the argument itself, since lower-casing could spoil a path.
      const QFileInfo file(UnquoteCsvField(argument));
      if (!file.filePath().isEmpty() && file.isFile())
        commandLine.CommandLineFile = QDir::cleanPath(file.absoluteFilePath());
    }
  }
  return commandLine;
}

}  // namespace zelvane
