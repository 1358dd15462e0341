// data/shared/uid.h
// NewUID: a new random GUID as 32 lower-case hexadecimal characters, without
// braces or dashes; the UID of every new item, note and contact.
// Threads: any.
#pragma once

#include <QString>

namespace zelvane {

QString NewUID();

}  // namespace zelvane
