// ui/main/filters/filter_panel.h
// TFilterPanel ("FilterPanel"): the filter tabs above the filter pane.
//  * FilterTabs (TFilterTabBar): tab 0 "All" (the unnamed filter), tab k
//    the named filter k - 1 (data/filters/filter_tabs.h). A tab is moved by
//    dragging it with the left button onto another tab's place; "All"
//    never moves and nothing lands in front of it. A right click on a tab
//    activates it and opens FilterTabPopup (Save, Rename, Delete; Rename and
//    Delete only for named filters); elsewhere it opens nothing.
//  * A tab change loads that filter into the pane (TfrmFilterFrame::
//    SelectFilter) and tells Hooks.TabChanged (the tree's focus, the
//    planners). Reordering and renaming write "Filters.ini".
// Threads: user-interface thread only.
#pragma once

#include <QTabBar>
#include <QWidget>
#include <functional>

class QAction;
class QMenu;

namespace zelvane {

class TfrmFilterFrame;

class TFilterTabBar : public QTabBar {
  Q_OBJECT

 public:
  explicit TFilterTabBar(QWidget* parent = nullptr);

 signals:
  // A tab was dropped at another allowed place (already moved).
  void TabReordered(int from, int to);
  void ContextMenuOnTab(int tab, const QPoint& globalPos);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  int m_dragged = -1;
  bool m_dragging = false;
  QPoint m_pressPos;
};

class TFilterPanel : public QWidget {
  Q_OBJECT

 public:
  explicit TFilterPanel(QWidget* parent = nullptr);

  TFilterTabBar* FilterTabs;
  TfrmFilterFrame* frmFilterFrame1;
  QMenu* FilterTabPopup;
  QAction* TabPopupSave;
  QAction* TabPopupRename;
  QAction* TabPopupDelete;

  // Before a tab change loads its filter, and after.
  std::function<void()> TabChanging;
  std::function<void()> TabChanged;
  // Writes the filter list.
  std::function<void()> SaveList;

  // Tabs for the state's filters, "All" active.
  void ShowFilterTabs();
  // Ctrl+Tab / Ctrl+Shift+Tab.
  void ActivateNextTab(bool backwards);
  void Rename();
  void UpdateStrings();

 private:
  static QString TabCaption(const QString& name);
  void ActiveTabChange(int tab);


  bool m_filling = false;
};

}  // namespace zelvane
