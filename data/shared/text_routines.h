// data/shared/text_routines.h
// Small text routines shared by the item model, the CSV import and the views.
//
// StringsToText / TextToStrings: a string list as text in the class library's
// list format: every line followed by CR LF; reading splits at CR LF, LF or
// CR, and a final line break adds no empty line.
// UnquoteCsvField: one leading '"' removed, then one trailing '"', then every
// '""' becomes '"'.
// DecodeUtf8OrCp1252: valid UTF-8 is UTF-8; anything else is taken for
// Windows-1252, which every byte decodes in (older files, the engine's
// messages). A byte-order mark at the start is dropped unless keepInitialBom
// (a piece of a text whose start is elsewhere).
// ExtractWideFields: splits text into fields at any separator character (CR,
// LF and the end of text always separate), skipping white-space characters at
// the start of each field. A quote (" or ') anywhere in a field runs on over
// separators until the same quote closes it (or the text ends); quotes stay
// in the field. Every field, empty ones included (between two separators,
// after a trailing separator), is appended to strings; the result counts the
// non-empty ones. An empty text adds nothing.
// Threads: pure functions.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace zelvane {

QString StringsToText(const QStringList& strings);
void TextToStrings(const QString& text, QStringList& strings);
QString UnquoteCsvField(const QString& text);
QString DecodeUtf8OrCp1252(const QByteArray& bytes, bool keepInitialBom = false);
int ExtractWideFields(const QString& separators, const QString& whiteSpace, const QString& text,
                      QStringList& strings);

}  // namespace zelvane
