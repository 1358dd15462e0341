// tests/ui/main/organiser_process.h
// The real program, zelvane, started by a test as a person starts it: in a
// world of its own, a temporary folder it counts as its own (settings and
// the default data file; ZELVANE_PORTABLE_FOLDER) and a temporary runtime
// folder for its socket (XDG_RUNTIME_DIR), so that it never meets the
// user's files or running organiser. Its output goes to the test's.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <memory>

#include "tests/ui/main/quiet_settings.h"
#include "ui/main/instance_client.h"
#include "ui/main/instance_place.h"

namespace zelvane::test {

class TOrganiserWorld {
 public:
  TOrganiserWorld() {
    EXPECT_TRUE(m_folder.isValid() && m_runtime.isValid());
    QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    WriteSettings({});
  }

  QString Folder() const { return m_folder.path(); }
  QString File(const QString& name) const { return QDir(m_folder.path()).filePath(name); }
  QString RuntimeFolder() const { return m_runtime.path(); }
  QString SocketName() const { return m_runtime.path() + QStringLiteral("/zelvane/instance.socket"); }
  QString SettingsFile() const { return File(QStringLiteral("Zelvane.ini")); }

  // The settings file: text, with the quiet settings (quiet_settings.h; the
  // world starts with only those) where text does not set them: nothing a
  // test is not about stands in front of the window.
  void WriteSettings(const QByteArray& text) const {
    QFile file(SettingsFile());
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(WithQuietSettings(text));
  }
  QByteArray Settings() const {
    QFile file(SettingsFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // Starts the program with these arguments in workingFolder (default: the
  // world's folder).
  std::unique_ptr<QProcess> Start(const QStringList& arguments, const QString& workingFolder = {}) const {
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZELVANE_PORTABLE_FOLDER"), m_folder.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    process->setProcessEnvironment(environment);
    process->setWorkingDirectory(workingFolder.isEmpty() ? m_folder.path() : workingFolder);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(QStringLiteral(ZELVANE_EXECUTABLE), arguments);
    EXPECT_TRUE(process->waitForStarted(10000));
    return process;
  }

  // A start that only hands a request over: how long it took to end, in
  // milliseconds (its exit code must be 0).
  qint64 RunToEnd(const QStringList& arguments, int limitMs = 30000) const {
    QElapsedTimer clock;
    clock.start();
    auto process = Start(arguments);
    EXPECT_TRUE(process->waitForFinished(limitMs)) << arguments.join(' ').toStdString() << " did not end";
    EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process->exitCode(), 0);
    return clock.elapsed();
  }

  // A start that only hands a request over must end within two seconds of
  // the program's own work. Loading a sanitized build on a busy machine is
  // not its work, nor is the organiser's turn-around there: what a bare
  // start costs here and now (a "/quit" with nobody to ask, in a world of
  // its own) is allowed twice on top, once for the start and once for the
  // organiser's answers.
  static qint64 HandOverLimit() {
    const TOrganiserWorld empty;
    return 2000 + 2 * empty.RunToEnd({QStringLiteral("/quit")});
  }

  // Whether an organiser answers on this world's socket.
  bool OrganiserAnswers() const { return FindRunningInstance(SocketName()); }

  // Waits until an organiser answers (it has taken the socket).
  bool WaitUntilServing(int limitMs = 30000) const {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < limitMs) {
      if (OrganiserAnswers()) return true;
      QThread::msleep(50);
    }
    return false;
  }

 private:
  QTemporaryDir m_folder;
  QTemporaryDir m_runtime;
};

// Waits for the program to end by itself; its exit code.
inline int WaitForEnd(QProcess& process, int limitMs = 30000) {
  EXPECT_TRUE(process.waitForFinished(limitMs)) << "the organiser did not end";
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  return process.exitCode();
}

}  // namespace zelvane::test
