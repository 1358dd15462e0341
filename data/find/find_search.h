// data/find/find_search.h
// The find window's search without the window: the words of a search text,
// one word tested against an item's texts, and the texts of each kind of
// candidate.
//
// Words (FindWords): "Exact phrase" takes the whole text as one word; the
// other modes split at blanks, skip empty words (two blanks in a row) and
// let double or single quotes group a phrase (the quotes are not searched);
// a quote groups only where a word begins and closes only where one ends,
// so an apostrophe inside a word (O'Brien) is part of it.
// A text of blanks only gives no words, so nothing is found.
// Verdict (CandidateMatches): "All words" needs every word in some text of
// the candidate (each word may match in another text); the other modes one
// word. An empty word never matches. Texts are asked lazily, in order, and
// each is made at most once per candidate (notes are converted once).
// Matching (WordInText): WideFindText (data/shared/wide_find.h) from the
// start, case-sensitive or not, whole words or not.
// Texts by kind: task or scheduled item: description, notes' plain text,
// assignees, categories; quick note: its plain text; contact: its fields
// joined with line breaks (so that words never run across two fields),
// then its notes' plain text.
// Threads: pure functions over items the caller holds.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace zelvane {

class TAppointment;
class TContact;
class TNote;

enum class TFindMode : int { AnyWord = 0, AllWords = 1, ExactPhrase = 2 };

struct TFindOptions {
  TFindMode Mode = TFindMode::AnyWord;
  bool CaseSensitive = false;
  bool WholeWords = false;
};

QStringList FindWords(const QString& text, TFindMode mode);
bool WordInText(const QString& text, const QString& word, const TFindOptions& options);

using TTextSource = std::function<QString()>;
bool CandidateMatches(const QStringList& words, const TFindOptions& options, const std::vector<TTextSource>& texts);

std::vector<TTextSource> AppointmentTexts(TAppointment& item);
std::vector<TTextSource> NoteTexts(const TNote& note);
std::vector<TTextSource> ContactTexts(const TContact& contact);

// A note as the result list shows it: line breaks as blanks, longer than
// 200 characters cut to 197 and "...".
QString NoteResultText(const TNote& note);

}  // namespace zelvane
