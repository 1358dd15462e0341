// tests/exchange/backup/unzip_tool.h
// The `unzip` tool as an independent reader of the backup archives: whether
// it is there, an archive's entry names, one entry's bytes, its own test of
// an archive, and any other run. Names are read as UTF-8, whatever the
// test's own locale.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace zelvane::backuptest {

struct TUnzip {
  static bool Present() {
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-v")});
    return unzip.waitForFinished(30000) && unzip.exitStatus() == QProcess::NormalExit && unzip.exitCode() == 0;
  }
  static QStringList Names(const QString& archive) {
    const QByteArray out = Run({QStringLiteral("-Z1"), archive});
    return QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }
  static QByteArray Entry(const QString& archive, const QString& name) {
    return Run({QStringLiteral("-p"), archive, name});
  }
  // unzip's own check of every entry's CRC.
  static bool Tests(const QString& archive) {
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-tq"), archive});
    return unzip.waitForFinished(60000) && unzip.exitStatus() == QProcess::NormalExit && unzip.exitCode() == 0;
  }
  // Standard output of a run that must succeed.
  static QByteArray Run(const QStringList& arguments) {
    QProcess unzip;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    unzip.setProcessEnvironment(environment);
    unzip.start(QStringLiteral("unzip"), arguments);
    EXPECT_TRUE(unzip.waitForFinished(60000));
    EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAllStandardError().toStdString();
    return unzip.readAllStandardOutput();
  }
};

}  // namespace zelvane::backuptest
