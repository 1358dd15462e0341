// data/texts/translation_file.h
// Translation files "<Language>.sil": the texts of every localised table in
// one language. Our own simple format:
//
//   * UTF-8 text (a leading byte order mark is skipped), lines ending in LF or
//     CR LF.
//   * A line "[Name]" starts the entries of the table Name (the data module's
//     table is "siLang_DM"; a form's table is named after its localisation
//     component, such as "siLangLinked_frmOptions").
//   * A line "Key=Text" is one entry: the key ("IDS_" and a number, or a named
//     key such as "strErrExclusive") runs to the first "=" with blanks around
//     it trimmed; the text is everything after the "=" exactly, leading and
//     trailing blanks included. Escapes in the text: "\n" line feed, "\r"
//     carriage return, "\t" tab, "\s" blank (to make an edge blank visible),
//     "\\" backslash; any other backslash stays as it is.
//   * Lines beginning with ";" or "#", blank lines, lines without "=", entries
//     before the first table line and entries with an empty key are ignored;
//     a key given twice keeps its last text.
//
//   ; German texts
//   [siLang_DM]
//   IDS_8=Heute
//   strErrExclusive=Die Datei ist belegt.\nBitte später erneut versuchen.
//
// Reading never fails on content; a file that cannot be read or is larger than
// kMaxTranslationFileSize gives none. Threads: pure functions.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <map>
#include <optional>

namespace zelvane {

using TTranslationTable = std::map<QString, QString>;       // key -> text
using TTranslation = std::map<QString, TTranslationTable>;  // table name -> entries

inline constexpr qint64 kMaxTranslationFileSize = 16 * 1024 * 1024;

TTranslation ParseTranslation(QByteArrayView bytes);
QByteArray WriteTranslation(const TTranslation& translation);
std::optional<TTranslation> ReadTranslationFile(const QString& path);

}  // namespace zelvane
