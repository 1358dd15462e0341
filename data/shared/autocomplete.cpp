/*
 * Completes a typed word from a candidate list by rewriting the edit's text and selection.
 */
#include "data/shared/autocomplete.h"

#include <algorithm>

namespace zelvane {

bool AutocompleteOnKeyPress(TEditState& edit, const QStringList& candidates, bool inList, QChar& key) {
  if (key.unicode() < 32) return false;
  const qsizetype length = edit.Text.size();
  const qsizetype selStart = std::clamp<qsizetype>(edit.SelStart, 0, length);
  // The sum is widened first, so a large SelStart plus SelLength cannot overflow int.
  const qsizetype selEnd = std::clamp<qsizetype>(qsizetype{edit.SelStart} + edit.SelLength, selStart, length);
  const QString text = edit.Text.left(selStart) + key + edit.Text.mid(selEnd);
  const qsizetype cursor = selStart + 1;

  qsizetype wordStart = 0;
  // Without a ";" lastIndexOf gives -1, so the word starts at 0. A typed ";" finds itself and
  // leaves an empty word.
  if (inList) wordStart = text.lastIndexOf(QLatin1Char(';'), cursor - 1) + 1;
  while (wordStart < cursor && text[wordStart].isSpace()) ++wordStart;
  const QString word = text.mid(wordStart, cursor - wordStart);
  if (word.isEmpty()) return false;

  for (const QString& candidate : candidates) {
    if (!candidate.startsWith(word, Qt::CaseInsensitive)) continue;
    const QString rest = candidate.mid(word.size());
    // "wo" with candidate "Work" gives "Work", cursor 2, selection length 2.
    edit.Text = text.left(wordStart) + candidate + text.mid(cursor);
    edit.SelStart = static_cast<int>(cursor);
    edit.SelLength = static_cast<int>(rest.size());
    key = QChar();
    return true;
  }
  return false;
}

}  // namespace zelvane
