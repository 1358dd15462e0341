// ui/main/pane_layout.h
// TPaneLayout: where the main window's four panes sit and which show.
//
// It places the pane slots (pane_slots.h) into the quarters as the content
// settings say ("TopLeftContent"...), shows all panes ("ZoomPane" 0) or one
// alone (1 to-do, 2 schedule, 3 contacts, 4 notes) by the rules of
// data/window/pane_arrangement.h, whatever TMainPane each slot holds. It
// owns:
//   * the view commands AViewCombined, AViewTodo, AViewSchedule,
//     AViewContacs, AViewNotes (Alt+0..Alt+4, one checked), AViewPane (the
//     view tab bar shown or not, "ViewPane"), and ANextPane / APrevPane
//     (no keys: Ctrl+Tab and Shift+Ctrl+Tab step through the filters);
//     the "Deleted" tab runs the window's AViewDeleted (Alt+5), given;
//   * a caption bar at the top of each slot, the pane's only title: the
//     pane's name or the text a pane set (SetCaption), a zoom button
//     (zooms the pane, or back to all when one is zoomed; so does a
//     double-click on the bar) and, on the zoomed pane only, previous and
//     next buttons (the cycle to-do, schedule, notes, contacts);
//   * the view tab bar TBView ("Combined" ... "Notes", "Deleted", and "X"):
//     "Deleted" never stays active, it opens the deleted items; while an
//     item of the program is dragged over a tab, that tab's view opens;
//   * the stored sizes: the left column's width "LeftWidth" (kept when the
//     window grows), the bottom quarters' heights "BottomLeftHeight" and
//     "BottomRightHeight", written when the user drags a splitter.
// Every change writes "ZoomPane" to the settings at once.
// Threads: user-interface thread only.
#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <functional>

class QAction;
class QTabBar;
class QToolBar;
class QToolButton;
class QWidget;

namespace zelvane {

class TfrmZLVMain;
class TPaneSlots;

class TPaneLayout : public QObject {
  Q_OBJECT

 public:
  TPaneLayout(TfrmZLVMain& window, TPaneSlots& paneSlots, QAction& viewDeleted);

  // Applies the zoom pane (0 all); with force also when it is the current.
  void ArrangePanes(int pane, bool force);
  int ZoomPane() const { return m_zoomPane; }
  // Shows the pane (1..4) when it is not shown.
  void ShowPane(int pane);
  bool IsPaneShown(int pane) const;
  // The pane (1..4) holding the focused control, 0 for none.
  int GetFocusedPane() const;
  // The caption bar's text of a pane (1..4) instead of the pane's name
  // ("Schedule (Filtered)"); an empty text gives the name back.
  void SetCaption(int pane, const QString& text);
  QString Caption(int pane) const;
  // TBView shown or hidden by "ViewPane".
  void ApplyViewPaneSetting();
  void UpdateStrings();

  std::array<QAction*, 5> ViewActions{};  // by zoom pane 0..4
  QAction* AViewDeleted = nullptr;  // the window's, run by the "Deleted" tab
  QAction* AViewPane = nullptr;
  QAction* ANextPane = nullptr;
  QAction* APrevPane = nullptr;
  QToolBar* TBView = nullptr;
  QTabBar* TabSet = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct TCaptionBar {
    QWidget* Bar = nullptr;
    QToolButton* Zoom = nullptr;
    QToolButton* Previous = nullptr;
    QToolButton* Next = nullptr;
    QWidget* Title = nullptr;
  };
  void MakeActions();
  void MakeCaptionBars();
  void MakeTabBar();
  void ZoomClicked(int pane);
  void TabChanged(int index);
  void StoreSizes(QObject* splitter);
  void ApplyTheme();
  void ApplySizes();

  TfrmZLVMain& m_window;
  TPaneSlots& m_slots;
  std::array<TCaptionBar, 4> m_captions{};  // by zoom pane - 1
  std::array<QString, 4> m_captionTexts;    // set texts by zoom pane - 1
  int m_zoomPane = 0;
  bool m_arranging = false;
  bool m_changingTab = false;
  bool m_sizedOnScreen = false;
};

}  // namespace zelvane
