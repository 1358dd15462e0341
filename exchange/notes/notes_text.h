// exchange/notes/notes_text.h
// Notes as the exchanged files carry them (plain text, or RTF from this
// program's own calendar files) and as the item model keeps them (lines of a
// Windows-1252 notes column holding RTF or plain text, data/items/item_text.h).
//
//  * NotesLinesFromText: text from a file as notes lines. Text that
//    Windows-1252 holds whole goes in as it is, split at its line breaks (a
//    break at its very end adds no line); the column reads it as rich text
//    when it begins with "{\rtf" (this program's calendar files carry notes
//    so), as plain text otherwise. Text with a character Windows-1252 lacks
//    is plain text made into RTF by the RTF writer (data/rtf/), whose bytes
//    are ASCII, so no character is lost on the way into the column.
//  * NotesPlainTextForFile: the plain text of notes lines (rich text read as
//    a rich edit shows it), their lines joined by CR LF without a break after
//    the last one; "" for no notes.
// Threads: any thread (each call works on a document of its own).
#pragma once

#include <QString>
#include <QStringList>

namespace zelvane {

QStringList NotesLinesFromText(const QString& text);
QString NotesPlainTextForFile(const QStringList& lines);

}  // namespace zelvane
