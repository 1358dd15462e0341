// data/items/item_text.h
// How the item model's texts meet their 8-bit forms: notes columns hold
// Windows-1252 bytes (RTF, or plain text), kept in memory as lines; handheld
// records hold 8-bit text.
// Threads: pure functions.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace zelvane {

class TNote;

// The text as Windows-1252 bytes ('?' for a character it lacks) and back;
// every byte string survives the way back and forth.
QByteArray ToWindows1252(const QString& text);
QString FromWindows1252(const QByteArray& bytes);
// The text as its 8-bit form gives it back.
QString AnsiText(const QString& text);

// Notes lines as the bytes of a notes column (each line followed by CR LF)
// and back (split at CR LF, CR or LF).
QByteArray NotesToBytes(const QStringList& lines);
QStringList NotesFromBytes(const QByteArray& bytes);
// The plain text of notes lines, as a rich edit control shows them.
QString NotesPlainText(const QStringList& lines);
// The plain text of a quick note's content (rich or plain), likewise.
QString NotePlainText(const TNote& note);

}  // namespace zelvane
