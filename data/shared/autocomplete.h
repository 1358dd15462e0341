// data/shared/autocomplete.h
// The matching logic of completing a word while it is typed into an edit
// (categories, assignees). The edit is given as its text and selection; the
// control applies the result.
//
// For a control character (below 32) nothing happens. Otherwise the typed
// character replaces the selection; the word is the text before the cursor
// back to the start, or to the previous ";" when inList; its left-trimmed form
// is compared without regard to case with the start of every candidate. When
// one matches (the first such), the typed part takes the candidate's own
// letters, the rest of the candidate is inserted after the cursor and
// selected, key becomes 0 and the result is true. Otherwise the edit and key
// are unchanged (the control inserts the key itself) and the result is false.
// Threads: pure function.
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

namespace zelvane {

struct TEditState {
  QString Text;
  int SelStart = 0;
  int SelLength = 0;
};

bool AutocompleteOnKeyPress(TEditState& edit, const QStringList& candidates, bool inList, QChar& key);

}  // namespace zelvane
