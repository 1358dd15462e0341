// ui/dialogs/print/print_preview_form.h
// TfrmPrintPreview: the preview window of a report: one page at a time on a
// grey ground with a frame and a shadow, at actual size (the page's pixels
// at the screen's resolution) or fitted to the window's height (full page).
// A report writer makes it, writes into its Preview(), shows it modally and
// frees it; the result is mrOk when the user chose Print, mrCancel when
// Close (or Escape, or the window's close box).
//
// Actions (object names as the program's): APrevPage (Page Up) and
// ANextPage (Page Down), enabled only where there is a page to go to;
// AActual and AFull, one checked at a time (actual size at first); APrint;
// AClose (Escape). F1 opens help context 1430.
// Pages are recorded drawings (preview.h); the page shown is rendered when
// the view paints, so only what is on the screen costs pixels.
// Threads: user-interface thread only.
#pragma once

#include <QDialog>

#include "data/texts/language_manager.h"
#include "ui/dialogs/print/preview.h"

class QAction;
class QScrollArea;
class QToolBar;

namespace zelvane {

class TPreviewPageView;

class TfrmPrintPreview : public QDialog {
 public:
  static constexpr int kHelpContext = 1430;

  explicit TfrmPrintPreview(QWidget* parent = nullptr);
  ~TfrmPrintPreview() override;

  TPreview& Preview() { return m_preview; }
  // Shows page CurrentPage of the preview as the view mode says.
  void ShowPage();

  QAction& APrevPage() { return *m_prevPage; }
  QAction& ANextPage() { return *m_nextPage; }
  QAction& AActual() { return *m_actual; }
  QAction& AFull() { return *m_full; }
  QAction& APrint() { return *m_print; }
  QAction& AClose() { return *m_close; }
  QScrollArea& ScrollBox1() { return *m_scrollBox; }
  TPreviewPageView& PaintBox1() { return *m_paintBox; }

  void UpdateStrings();
  // The close box ends with mrCancel, as Close does.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QAction* MakeAction(const char* name, const QIcon& icon, const QKeySequence& shortcut);
  void UpdatePageActions();
  void GoToPage(int page);

  TPreview m_preview;
  QToolBar* m_toolbar;
  QScrollArea* m_scrollBox;
  TPreviewPageView* m_paintBox;
  QAction* m_prevPage;
  QAction* m_nextPage;
  QAction* m_actual;
  QAction* m_full;
  QAction* m_print;
  QAction* m_close;
  bool m_shown = false;
  TLanguageObserverLink m_languageLink;
};

// The page view inside the scroll box: the form's grey, the shadow, the
// frame and the page, rendered from its recorded drawing when painted.
class TPreviewPageView : public QWidget {
 public:
  explicit TPreviewPageView(QWidget* parent);
  // `page` may be null (no page); pageSize is its recorded size, shownSize
  // the size it is drawn at.
  void SetPage(const QPicture* page, const QSize& pageSize, const QSize& shownSize);
  QRect PageRect() const;
  const QPicture* Page() const { return m_page; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const QPicture* m_page = nullptr;
  QSize m_pageSize;
  QSize m_shownSize;
};

}  // namespace zelvane
