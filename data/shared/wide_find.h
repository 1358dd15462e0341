// data/shared/wide_find.h
// WideFindText: the find dialog's search in the notes text, from the current
// selection. Down searches forward from selStart + selLength, up backward from
// selStart - length of searchText. Without match case both texts compare in
// lower case. With whole word a match must start at the text's start or after
// a delimiter and be followed by a delimiter or the end; delimiters are the
// characters up to code 255 other than ASCII letters and digits.
// On a match selStart and selLength select it and the result is true; else
// they are unchanged. Empty text or search text finds nothing.
// Threads: pure function.
#pragma once

#include <QString>

namespace zelvane {

enum TWideFindOption : unsigned {
  kFindDown = 1,
  kFindMatchCase = 2,
  kFindWholeWord = 4,
};

bool WideFindText(const QString& text, const QString& searchText, unsigned options, int& selStart,
                  int& selLength);

}  // namespace zelvane
