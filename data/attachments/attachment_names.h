// data/attachments/attachment_names.h
// Names and texts of attachments, without a window.
//
// AttachmentSizeText: a byte count as the attachment list shows it: 0 gives
// nothing; otherwise the count is divided by 1024 while it is at least 1024,
// at most three times, rounded to one decimal place, written in its shortest
// form with the decimal separator given, a blank and "B", "KB", "MB" or
// "GB" by the number of divisions (1536 gives "1.5 KB").
//
// Temporary copies of embedded attachments: TemporaryPrefix is "~", five
// random letters from "a" to "y" and a blank; StripTemporaryPrefix takes the
// first seven characters off a name that begins with "~" (a copy added back
// as new keeps its own name). SafeFileName cuts a stored name to what may be
// a file name in a private folder: its last component after "/" or "\",
// without control characters; "", "." and ".." become "attachment". The
// stored name is the user's to edit, so it is never trusted as a path. A
// name longer than kMaxSafeNameBytes in UTF-8 loses characters before its
// extension.
//
// LooksExecutable: whether opening a file would run a program rather than
// show a document: an ELF image or a script ("#!" at its start, judged by
// its first bytes), or a name with an extension that desktops run or hand to
// a program loader (".desktop", ".exe", ".sh" and the like; any case).
// Threads: pure functions, except TemporaryPrefix (a random generator that is
// safe from any thread).
#pragma once

#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <cstdint>

namespace zelvane {

QString AttachmentSizeText(std::int64_t bytes, QChar decimalSeparator);

QString TemporaryPrefix();
QString StripTemporaryPrefix(const QString& name);
inline constexpr int kMaxSafeNameBytes = 200;
QString SafeFileName(const QString& storedName);

// How many first bytes LooksExecutable wants to see.
inline constexpr int kExecutableProbeSize = 4;
bool LooksExecutable(const QString& fileName, QByteArrayView firstBytes);

}  // namespace zelvane
