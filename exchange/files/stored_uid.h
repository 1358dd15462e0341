// exchange/files/stored_uid.h
// StoredUID: the UID an item or contact keeps for the UID another program
// gave it. The data file's UID columns hold 150 Windows-1252 characters; a
// longer UID (some calendar and address programs write 200 and more) or one
// with other characters would be stored cut or changed and never match on
// the next import, which would then make the item again every time. Those
// become their fitting start, "~" and a SHA-1 of the whole: the same on every
// import, and no other UID's. A UID that fits is kept as it is.
// Threads: pure function.
#pragma once

#include <QString>

namespace zelvane {

QString StoredUID(const QString& uid);

}  // namespace zelvane
