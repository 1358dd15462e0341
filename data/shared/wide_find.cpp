/*
 * Tests offset after offset from the current selection towards one end of the text and stops at
 * the first match. Lower-casing happens once, before the scan, on copies whose offsets equal those
 * of the original, so a hit's offset goes straight into the selection.
 */
#include "data/shared/wide_find.h"

#include <algorithm>

namespace zelvane {

namespace {

bool IsDelimiter(QChar c) {
  const char16_t u = c.unicode();
  if (u > 255) return false;
  return !((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9'));
}

// Lower-casing character by character keeps offsets aligned with the text.
QString LowerKeepingLength(const QString& text) {
  QString lower = text;
  for (QChar& c : lower) c = c.toLower();
  return lower;
}

}  // namespace

bool WideFindText(const QString& text, const QString& searchText, unsigned options, int& selStart,
                  int& selLength) {
  if (text.isEmpty() || searchText.isEmpty()) return false;
  const bool matchCase = (options & kFindMatchCase) != 0;
  const QString haystack = matchCase ? text : LowerKeepingLength(text);
  const QString needle = matchCase ? searchText : LowerKeepingLength(searchText);
  const qsizetype n = needle.size();
  // Negative when the search text is longer than the text; then neither loop below runs and the
  // selection stays as it was.
  const qsizetype last = haystack.size() - n;
  auto matchesAt = [&](qsizetype i) {
    if (QStringView(haystack).mid(i, n) != needle) return false;
    if (!(options & kFindWholeWord)) return true;
    const bool startsWord = i == 0 || IsDelimiter(haystack[i - 1]);
    const bool endsWord = i + n >= haystack.size() || IsDelimiter(haystack[i + n]);
    return startsWord && endsWord;
  };
  auto found = [&](qsizetype i) {
    selStart = static_cast<int>(i);
    selLength = static_cast<int>(n);
    return true;
  };
  if (options & kFindDown) {
    for (qsizetype i = std::max<qsizetype>(0, qsizetype{selStart} + selLength); i <= last; ++i) {
      if (matchesAt(i)) return found(i);
    }
  } else {
    // With selStart 5 and a search text of 3 characters the scan begins at 2, so a match ends
    // before the selection.
    for (qsizetype i = std::min<qsizetype>(last, qsizetype{selStart} - n); i >= 0; --i) {
      if (matchesAt(i)) return found(i);
    }
  }
  return false;
}

}  // namespace zelvane
