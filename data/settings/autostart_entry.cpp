// data/settings/autostart_entry.cpp
#include "data/settings/autostart_entry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace zelvane {

namespace {

// Marks an entry as ours. Changing it would make entries already on disk count as foreign, so
// RemoveAutostartEntry would leave them in place.
constexpr char kOurKey[] = "X-Zelvane-Autostart=true";

}  // namespace

// Works in two passes whose order matters: quoting for the Exec line first, then escaping for the
// file's string values. The name a$b becomes "a\$b" and then "a\\$b"; a single backslash ends up
// as four.
QString DesktopExecArgument(const QString& argument) {
  QString quoted = QStringLiteral("\"");
  for (const QChar c : argument) {
    if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') {
      quoted += u'\\';
      quoted += c;
    } else if (c == u'%') {
      // In an Exec line a single % starts a field code, so a literal one is doubled.
      quoted += QStringLiteral("%%");
    } else {
      quoted += c;
    }
  }
  quoted += u'"';
  // The value is a string of the file too: its own escapes come on top.
  QString value;
  for (const QChar c : quoted) {
    if (c == u'\\') {
      value += QStringLiteral("\\\\");
    } else if (c == u'\n') {
      value += QStringLiteral("\\n");
    } else if (c == u'\t') {
      value += QStringLiteral("\\t");
    } else if (c == u'\r') {
      value += QStringLiteral("\\r");
    } else {
      value += c;
    }
  }
  return value;
}

QByteArray AutostartEntryText(const QString& executable) {
  QString text = QStringLiteral(
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=Zelvane\n");
  // The /m stays outside the quotes so that it is an argument of its own and not part of the path.
  text += QStringLiteral("Exec=") + DesktopExecArgument(QFileInfo(executable).absoluteFilePath()) +
          QStringLiteral(" /m\n");
  text += QStringLiteral("Terminal=false\n");
  text += QLatin1String(kOurKey) + u'\n';
  return text.toUtf8();
}

QString AutostartEntryFileName() {
  QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
  // The XDG rules ask for an absolute path, so a relative one is ignored like an unset one.
  if (config.isEmpty() || QDir::isRelativePath(config)) config = QDir::homePath() + QStringLiteral("/.config");
  return config + QStringLiteral("/autostart/Zelvane.desktop");
}

// A file that cannot be opened counts as absent.
bool AutostartEntryExists(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return false;
  // A small text file; anything large is not ours.
  const QByteArray text = file.read(64 * 1024);
  for (const QByteArray& line : text.split('\n')) {
    // Trimming lets the key match in a file with CR LF line ends as well.
    if (line.trimmed() == kOurKey) return true;
  }
  return false;
}

bool WriteAutostartEntry(const QString& fileName, const QString& executable) {
  if (!QDir().mkpath(QFileInfo(fileName).absolutePath())) return false;
  QSaveFile file(fileName);  // a temporary file in the folder, renamed on commit
  if (!file.open(QIODevice::WriteOnly)) return false;
  const QByteArray text = AutostartEntryText(executable);
  if (file.write(text) != text.size()) {
    // A short write discards the temporary file, and an entry already there stays as it was.
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

bool RemoveAutostartEntry(const QString& fileName) {
  // No file, or one without our key, already meets the goal, so nothing is deleted.
  if (!AutostartEntryExists(fileName)) return true;
  return QFile::remove(fileName);
}

}  // namespace zelvane
