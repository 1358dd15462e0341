// tests/data/qstring_printer.h
// Readable QStrings in GoogleTest failure messages. Every test file under
// tests/data/ that compares QStrings includes it, so that all of them
// instantiate the same printer.
#pragma once

#include <QString>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}
