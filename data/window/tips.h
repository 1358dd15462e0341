// data/window/tips.h
// The tip of the day's tips and where the dialog is in them.
//
// LoadTips reads "tips.txt" (UTF-8, one tip per line; blank lines are no
// tips); nullopt when the file cannot be read or holds no tip, and the
// dialog is then not shown. TTipCursor starts at the stored "NextTipIndex";
// an index outside the tips (a shorter file than before) starts at the
// first tip, so the tips never stop showing. Next wraps after the last tip
// to the first, Previous before the first to the last. NextStartIndex is
// the index after the one shown last, wrapping to 0.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace zelvane {

std::optional<QStringList> LoadTips(const QString& fileName);

class TTipCursor {
 public:
  TTipCursor(int tipCount, int startIndex);
  int Index() const { return m_index; }
  void Next();
  void Previous();
  int NextStartIndex() const;

 private:
  int m_count;
  int m_index;
};

}  // namespace zelvane
