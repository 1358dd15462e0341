// ui/controls/planner_overflow_list.h
// TPlannerOverflowList: the pop-up list a planner's "+n" mark opens, one line
// per item the mark stands for (a list view over a string model: no widget
// per item). A click, or Enter, on a line chooses it (Chosen) and closes the
// list; Escape or a click elsewhere closes it. Deletes itself when closed.
// Threads: user-interface thread only.
#pragma once

#include <QFrame>
#include <QStringList>

class QListView;

namespace zelvane {

class TPlannerOverflowList : public QFrame {
  Q_OBJECT

 public:
  TPlannerOverflowList(const QStringList& lines, QWidget* parent);
  QListView* List() const { return m_list; }
  // Shown with its top left at `globalPos`, at least `width` wide, on the screen.
  void ShowBelow(const QPoint& globalPos, int width);

 signals:
  void Chosen(int row);

 private:
  QListView* m_list;
};

}  // namespace zelvane
