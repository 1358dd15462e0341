// exchange/update/update_page.h
// The update-information page and what is read from it: the values of its
// META elements (<META NAME="mxVersion" CONTENT="3.1">, names in any case),
// the version comparison, and the download's file name.
// Versions: dot-separated numbers compared from the left, a missing or
// non-numeric part counting as 0; the first difference decides.
// File name: only the last component of the page's name or address, with
// anything but letters, digits, ".", "-" and "_" dropped and leading dots
// removed; a name that stays empty is refused (empty result).
// Threads: pure functions.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

namespace zelvane {

// Tag names of the page.
inline const QString kMetaVersion = QStringLiteral("mxVersion");
inline const QString kMetaDownload = QStringLiteral("mxDownload");
inline const QString kMetaClientSideName = QStringLiteral("mxClientSideName");
inline const QString kMetaProduct = QStringLiteral("mxProduct");

// META name (lower case) to content.
QMap<QString, QString> ReadMetaValues(const QByteArray& html);
QString MetaValue(const QMap<QString, QString>& values, const QString& name);

// < 0, 0 or > 0 as a is older than, equal to or newer than b.
int CompareVersions(const QString& a, const QString& b);

QString CleanDownloadFileName(const QString& nameOrAddress);

// The program's version: major, minor, release and build joined by dots
// (the application's version when it has one set).
QString ProgramVersionText();

}  // namespace zelvane
