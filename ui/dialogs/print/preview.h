// ui/dialogs/print/preview.h
// TPreview: the print target of a preview. It keeps each page as a recorded
// drawing (QPicture) at the screen's resolution, the size of the printer's
// paintable area at screen scale, so the preview shows the printed layout;
// a page is rendered only when the preview window shows it. A page of text
// costs some kilobytes, where a bitmap of it would cost megabytes.
//
// CurrentPage: while a report is written, the number of pages so far (the
// page being written, shown in the footer); while the preview window shows
// the pages, the 1-based number of the page shown.
// BeginDoc clears the pages and starts page 1; NewPage starts the next;
// EndDoc closes the last; Abort clears the pages. Nothing here fails.
// Threads: user-interface thread only.
#pragma once

#include <QPainter>
#include <QPicture>
#include <QSize>
#include <memory>
#include <vector>

#include "ui/dialogs/print/painter_canvas.h"
#include "ui/dialogs/print/print_target.h"

class QPrinter;

namespace zelvane {

class TPreview : public TPrintTarget {
 public:
  TPreview();
  ~TPreview() override;

  // The resolution pages are recorded at: the screen's logical dots per inch.
  static int ScreenDpi();
  // The printer's paintable area in pixels at `screenDpi`, both sides scaled
  // by the printer's horizontal resolution.
  static QSize PageSizeFor(const QPrinter& printer, int screenDpi);
  void SetPageSize(const QSize& size) { m_pageSize = size; }
  QSize PageSize() const { return m_pageSize; }

  bool IsPreview() const override { return true; }
  void BeginDoc(const QString& documentName) override;
  void NewPage() override;
  void EndDoc() override;
  void Abort() noexcept override;
  TPrintCanvas& Canvas() override { return m_canvas; }
  int PageNumber() const override { return CurrentPage; }

  int PageCount() const { return static_cast<int>(m_pages.size()); }
  // Page `number` (1-based).
  const QPicture& Page(int number) const { return *m_pages.at(static_cast<std::size_t>(number - 1)); }

  int CurrentPage = 0;

 private:
  void AppendPage();
  void CloseLastPage();

  QSize m_pageSize{794, 1123};  // A4 at 96 dpi until a printer says otherwise
  std::vector<std::unique_ptr<QPicture>> m_pages;
  QPainter m_painter;
  TPainterCanvas m_canvas;
};

}  // namespace zelvane
