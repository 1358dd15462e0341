#include "exchange/files/stored_uid.h"

#include <QCryptographicHash>

#include "data/items/item_text.h"

namespace zelvane {
namespace {

// The width of the UID columns of tasks, contacts and notes.
constexpr qsizetype kUidColumnWidth = 150;
// The start kept before the hash: 100 + "~" + 40 hex digits fits the column.
constexpr qsizetype kKeptStart = 100;

bool FitsWindows1252(const QString& text) { return FromWindows1252(ToWindows1252(text)) == text; }

}  // namespace

QString StoredUID(const QString& uid) {
  if (uid.size() <= kUidColumnWidth && FitsWindows1252(uid)) return uid;
  QString start;
  for (const QChar c : uid) {
    if (start.size() >= kKeptStart || !FitsWindows1252(QString(c))) break;
    start += c;
  }
  return start + QLatin1Char('~') +
         QString::fromLatin1(QCryptographicHash::hash(uid.toUtf8(), QCryptographicHash::Sha1).toHex());
}

}  // namespace zelvane
